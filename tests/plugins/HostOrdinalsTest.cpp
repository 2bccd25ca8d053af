// On Windows a plug-in may find the host functions by ordinal as well as by name, in the module
// InitApiPlug hands it: the two lookups give the same function.
#include <gtest/gtest.h>

#include "fqDynLib.h"
// After fqDynLib.h, whose FreeModule <windows.h> would rename:
#include <windows.h>

namespace fq {
namespace {

TEST(HostExports, EachOrdinalFindsTheFunctionOfItsName) {
  const char* const Names[] = {"ApiOnVirFound",       "ApiOnAddToLogString", "ApiAddToExtList",
                               "ApiScanFile",         "ApiScanDir",          "ApiOnScanStart",
                               "ApiScanFileInPlugin", "ExitWaitForPlugin",   "ApiScanDirInThread",
                               "ApiScanFileInThread", "ApiOnReadError"};
  const auto Host = static_cast<HMODULE>(platform::ExecutableModule());
  for (WORD Ordinal = 1; Ordinal <= 11; ++Ordinal) {
    const char* Name = Names[Ordinal - 1];
    const FARPROC ByName = ::GetProcAddress(Host, Name);
    ASSERT_NE(ByName, nullptr) << Name;
    EXPECT_EQ(::GetProcAddress(Host, MAKEINTRESOURCEA(Ordinal)), ByName) << Name;
  }
  EXPECT_EQ(::GetProcAddress(Host, MAKEINTRESOURCEA(12)), nullptr);
}

}  // namespace
}  // namespace fq
