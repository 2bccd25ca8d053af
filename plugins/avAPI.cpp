// The plug-in host of an engine: its registry, the loader that fills it, and the directory of
// hosts through which the host functions find theirs.
#include "avAPI.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "avReport.h"
#include "avScanner.h"
#include "avTypes.h"
#include "fqDirWalk.h"

namespace fq {

void TApiPlugins::Add(TApiPlugin Plugin) {
  std::lock_guard<std::mutex> Guard(Lock);
  Records.push_back(std::move(Plugin));
}

std::size_t TApiPlugins::Count() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Records.size();
}

const TApiPlugin& TApiPlugins::At(std::size_t Index) const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Records.at(Index);
}

void TApiPlugins::AddFailure(TModuleFailure Failure) {
  std::lock_guard<std::mutex> Guard(Lock);
  FailedModules.push_back(std::move(Failure));
}

std::vector<TModuleFailure> TApiPlugins::Failures() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return FailedModules;
}

std::string CutPluginText(const char* Text) {
  std::size_t Length = ::strnlen(Text, PluginTextCapacity + 1);
  if (Length > PluginTextCapacity) {
    Length = PluginTextCapacity;
    // Back off over UTF-8 continuation bytes so that no character is cut in half.
    while (Length > 0 && (static_cast<unsigned char>(Text[Length]) & 0xC0) == 0x80) --Length;
  }
  return std::string(Text, Length);
}

namespace {

template <typename TEntry>
TEntry EntryPoint(platform::ModuleHandle Module, const char* Name) {
  return reinterpret_cast<TEntry>(platform::ModuleSymbol(Module, Name));
}

// The required entry points of a module; all present or the module is no plug-in.
struct TRequiredEntries {
  TFqApiPluginGetInfo GetInfo;
  TFqApiPluginGetName GetName;
  TFqApiPluginGetAutor GetAutor;
  TFqApiPluginGetType GetType;
  TFqInitApiPlug Init;

  explicit TRequiredEntries(platform::ModuleHandle Module)
      : GetInfo(EntryPoint<TFqApiPluginGetInfo>(Module, "ApiPluginGetInfo")),
        GetName(EntryPoint<TFqApiPluginGetName>(Module, "ApiPluginGetName")),
        GetAutor(EntryPoint<TFqApiPluginGetAutor>(Module, "ApiPluginGetAutor")),
        GetType(EntryPoint<TFqApiPluginGetType>(Module, "ApiPluginGetType")),
        Init(EntryPoint<TFqInitApiPlug>(Module, "InitApiPlug")) {}

  // The names of the missing ones, comma-separated; empty when the module has them all.
  std::string Missing() const {
    std::string Names;
    const std::pair<bool, const char*> Entries[] = {{GetInfo != nullptr, "ApiPluginGetInfo"},
                                                    {GetName != nullptr, "ApiPluginGetName"},
                                                    {GetAutor != nullptr, "ApiPluginGetAutor"},
                                                    {GetType != nullptr, "ApiPluginGetType"},
                                                    {Init != nullptr, "InitApiPlug"}};
    for (const auto& [Present, Name] : Entries)
      if (!Present) Names += (Names.empty() ? "" : ", ") + std::string(Name);
    return Names;
  }
};

// Queries a module whose required entries are present and hands it the host module. Returns
// the reason when the module fails (a null name or author, an error raised inside it, or a
// crash the platform absorbs), empty when it is set up.
std::string SetUpPlugin(TPluginHost& Host, const TRequiredEntries& Entries,
                        platform::ModuleHandle Module, const std::string& FileName,
                        TApiPlugin& Plugin) {
  const char* Call = "ApiPluginGetName";
  try {
    const char* Name = CallPlugin(Host, Module, Entries.GetName);
    if (Name == nullptr) return "функция ApiPluginGetName не вернула текст";
    Plugin.Name = CutPluginText(PluginText(Name).c_str());
    Call = "ApiPluginGetAutor";
    const char* Autor = CallPlugin(Host, Module, Entries.GetAutor);
    if (Autor == nullptr) return "функция ApiPluginGetAutor не вернула текст";
    Plugin.Autor = CutPluginText(PluginText(Autor).c_str());
    Call = "ApiPluginGetInfo";
    Plugin.Info = CallPlugin(Host, Module, Entries.GetInfo);
    Plugin.Handle = Module;
    Call = "ApiPluginGetType";
    Plugin.PlugType = CallPlugin(Host, Module, Entries.GetType);
    Plugin.PlugMessage = platform::ModuleSymbol(Module, "ApiPlugMessage");
    Plugin.PlugInitOnScan = EntryPoint<TFqAPIPlugInitOnScan>(Module, "APIPlugInitOnScan");
    Plugin.PlugScanDir = platform::ModuleSymbol(Module, "ApiPlugScanDir");
    Plugin.PlugScanFile = EntryPoint<TFqApiPlugScanFile>(Module, "ApiPlugScanFile");
    Plugin.PlugGetScanFile = EntryPoint<TFqApiPlugGetScanFile>(Module, "ApiPlugGetScanFile");
    Plugin.PlugGetScanDir = EntryPoint<TFqApiPlugGetScanDir>(Module, "ApiPlugGetScanDir");
    Plugin.PlugSendInfected = EntryPoint<TFqApiPlugSendInfected>(Module, "ApiPlugSendInfected");
    Plugin.FileName = FileName;
    Call = "InitApiPlug";
    CallPlugin(Host, Module, [&] { Entries.Init(platform::ExecutableModule()); });
    return {};
  } catch (const platform::TCallFault& Fault) {
    return std::string("сбой при вызове функции ") + Call + " (исключение " + Fault.what() + ")";
  } catch (const std::exception& Error) {
    return std::string("ошибка при вызове функции ") + Call + " (" + Error.what() + ")";
  } catch (...) {
    return std::string("ошибка при вызове функции ") + Call;
  }
}

// Why the system did not load a module, in the words of the report; the system's own message,
// which may be in another language, follows as the detail.
std::string LoadFailureText(const platform::ModuleLoadError& Error) {
  using TKind = platform::ModuleLoadError::TKind;
  std::string Text;
  switch (Error.Kind) {
    case TKind::Unreachable:
      Text = "файл модуля недоступен";
      break;
    case TKind::NotRegularFile:
      Text = "это не обычный файл";
      break;
    case TKind::Refused:
      Text = "система не смогла загрузить модуль";
      break;
  }
  return Error.Detail.empty() ? Text : Text + " (" + Error.Detail + ")";
}

}  // namespace

// Keeps why FileName did not become a plug-in, and says so in the report.
void TPluginHost::NoteFailure(const std::string& FileName, const std::string& Reason) {
  Registry.AddFailure(TModuleFailure{FileName, Reason});
  Owner.RaiseAddToLogString("Модуль не загружен: " + FileName + ": " + Reason, lkInfo);
}

void TPluginHost::LoadApiModule(const std::string& FileName) {
  platform::ModuleLoadError Error;
  platform::ModuleHandle Module = platform::LoadModule(FileName, &Error);
  if (Module == nullptr) return NoteFailure(FileName, LoadFailureText(Error));
  const TRequiredEntries Entries(Module);
  if (const std::string Missing = Entries.Missing(); !Missing.empty()) {
    // None of its code has run, so it can go again.
    platform::FreeModule(Module);
    return NoteFailure(FileName, "в модуле нет обязательных функций: " + Missing);
  }
  // A module whose entry points were called stays loaded even when it is not registered: it
  // may have started threads or handed out pointers into itself, and its threads' host calls
  // come to this host.
  {
    std::lock_guard<std::mutex> Guard(ModulesLock);
    CalledImages.insert(platform::ModuleImage(reinterpret_cast<const void*>(Entries.GetInfo)));
  }
  TApiPlugin Plugin;
  const std::string Failure = SetUpPlugin(*this, Entries, Module, FileName, Plugin);
  if (Failure.empty()) {
    Registry.Add(std::move(Plugin));
  } else {
    NoteFailure(FileName, Failure);
  }
}

// A folder of the walk that cannot be listed is said in the report: the modules in it would be
// missing without a word.
void TPluginHost::FindApiModules(const std::string& Dir) {
  platform::WalkTree(
      Dir,
      platform::WalkVisitor{
          .ShouldStop = nullptr,
          .OnFile =
              [this](const platform::WalkEntry& Entry) {
                if (LowerAscii(platform::ExtractFileExt(Entry.Path)) == platform::ModuleExtension)
                  LoadApiModule(Entry.Path);
              },
          .OnFolderError =
              [this](const std::string& DirPath, const platform::OpenFailure& Reason) {
                Owner.RaiseAddToLogString(
                    "Папка модулей не прочитана: " + DirPath + ": " + ProblemWords(Reason), lkInfo);
              }});
}

void TPluginHost::LoadApiModules(const std::string& Dir) {
  // Scans that plug-ins ask for from InitApiPlug wait until every module is loaded.
  Requests.EnterBusy();
  try {
    FindApiModules(Dir);
  } catch (const std::exception& Error) {
    // The modules registered so far stay; start-up goes on, and the report says why no more
    // were loaded.
    Owner.RaiseAddToLogString(std::string("Загрузка модулей прервана: ") + Error.what(), lkInfo);
  }
  Requests.HandOut(Requests.LeaveBusy());
}

bool TPluginHost::HasCalled(const void* Image) const {
  std::lock_guard<std::mutex> Guard(ModulesLock);
  return Image != nullptr && CalledImages.count(Image) > 0;
}

std::int32_t TPluginHost::PluginLastIndex() const {
  return static_cast<std::int32_t>(Registry.Count()) - 1;
}

std::string TPluginHost::PluginNameAt(std::int32_t Index) const { return Registry.At(Index).Name; }

std::string TPluginHost::PluginPathAt(std::int32_t Index) const {
  return Registry.At(Index).FileName;
}

std::string TPluginHost::PluginAutorAt(std::int32_t Index) const {
  return Registry.At(Index).Autor;
}

std::string TPluginHost::PluginInfoAt(std::int32_t Index) const {
  return PluginText(Registry.At(Index).Info);
}

std::int32_t TPluginHost::PluginTypeAt(std::int32_t Index) const {
  return Registry.At(Index).PlugType;
}

// --- the hosts, and the host calls ---

namespace {

// Every host alive, for the host functions to find theirs: the one place the hosts meet, since
// the plug-ins find the host functions by name in the one executable.
struct THostDirectory {
  std::mutex Lock;
  std::vector<TPluginHost*> Hosts;
};

THostDirectory& Directory() {
  // Never destroyed: a plug-in thread may still call a host function while the process exits.
  static auto& Made = *new THostDirectory;
  return Made;
}

}  // namespace

TPluginHost::TPluginHost(TAvEngine& Engine) : Owner(Engine), Requests(Engine) {
  // Every scanner run counts as busy, so that a plug-in's scan request waits for it.
  Owner.SetKernelHooks(TKernelHooks{
      .RunStarting = [this] { Requests.EnterBusy(); },
      .RunEnded =
          [this] {
            return std::function<void()>(
                [this, Next = Requests.LeaveBusy()] { Requests.HandOut(Next); });
          },
      .Closing = [this] { Requests.Discard(); },
      .Closed =
          [this](std::chrono::milliseconds Grace) {
            EndPluginWait();
            return WaitForHostCalls(Grace);
          },
  });
  THostDirectory& Hosts = Directory();
  std::lock_guard<std::mutex> Guard(Hosts.Lock);
  Hosts.Hosts.push_back(this);
}

TPluginHost::~TPluginHost() {
  {
    THostDirectory& Hosts = Directory();
    std::lock_guard<std::mutex> Guard(Hosts.Lock);
    std::erase(Hosts.Hosts, this);
  }
  // The engine has shut down: the host calls that found this host return soon.
  while (HostCallsInProgress > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TPluginHost& TPluginHost::EnterHostCall(const void* Caller) {
  // The host of the call in progress lives at least as long as the call.
  if (TPluginHost* InCall = TInPluginCall::Host()) {
    ++InCall->HostCallsInProgress;
    return *InCall;
  }
  TPluginHost& Default = DefaultPluginHost();
  const void* Image = platform::ModuleImage(Caller);
  THostDirectory& Hosts = Directory();
  std::lock_guard<std::mutex> Guard(Hosts.Lock);
  const auto Found =
      std::find_if(Hosts.Hosts.begin(), Hosts.Hosts.end(),
                   [Image](const TPluginHost* Host) { return Host->HasCalled(Image); });
  TPluginHost& Serving = Found != Hosts.Hosts.end() ? **Found : Default;
  // Counted under the directory's lock: a host that is going waits for it.
  ++Serving.HostCallsInProgress;
  return Serving;
}

void TPluginHost::LeaveHostCall() { --HostCallsInProgress; }

bool TPluginHost::WaitForHostCalls(std::chrono::milliseconds Grace) const {
  const auto Deadline = std::chrono::steady_clock::now() + Grace;
  while (HostCallsInProgress > 0) {
    if (std::chrono::steady_clock::now() >= Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TPluginHost& PluginHostOf(TAvEngine& Engine) {
  return static_cast<TPluginHost&>(
      Engine.Attachment([](TAvEngine& Owner) { return std::make_unique<TPluginHost>(Owner); }));
}

TPluginHost& DefaultPluginHost() {
  static TPluginHost& Default = PluginHostOf(DefaultEngine());
  return Default;
}

}  // namespace fq
