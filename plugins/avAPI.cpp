// The plug-in registry and the loader that fills it at start-up.
#include "avAPI.h"

#include <cstring>

#include "avReport.h"
#include "avScanner.h"
#include "avTypes.h"
#include "fqDirWalk.h"

namespace fq {

TApiPlugins ApiPlugins;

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

void TApiPlugins::Clear() {
  std::lock_guard<std::mutex> Guard(Lock);
  Records.clear();
  FailedModules.clear();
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
std::string SetUpPlugin(const TRequiredEntries& Entries, platform::ModuleHandle Module,
                        const std::string& FileName, TApiPlugin& Plugin) {
  const char* Call = "ApiPluginGetName";
  try {
    const char* Name = CallPlugin(Module, Entries.GetName);
    if (Name == nullptr) return "функция ApiPluginGetName не вернула текст";
    Plugin.Name = CutPluginText(PluginText(Name).c_str());
    Call = "ApiPluginGetAutor";
    const char* Autor = CallPlugin(Module, Entries.GetAutor);
    if (Autor == nullptr) return "функция ApiPluginGetAutor не вернула текст";
    Plugin.Autor = CutPluginText(PluginText(Autor).c_str());
    Call = "ApiPluginGetInfo";
    Plugin.Info = CallPlugin(Module, Entries.GetInfo);
    Plugin.Handle = Module;
    Call = "ApiPluginGetType";
    Plugin.PlugType = CallPlugin(Module, Entries.GetType);
    Plugin.PlugMessage = platform::ModuleSymbol(Module, "ApiPlugMessage");
    Plugin.PlugInitOnScan = EntryPoint<TFqAPIPlugInitOnScan>(Module, "APIPlugInitOnScan");
    Plugin.PlugScanDir = platform::ModuleSymbol(Module, "ApiPlugScanDir");
    Plugin.PlugScanFile = EntryPoint<TFqApiPlugScanFile>(Module, "ApiPlugScanFile");
    Plugin.PlugGetScanFile = EntryPoint<TFqApiPlugGetScanFile>(Module, "ApiPlugGetScanFile");
    Plugin.PlugGetScanDir = EntryPoint<TFqApiPlugGetScanDir>(Module, "ApiPlugGetScanDir");
    Plugin.PlugSendInfected = EntryPoint<TFqApiPlugSendInfected>(Module, "ApiPlugSendInfected");
    Plugin.FileName = FileName;
    Call = "InitApiPlug";
    CallPlugin(Module, [&] { Entries.Init(platform::ExecutableModule()); });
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

// Keeps why FileName did not become a plug-in, and says so in the report.
void NoteFailure(const std::string& FileName, const std::string& Reason) {
  ApiPlugins.AddFailure(TModuleFailure{FileName, Reason});
  RaiseAddToLogString("Модуль не загружен: " + FileName + ": " + Reason, lkInfo);
}

}  // namespace

void LoadApiModule(const std::string& FileName) {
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
  // may have started threads or handed out pointers into itself.
  TApiPlugin Plugin;
  const std::string Failure = SetUpPlugin(Entries, Module, FileName, Plugin);
  if (Failure.empty()) {
    ApiPlugins.Add(std::move(Plugin));
  } else {
    NoteFailure(FileName, Failure);
  }
}

// A folder of the walk that cannot be listed is said in the report: the modules in it would be
// missing without a word.
void FindApiModules(const std::string& Dir) {
  platform::WalkTree(
      Dir,
      platform::WalkVisitor{
          .ShouldStop = nullptr,
          .OnFile =
              [](const platform::WalkEntry& Entry) {
                if (LowerAscii(platform::ExtractFileExt(Entry.Path)) == platform::ModuleExtension)
                  LoadApiModule(Entry.Path);
              },
          .OnFolderError =
              [](const std::string& DirPath, const platform::OpenFailure& Reason) {
                RaiseAddToLogString(
                    "Папка модулей не прочитана: " + DirPath + ": " + ProblemWords(Reason), lkInfo);
              }});
}

}  // namespace fq
