// The plug-in registry and the loader that fills it at start-up.
#include "avAPI.h"

#include <cstring>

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

void TApiPlugins::Clear() {
  std::lock_guard<std::mutex> Guard(Lock);
  Records.clear();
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

  bool Complete() const { return GetInfo && GetName && GetAutor && GetType && Init; }
};

// Queries a module whose required entries are present and hands it the host module. False
// when the module fails (a null name or author, or an error raised inside it).
bool SetUpPlugin(const TRequiredEntries& Entries, platform::ModuleHandle Module,
                 const std::string& FileName, TApiPlugin& Plugin) {
  try {
    const char* Name = Entries.GetName();
    if (Name == nullptr) return false;
    Plugin.Name = CutPluginText(PluginText(Name).c_str());
    const char* Autor = Entries.GetAutor();
    if (Autor == nullptr) return false;
    Plugin.Autor = CutPluginText(PluginText(Autor).c_str());
    Plugin.Info = Entries.GetInfo();
    Plugin.Handle = Module;
    Plugin.PlugType = Entries.GetType();
    Plugin.PlugMessage = platform::ModuleSymbol(Module, "ApiPlugMessage");
    Plugin.PlugInitOnScan = EntryPoint<TFqAPIPlugInitOnScan>(Module, "APIPlugInitOnScan");
    Plugin.PlugScanDir = platform::ModuleSymbol(Module, "ApiPlugScanDir");
    Plugin.PlugScanFile = EntryPoint<TFqApiPlugScanFile>(Module, "ApiPlugScanFile");
    Plugin.PlugGetScanFile = EntryPoint<TFqApiPlugGetScanFile>(Module, "ApiPlugGetScanFile");
    Plugin.PlugGetScanDir = EntryPoint<TFqApiPlugGetScanDir>(Module, "ApiPlugGetScanDir");
    Plugin.PlugSendInfected = EntryPoint<TFqApiPlugSendInfected>(Module, "ApiPlugSendInfected");
    Plugin.FileName = FileName;
    Entries.Init(platform::ExecutableModule());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void LoadApiModule(const std::string& FileName) {
  platform::ModuleHandle Module = platform::LoadModule(FileName);
  if (Module == nullptr) return;
  const TRequiredEntries Entries(Module);
  if (!Entries.Complete()) {
    // None of its code has run, so it can go again.
    platform::FreeModule(Module);
    return;
  }
  // A module whose entry points were called stays loaded even when it is not registered: it
  // may have started threads or handed out pointers into itself.
  TApiPlugin Plugin;
  if (SetUpPlugin(Entries, Module, FileName, Plugin)) ApiPlugins.Add(std::move(Plugin));
}

void FindApiModules(const std::string& Dir) {
  platform::WalkTree(
      platform::WithTrailingDelim(Dir),
      platform::WalkVisitor{.ShouldStop = nullptr, .OnFile = [](const platform::WalkEntry& Entry) {
                              if (LowerAscii(platform::ExtractFileExt(Entry.Path)) ==
                                  platform::ModuleExtension)
                                LoadApiModule(Entry.Path);
                            }});
}

}  // namespace fq
