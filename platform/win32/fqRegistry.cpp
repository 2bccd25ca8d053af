/*
 * Creates, fills, looks up and deletes keys below HKEY_CLASSES_ROOT, turning UTF-8 texts into
 * UTF-16 for the system. Both writing functions get their key from Created, and no key handle
 * stays open after a public call.
 */
#include "fqRegistry.h"

#include <windows.h>

#include "fqWide.h"

namespace fq::platform {
namespace {

// The caller closes the returned key; null means it could not be opened or created.
HKEY Created(const std::string& Path) {
  HKEY Key = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(Path).c_str(), 0, nullptr, 0, KEY_WRITE | KEY_READ,
                        nullptr, &Key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return Key;
}

}  // namespace

bool ClassesRootCreateKey(const std::string& Path) {
  const HKEY Key = Created(Path);
  if (Key == nullptr) return false;
  ::RegCloseKey(Key);
  return true;
}

bool ClassesRootSetDefaultValue(const std::string& Path, const std::string& Value) {
  const HKEY Key = Created(Path);
  if (Key == nullptr) return false;
  const std::wstring Text = Wide(Value);
  // The size is in bytes and counts the terminating null: "abc" gives (3 + 1) * 2 = 8.
  const LONG Result =
      ::RegSetValueExW(Key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(Text.c_str()),
                       static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(Key);
  return Result == ERROR_SUCCESS;
}

bool ClassesRootHasSubKey(const std::string& Path, const std::string& Name) {
  // An empty Path looks for Name directly under the root, without a leading '\'.
  const std::string Full = Path.empty() || Path.back() == '\\' ? Path + Name : Path + '\\' + Name;
  HKEY Key = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(Full).c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(Key);
  return true;
}

bool ClassesRootDeleteKeyTree(const std::string& Path) {
  if (Path.empty()) return false;  // never the root itself
  return ::RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(Path).c_str()) == ERROR_SUCCESS;
}

}  // namespace fq::platform
