#include "avExt.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "fqDirWalk.h"

namespace fq {
namespace {

// A plug-in may append to ApiExtList from its own thread while a walk reads it, so both
// lists are read and written under one lock; a walk never holds it while it scans.
std::mutex ListLock;
std::vector<std::string> UserExtList;
std::vector<std::string> ApiExtList;
std::atomic<bool> AllFiles{false};

// How many of the entries now in List equal LowerExt. Entries only ever get appended during a
// walk, so counting the first entries once equals testing them one by one.
std::size_t CountEqual(const std::vector<std::string>& List, const std::string& LowerExt) {
  std::lock_guard<std::mutex> Guard(ListLock);
  std::size_t Count = 0;
  for (const std::string& Entry : List)
    if (Entry == LowerExt) ++Count;
  return Count;
}

}  // namespace

void CreateExtLists() {
  std::lock_guard<std::mutex> Guard(ListLock);
  ApiExtList.clear();
  UserExtList.clear();
}

void AddUserExt(const std::string& Ext) {
  std::lock_guard<std::mutex> Guard(ListLock);
  UserExtList.push_back(Ext);
}

void ClearUserExt() {
  std::lock_guard<std::mutex> Guard(ListLock);
  UserExtList.clear();
}

void FillUserExt(const std::vector<std::string>& Captions) {
  ClearUserExt();
  for (const std::string& Caption : Captions) AddUserExt(platform::ExtractFileExt(Caption));
}

void AddApiExt(const std::string& Ext) {
  std::lock_guard<std::mutex> Guard(ListLock);
  ApiExtList.push_back(Ext);
}

void ForEachMatchingExt(const std::string& LowerExt, const std::function<void()>& Scan) {
  for (std::size_t N = CountEqual(UserExtList, LowerExt); N > 0; --N) Scan();
  // Read only now: an entry a plug-in appended while the file was scanned above counts here.
  for (std::size_t N = CountEqual(ApiExtList, LowerExt); N > 0; --N) Scan();
}

void SetScanAllFiles(bool On) { AllFiles = On; }

bool ScanAllFiles() { return AllFiles; }

}  // namespace fq
