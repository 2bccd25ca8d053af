#include "avExt.h"

#include "avEngine.h"
#include "fqDirWalk.h"

namespace fq {

void TExtLists::Create() {
  std::lock_guard<std::mutex> Guard(Lock);
  ApiExtList.clear();
  UserExtList.clear();
}

void TExtLists::AddUserExt(const std::string& Ext) {
  std::lock_guard<std::mutex> Guard(Lock);
  UserExtList.push_back(Ext);
}

void TExtLists::ClearUserExt() {
  std::lock_guard<std::mutex> Guard(Lock);
  UserExtList.clear();
}

void TExtLists::FillUserExt(const std::vector<std::string>& Captions) {
  ClearUserExt();
  for (const std::string& Caption : Captions) AddUserExt(platform::ExtractFileExt(Caption));
}

void TExtLists::AddApiExt(const std::string& Ext) {
  std::lock_guard<std::mutex> Guard(Lock);
  ApiExtList.push_back(Ext);
}

// How many of the entries now in List equal LowerExt. Entries only ever get appended during a
// walk, so counting the first entries once equals testing them one by one.
std::size_t TExtLists::CountEqual(const std::vector<std::string>& List,
                                  const std::string& LowerExt) const {
  std::lock_guard<std::mutex> Guard(Lock);
  std::size_t Count = 0;
  for (const std::string& Entry : List)
    if (Entry == LowerExt) ++Count;
  return Count;
}

void TExtLists::ForEachMatchingExt(const std::string& LowerExt,
                                   const std::function<void()>& Scan) const {
  for (std::size_t N = CountEqual(UserExtList, LowerExt); N > 0; --N) Scan();
  // Read only now: an entry a plug-in appended while the file was scanned above counts here.
  for (std::size_t N = CountEqual(ApiExtList, LowerExt); N > 0; --N) Scan();
}

void CreateExtLists() { DefaultEngine().ExtLists().Create(); }
void AddUserExt(const std::string& Ext) { DefaultEngine().ExtLists().AddUserExt(Ext); }
void ClearUserExt() { DefaultEngine().ExtLists().ClearUserExt(); }
void FillUserExt(const std::vector<std::string>& Captions) {
  DefaultEngine().ExtLists().FillUserExt(Captions);
}
void AddApiExt(const std::string& Ext) { DefaultEngine().ExtLists().AddApiExt(Ext); }
void SetScanAllFiles(bool On) { DefaultEngine().ExtLists().SetScanAllFiles(On); }

}  // namespace fq
