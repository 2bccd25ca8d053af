// The part of the Windows registry below HKEY_CLASSES_ROOT that the shell context-menu entry
// needs. Key paths are relative to that root, their parts separated by '\'. The Windows desktop
// program puts these behind its Registry interface.
#pragma once

#include <string>

namespace fq::platform {

// Opens the key, creating it and its missing parents; false when it cannot be written.
bool ClassesRootCreateKey(const std::string& Path);
// Sets the key's default (unnamed) string value, creating the key when missing.
bool ClassesRootSetDefaultValue(const std::string& Path, const std::string& Value);
// Whether the key has a direct subkey Name.
bool ClassesRootHasSubKey(const std::string& Path, const std::string& Name);
// Deletes the key with every key below it; false when it cannot.
bool ClassesRootDeleteKeyTree(const std::string& Path);

}  // namespace fq::platform
