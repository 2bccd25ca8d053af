// The part of the system registry below HKEY_CLASSES_ROOT that the context-menu entry needs.
// Key paths are relative to that root, their parts separated by '\'; a trailing '\' is
// allowed and means the same key. Key names are compared without regard to case.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace fq::app {

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens the key, creating it and its missing parents; false when it cannot be written.
  virtual bool CreateKey(const std::string& Path) = 0;
  // Sets the key's default (unnamed) string value, creating the key when missing.
  virtual bool SetDefaultValue(const std::string& Path, const std::string& Value) = 0;
  // Whether the key has a direct subkey Name.
  virtual bool HasSubKey(const std::string& Path, const std::string& Name) const = 0;
  // Deletes the key with every key below it; false when it cannot.
  virtual bool DeleteKeyTree(const std::string& Path) = 0;
};

// A registry held in memory: the desktop program has none on Linux, and tests use this one
// to watch what the context-menu logic writes.
class TMemoryRegistry : public Registry {
 public:
  bool CreateKey(const std::string& Path) override;
  bool SetDefaultValue(const std::string& Path, const std::string& Value) override;
  bool HasSubKey(const std::string& Path, const std::string& Name) const override;
  bool DeleteKeyTree(const std::string& Path) override;

  bool KeyExists(const std::string& Path) const;
  // The key's default value; nothing when the key or the value is missing.
  std::optional<std::string> DefaultValue(const std::string& Path) const;
  // Every key as "Path=value" (or "Path" without a value), sorted, in the spelling of its
  // first creation; a compact picture of the whole registry for tests.
  std::string Dump() const;

  // Cleared to act like a registry the user has no right to write: every change fails.
  bool Writable = true;

 private:
  struct TKey {
    std::string Spelling;  // the path as first created
    std::optional<std::string> Value;
  };
  // Keys by their folded path; every parent of a key is itself present.
  std::map<std::string, TKey> Keys;
};

}  // namespace fq::app
