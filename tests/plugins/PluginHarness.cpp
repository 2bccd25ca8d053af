/*
 * Runs a real engine and plug-in host against scripted plug-ins and records what happens as text
 * lines in a journal that tests compare or wait on. Each scripted module is copied into the test's
 * folder, loaded, and given hooks whose Context points to its script; the host's calls then pass
 * through the trampolines, which journal the call and run the script's function. Engine events go
 * to the same journal, so one list shows the order of both. Plug-ins have to be added before the
 * host loads them, and a scanner's fields set before it is resumed.
 */
#include "PluginHarness.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "avDataBase.h"
#include "avExt.h"
#include "fqDirWalk.h"
#include "fqPluginText.h"

namespace fs = std::filesystem;

namespace fq::test {

// The inner block releases Lock before the waiters are notified, so a woken thread does not run
// straight into a mutex still held here.
void TJournal::Add(std::string Line) {
  {
    std::lock_guard<std::mutex> Guard(Lock);
    Entries.push_back(std::move(Line));
  }
  Changed.notify_all();
}

// Returns a copy, so the caller can examine it unlocked while scan threads go on adding lines.
std::vector<std::string> TJournal::Lines() const {
  std::lock_guard<std::mutex> Guard(Lock);
  return Entries;
}

// Pred runs with Lock held and gets the entries as its argument; calling the journal from inside
// it would lock the same mutex twice. The result is false if ScanTimeout passes and Pred still
// does not hold.
bool TJournal::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& Pred) const {
  std::unique_lock<std::mutex> Guard(Lock);
  return Changed.wait_for(Guard, ScanTimeout, [&] { return Pred(Entries); });
}

// Compares whole lines, and one journaled before the call counts too, so waiting for a second
// "complete" needs WaitUntil with a count.
bool TJournal::WaitForLine(const std::string& Line) const {
  return WaitUntil([&](const std::vector<std::string>& Lines) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
  });
}

namespace {

// Journal lines carry the bare file name, which keeps expected texts independent of the temporary
// folder.
std::string NameOf(const std::string& Path) { return platform::ExtractFileName(Path); }

TPluginScript& ScriptOf(void* Context) { return *static_cast<TPluginScript*>(Context); }

// An absent text becomes null and reaches the host as null; a present but empty one stays a
// pointer to an empty string.
const std::string* Held(const std::optional<std::string>& Text) { return Text ? &*Text : nullptr; }

// The scripts hold UTF-8; the module speaks the plug-ins' code page (Windows-1251 on Windows).
// A text that reads the same in both is handed over as the script's own (so a change to it shows
// at the host's next read); any other is kept converted in the script, under the call's name.
const char* ForHost(TPluginScript& Script, const char* Call, const std::string* Text) {
  if (Text == nullptr) return nullptr;
  // A text with no form in the plug-ins' code page is handed over as "?".
  std::string Converted = platform::TextForPlugin(*Text).value_or("?");
  if (Converted == *Text) return Text->c_str();
  // The slot belongs to the script, so the pointer outlives this call. With one slot per call
  // name, converting "autor" leaves the text handed out for "name" alone; the next conversion
  // under the same name replaces it.
  std::string& Slot = Script.Handed[Call];
  Slot = std::move(Converted);
  return Slot.c_str();
}

void Note(TPluginScript& Script, const std::string& Call) {
  Script.Journal->Add(Script.Tag + ":" + Call);
}

// The module's entry points arrive here.
const FqTestHooks Trampolines{
    .Context = nullptr,
    .Name = [](void* C) { return ForHost(ScriptOf(C), "name", Held(ScriptOf(C).Name)); },
    .Autor = [](void* C) { return ForHost(ScriptOf(C), "autor", Held(ScriptOf(C).Autor)); },
    .Info = [](void* C) { return ForHost(ScriptOf(C), "info", Held(ScriptOf(C).Info)); },
    .Type = [](void* C) { return ScriptOf(C).Type; },
    .Init =
        [](void* C) {
          TPluginScript& S = ScriptOf(C);
          // Journaled before the script's function runs, so the line is there even if that
          // function blocks or throws.
          Note(S, "init");
          if (S.Init) S.Init();
        },
    .InitOnScan =
        [](void* C) {
          TPluginScript& S = ScriptOf(C);
          Note(S, "initonscan");
          if (S.InitOnScan) S.InitOnScan();
        },
    .ScanFile =
        [](void* C, const char* Text) {
          TPluginScript& S = ScriptOf(C);
          const std::string Path = platform::TextFromPlugin(Text);
          Note(S, "offer " + NameOf(Path));
          // The script gets the full path although the journal shows only the name. Without a
          // ScanFile function the answer is 0.
          return S.ScanFile ? S.ScanFile(Path) : std::int32_t{0};
        },
    .GetScanDir =
        [](void* C) {
          TPluginScript& S = ScriptOf(C);
          Note(S, "getscandir");
          // The target is a plain string, so one left unset reaches the host as empty text, never
          // as null.
          return ForHost(S, "dir", &S.ScanDirTarget);
        },
    .GetScanFile =
        [](void* C) {
          TPluginScript& S = ScriptOf(C);
          Note(S, "getscanfile");
          return ForHost(S, "file", &S.ScanFileTarget);
        },
    .SendInfected =
        [](void* C, const char* Text) {
          TPluginScript& S = ScriptOf(C);
          const std::string Path = platform::TextFromPlugin(Text);
          Note(S, "infected " + NameOf(Path));
          if (S.SendInfected) S.SendInfected(Path);
        },
};

std::string VariantFile(TVariant Variant) {
  switch (Variant) {
    case TVariant::Full:
      return "fqtestplug_full.so";
    case TVariant::NoInfo:
      return "fqtestplug_noinfo.so";
    case TVariant::NoInit:
      return "fqtestplug_noinit.so";
    case TVariant::RequiredOnly:
      return "fqtestplug_required.so";
  }
  return {};
}

// Tests name modules "x.so" (or "X.SO"); on Windows they become "x.dll" ("X.DLL").
std::string SystemModuleName(std::string Name) {
  // The extension is compared without case, but only an all-capitals ".SO" gets a capitalised
  // replacement. Names with another extension, or none, pass unchanged.
  if (LowerAscii(platform::ExtractFileExt(Name)) != ".so") return Name;
  std::string Ext(platform::ModuleExtension);
  if (Name.ends_with(".SO"))
    for (char& Ch : Ext) Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
  return Name.replace(Name.size() - 3, 3, Ext);
}

// Relative may name a subfolder, which is made first. Every plug-in gets a file of its own, so two
// of the same variant load as separate modules, each with its own hooks.
std::string CopyModule(const std::string& From, const std::string& Relative,
                       const test::TempDir& Dir) {
  const std::string To = Dir.In("ModulesAPI/" + SystemModuleName(Relative));
  fs::create_directories(test::FsPath(To).parent_path());
  fs::copy_file(test::FsPath(From), test::FsPath(To), fs::copy_options::overwrite_existing);
  return To;
}

constexpr const char* Marker = "FQ-TEST-MARKER";

}  // namespace

// Builds a signature record with the bytes spelled as hex digits: "FQ" becomes "4651". The name
// and the digits must fit the record's arrays, and both lengths are stored in one byte; at two
// digits per byte, Bytes can hold 127 at most.
TVirusRecord PatternRecord(const std::string& VirName, const std::string& Bytes) {
  TVirusRecord Rec{};
  Rec.VirNameLength = static_cast<std::uint8_t>(VirName.size());
  std::copy(VirName.begin(), VirName.end(), Rec.VirName);
  Rec.SignType = SignHexPattern;
  std::string Hex;
  for (const char Byte : Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    // Without the unsigned cast, a byte of 0x80 or more could be negative and index before Digits;
    // 0xFF has to give 15 and 15.
    Hex += Digits[static_cast<unsigned char>(Byte) >> 4];
    Hex += Digits[static_cast<unsigned char>(Byte) & 15];
  }
  Rec.SignatureLength = static_cast<std::uint8_t>(Hex.size());
  std::copy(Hex.begin(), Hex.end(), Rec.Signature);
  return Rec;
}

TScriptedKernel::TScriptedKernel(const TempDir& Dir, TJournal& Journal)
    : Host(PluginHostOf(Engine)), Dir(Dir), Journal(Journal) {
  Engine.ExtLists().AddUserExt(".txt");
  Engine.DataBase().Add(PatternRecord(TestVirusName, Marker));
  // The handlers hold references to the journal, and ScanStart holds this, so both must outlive
  // every scan; the destructor sees to that.
  Engine.SetScanEvents(TScanEvents{
      .FileChecked = [&Journal](const std::string& Path,
                                int) { Journal.Add("checked " + NameOf(Path)); },
      .VirFound = [&Journal](
                      const std::string& Path, const std::string& VirName,
                      const std::string&) { Journal.Add("found " + NameOf(Path) + " " + VirName); },
      .ReadError =
          [&Journal](const std::string& Path, int Code, const std::string&) {
            Journal.Add("readerror " + NameOf(Path) + " " + std::to_string(Code));
          },
      .ScanStart =
          [this] {
            // As the program's scan-start handler: start the current scanner.
            this->Journal.Add("start");
            // Get may return nothing when no scanner has been set; then the start is only
            // journaled.
            if (auto Scanner = Engine.Scanner().Get()) Scanner->Resume();
          },
      .AddToLogString = [&Journal](
                            const std::string& Text,
                            int Kind) { Journal.Add("log " + Text + " " + std::to_string(Kind)); },
      .ScanComplete = [&Journal] { Journal.Add("complete"); },
  });
  Host.InstallPluginStages();
}

TScriptedKernel::~TScriptedKernel() {
  if (auto Scanner = Engine.Scanner().Get()) {
    // The running scan is stopped first. A scan that does not end in time is recorded as a test
    // failure, and shutdown still goes ahead.
    Scanner->RequestStop();
    EXPECT_TRUE(Scanner->WaitFor(ScanTimeout));
  }
  // The engine shuts down and waits for its runs as it goes; no handler may outlive the journal
  // it writes to.
  Engine.ShutDown(ScanTimeout);
}

// Loads and scripts the module before the host sees it, so even the host's first call finds its
// hooks. The returned reference and the hooks' Context both point into Scripts, so that container
// must not move its elements when it grows.
TPluginScript& TScriptedKernel::AddPlugin(const std::string& Relative, TVariant Variant) {
  const std::string Path =
      CopyModule(std::string(FQ_TEST_MODULE_DIR) + "/" + SystemModuleName(VariantFile(Variant)),
                 Relative, Dir);
  TPluginScript& Script = Scripts.emplace_back();
  // The tag is the file name without folder or extension: "sub/x.so" journals as "x:init". Modules
  // with equal stems in different folders would share a tag.
  Script.Tag = fs::path(Relative).stem().string();
  Script.Path = Path;
  Script.Journal = &Journal;
  // The host's dlopen of the same file finds this instance, already scripted.
  platform::ModuleHandle Module = platform::LoadModule(Path);
  if (Module == nullptr) throw std::runtime_error("cannot load " + Path);
  // Trampolines is shared and has a null Context; each plug-in gets a copy pointing to its own
  // script.
  FqTestHooks Hooks = Trampolines;
  Hooks.Context = &Script;
  reinterpret_cast<TFqTestSetHooks>(platform::ModuleSymbol(Module, "FqTestSetHooks"))(&Hooks);
  Script.Host = reinterpret_cast<TFqTestHost>(platform::ModuleSymbol(Module, "FqTestHost"))();
  return Script;
}

// Only copies the module and returns its path; the host loads it later, and no script or hooks are
// attached.
std::string TPluginHostTest::AddExample(const std::string& Name, const std::string& Relative) {
  return CopyModule(std::string(FQ_EXAMPLE_MODULE_DIR) + "/" + SystemModuleName(Name + ".so"),
                    Relative, Dir);
}

TPluginHostTest::TPluginHostTest() = default;

// Loads in the order of the AddPlugin calls, whatever order the folder would list the files in.
void TScriptedKernel::LoadInOrder() {
  for (const TPluginScript& Script : Scripts) Host.LoadApiModule(Script.Path);
}

std::string TPluginHostTest::CleanFile(const std::string& Relative) const {
  return Dir.Write("scan/" + Relative, "nothing to see here");
}

// Here the marker sits inside a mail attachment, so finding it takes unpacking the mail.
std::string TPluginHostTest::InfectedMail(const std::string& Relative) const {
  return Dir.Write("scan/" + Relative,
                   test::MailWithAttachment("x.bin", std::string("head ") + Marker + " tail"));
}

std::string TPluginHostTest::InfectedFile(const std::string& Relative) const {
  return Dir.Write("scan/" + Relative, std::string("head ") + Marker + " tail");
}

std::shared_ptr<TAvScanner> TScriptedKernel::StartScanner(std::uint8_t ScanMode,
                                                          const std::string& Target,
                                                          bool InitPlugins) {
  auto Scanner = TAvScanner::Create(Engine);
  Scanner->ScanMode = ScanMode;
  Scanner->InitPlugins = InitPlugins;
  (ScanMode == 1 ? Scanner->DirPath : Scanner->FilePath) = Target;
  // Set before Resume, so that a handler asking the engine for the current scanner gets this one.
  Engine.Scanner().Set(Scanner);
  Scanner->Resume();
  return Scanner;
}

// On a timeout the failure is recorded and the scanner returned still running; the kernel's
// destructor asks it to stop if it is still the engine's current one.
std::shared_ptr<TAvScanner> TScriptedKernel::RunScanner(std::uint8_t ScanMode,
                                                        const std::string& Target,
                                                        bool InitPlugins) {
  auto Scanner = StartScanner(ScanMode, Target, InitPlugins);
  EXPECT_TRUE(Scanner->WaitFor(ScanTimeout)) << "the scan did not end";
  return Scanner;
}

}  // namespace fq::test
