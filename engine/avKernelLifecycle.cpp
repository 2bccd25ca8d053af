// The engine's half of the kernel facade, over the default engine: its start-up calls, its
// current scanner and its shut-down.
#include "avDataBase.h"
#include "avEngine.h"

namespace fq {

// Passes scanner access, shut-down and the list of invalid records on to the default engine. The
// overloads that take an engine compare its address with the default engine's: a match goes to the
// overload without an engine, while another engine is served through its own database.
std::shared_ptr<TAvScanner> TDefaultScannerSlot::Get() const {
  return DefaultEngine().Scanner().Get();
}

void TDefaultScannerSlot::Set(std::shared_ptr<TAvScanner> Scanner) const {
  DefaultEngine().Scanner().Set(std::move(Scanner));
}

bool ShutDownKernel(std::chrono::milliseconds Grace) { return DefaultEngine().ShutDown(Grace); }

bool KernelClosed() { return DefaultEngine().Closed(); }

void LoadDataBase(const std::string& Dir) { LoadDataBaseDir(Dir); }

std::string KernelVersion() { return "v0.01"; }

std::string KernelBuildDate() { return "1 June 2008"; }

std::int32_t DataBaseRecordCount() { return RecordCount; }

std::vector<TInvalidRecords> DataBaseInvalidRecords() {
  return DefaultEngine().DataBase().InvalidRecords();
}

void LoadDataBase(TAvEngine& Engine, const std::string& Dir) {
  // The call with Dir alone picks the one-argument overload above, so this does not recurse.
  if (&Engine == &DefaultEngine())
    LoadDataBase(Dir);
  else
    Engine.DataBase().LoadDir(Dir);
}

void ClearDataBase(TAvEngine& Engine) {
  if (&Engine == &DefaultEngine())
    ClearDataBase();
  else
    Engine.DataBase().Clear();
}

std::int32_t DataBaseRecordCount(const TAvEngine& Engine) {
  // For the default engine the count comes from RecordCount, not from Engine.DataBase().
  return &Engine == &DefaultEngine() ? DataBaseRecordCount() : Engine.DataBase().Count();
}

}  // namespace fq
