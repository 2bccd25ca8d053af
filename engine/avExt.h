// The two extension filters: UserExtList, refilled from the user's options at every scan
// start, and ApiExtList, which plug-ins append to and which only grows. An entry matches a
// file whose extension, ASCII-lower-cased, equals it byte for byte (".exe"; "" matches files
// without an extension).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fq {

// The filters of one engine (TAvEngine). A plug-in may append to ApiExtList from its own thread
// while a walk reads it, so every member may be called from any thread.
class TExtLists {
 public:
  // Empties both lists.
  void Create();
  void AddUserExt(const std::string& Ext);
  void ClearUserExt();
  // Refills UserExtList from filter captions as every scan start does: ClearUserExt, then the
  // extension of each caption ("*.exe" gives ".exe"; no dot gives ""), case kept, duplicates
  // kept.
  void FillUserExt(const std::vector<std::string>& Captions);
  // ApiAddToExtList's append: unchanged, duplicates kept.
  void AddApiExt(const std::string& Ext);

  // Calls Scan once for every entry of UserExtList, then of ApiExtList, that equals LowerExt
  // (the file's extension, ASCII-lower-cased). Each list's length is read once, before its
  // loop: entries appended meanwhile are first seen at the next file.
  void ForEachMatchingExt(const std::string& LowerExt, const std::function<void()>& Scan) const;

  // While on, a folder walk scans every file once, whatever its extension (fqscan --all-files).
  // Off by default.
  void SetScanAllFiles(bool On) { AllFiles = On; }
  bool ScanAllFiles() const { return AllFiles; }

 private:
  std::size_t CountEqual(const std::vector<std::string>& List, const std::string& LowerExt) const;

  // Both lists are read and written under one lock; a walk never holds it while it scans.
  mutable std::mutex Lock;
  std::vector<std::string> UserExtList;
  std::vector<std::string> ApiExtList;
  std::atomic<bool> AllFiles{false};
};

// The filters of the default engine.
void CreateExtLists();
void AddUserExt(const std::string& Ext);
void ClearUserExt();
void FillUserExt(const std::vector<std::string>& Captions);
// Safe from any thread.
void AddApiExt(const std::string& Ext);
void SetScanAllFiles(bool On);

}  // namespace fq
