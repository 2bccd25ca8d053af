#include "fqThread.h"

#include <process.h>
#include <windows.h>

#include <cstdint>
#include <memory>

namespace fq::platform {
namespace {

unsigned __stdcall RunWork(void* Argument) {
  const std::unique_ptr<std::function<void()>> Work(static_cast<std::function<void()>*>(Argument));
  (*Work)();
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> Work) {
  auto Owned = std::make_unique<std::function<void()>>(std::move(Work));
  // _beginthreadex rather than CreateThread: the C runtime's per-thread state is set up too.
  const std::uintptr_t Thread = _beginthreadex(nullptr, 0, RunWork, Owned.get(), 0, nullptr);
  if (Thread == 0) return false;
  Owned.release();  // the thread owns it now
  CloseHandle(reinterpret_cast<HANDLE>(Thread));
  return true;
}

}  // namespace fq::platform
