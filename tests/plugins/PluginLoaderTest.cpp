// The plug-in loader and registry, and the facade's view of them.
#include <filesystem>

#include "HeldFiles.h"
#include "PluginHarness.h"
#include "avDataBase.h"
#include "fqDirWalk.h"

namespace fs = std::filesystem;

namespace fq::test {
namespace {

using TLoaderTest = TPluginHostTest;

std::vector<std::string> RegisteredPaths(const TPluginHost& Host) {
  std::vector<std::string> Paths;
  for (std::int32_t I = 0; I <= Host.PluginLastIndex(); ++I) Paths.push_back(Host.PluginPathAt(I));
  return Paths;
}

// The modules of Dir as a depth-first walk in listing order meets them.
void ExpectedModules(const fs::path& Dir, std::vector<std::string>& Out) {
  for (const auto& Entry : fs::directory_iterator(Dir)) {
    if (Entry.is_directory()) {
      ExpectedModules(Entry.path(), Out);
    } else if (LowerAscii(Entry.path().extension().string()) == platform::ModuleExtension) {
      Out.push_back(Entry.path().string());
    }
  }
}

TEST_F(TLoaderTest, NoModulesFolderLeavesTheListEmpty) {
  LoadPlugins();
  EXPECT_EQ(Host.PluginLastIndex(), -1);
}

TEST_F(TLoaderTest, FindsModulesAtAnyDepthInWalkOrder) {
  AddPlugin("top.so");
  AddPlugin("a/b/c/deep.so");
  AddPlugin("a/second.so");
  AddPlugin("copy/top.so");  // a second copy of a module is a second plug-in
  AddPlugin("UPPER.SO");
  AddPlugin("extra.so/inside.so");  // a folder named like a module is walked, not loaded
  AddPlugin("old/plug.so.bak");
  Dir.Write("ModulesAPI/readme.txt", "not a module");
  const std::string Broken = "broken" + std::string(platform::ModuleExtension);
  Dir.Write("ModulesAPI/" + Broken, "not a module file");

  LoadPlugins();

  std::vector<std::string> Expected;
  ExpectedModules(ModulesDir(), Expected);
  std::erase(Expected, ModulesDir() + Broken);
  ASSERT_EQ(Expected.size(), 6u);
  EXPECT_EQ(RegisteredPaths(Host), Expected);
  // InitApiPlug ran once per module, in the same order; the file that is no module is reported,
  // in Russian with the system's message after it.
  std::vector<std::string> Inits;
  for (const std::string& Path : Expected)
    Inits.push_back(fs::path(Path).stem().string() + ":init");
  std::vector<std::string> Got = Lines();
  const auto Reported = std::find_if(Got.begin(), Got.end(), [&](const std::string& Line) {
    return Line.starts_with("log Модуль не загружен: " + ModulesDir() + Broken +
                            ": система не смогла загрузить модуль (") &&
           Line.ends_with(") 0");
  });
  ASSERT_NE(Reported, Got.end()) << testing::PrintToString(Got);
  Got.erase(Reported);
  EXPECT_EQ(Got, Inits);
}

// A FIFO named like a module would block the loader's open for ever: it is never opened.
TEST_F(TLoaderTest, AFifoNamedLikeAModuleIsPassedOverWithItsReason) {
  if (platform::PathDelim != '/') GTEST_SKIP() << "Windows has no FIFOs";
  AddPlugin("a/real.so");
  fs::create_directories(ModulesDir() + "b");
  test::MakeFifo(ModulesDir() + "b/pipe.so");
  LoadPlugins();
  EXPECT_EQ(RegisteredPaths(Host), std::vector<std::string>{ModulesDir() + "a/real.so"});
  const std::vector<TModuleFailure> Failed = Host.Plugins().Failures();
  ASSERT_EQ(Failed.size(), 1u);
  EXPECT_EQ(Failed[0].FileName, ModulesDir() + "b/pipe.so");
  EXPECT_EQ(Failed[0].Reason, "это не обычный файл");
}

// A folder of modules that cannot be listed is said in the report with why; the modules beside it
// load.
TEST_F(TLoaderTest, AFolderOfModulesThatCannotBeListedIsReported) {
  AddPlugin("a/real.so");
  fs::create_directories(ModulesDir() + "b");
  const test::TUnreadableFolder Closed(ModulesDir() + "b",
                                       test::TUnreadableFolder::TReader::ThisThread);
  if (!Closed.Refused().empty()) GTEST_SKIP() << Closed.Refused();
  LoadPlugins();
  EXPECT_EQ(Host.PluginLastIndex(), 0);
  const std::vector<std::string> Got = Lines();
  const std::string Line = "log Папка модулей не прочитана: " + ModulesDir() + "b" +
                           platform::PathDelim + ": " +
                           std::string(test::UnlistableSkipReason)
                               .substr(std::string("не удается открыть папку: ").size()) +
                           " 0";
  EXPECT_NE(std::find(Got.begin(), Got.end(), Line), Got.end()) << Line;
}

struct TModuleCase {
  const char* What;
  TVariant Variant;
  std::function<void(TPluginScript&)> Script;
  const char* Failure;  // null: registered
};

// Every module is registered or kept among the failures with its reason, which the report
// shows too.
TEST_F(TLoaderTest, RegistersOnlyModulesWithEveryRequiredEntryPoint) {
  const std::vector<TModuleCase> Cases = {
      {"complete", TVariant::Full, nullptr, nullptr},
      {"only the required entry points", TVariant::RequiredOnly, nullptr, nullptr},
      {"no ApiPluginGetInfo", TVariant::NoInfo, nullptr,
       "в модуле нет обязательных функций: ApiPluginGetInfo"},
      {"no InitApiPlug", TVariant::NoInit, nullptr,
       "в модуле нет обязательных функций: InitApiPlug"},
      {"null name", TVariant::Full, [](TPluginScript& S) { S.Name.reset(); },
       "функция ApiPluginGetName не вернула текст"},
      {"null author", TVariant::Full, [](TPluginScript& S) { S.Autor.reset(); },
       "функция ApiPluginGetAutor не вернула текст"},
      {"null description", TVariant::Full, [](TPluginScript& S) { S.Info.reset(); }, nullptr},
      {"unknown type", TVariant::Full, [](TPluginScript& S) { S.Type = 7; }, nullptr},
      {"InitApiPlug throws", TVariant::Full,
       [](TPluginScript& S) { S.Init = [] { throw std::runtime_error("init failed"); }; },
       "ошибка при вызове функции InitApiPlug (init failed)"},
  };
  std::vector<std::string> Expected;
  std::vector<std::string> ExpectedFailures;
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    // One folder per case, so the walk meets them in table order.
    const std::string Relative = std::string(1, static_cast<char>('a' + I)) + "/m.so";
    fs::create_directories(ModulesDir());
    TPluginScript& Script = AddPlugin(Relative, Cases[I].Variant);
    if (Cases[I].Script) Cases[I].Script(Script);
    if (Cases[I].Failure == nullptr) {
      Expected.push_back(Script.Path);
    } else {
      ExpectedFailures.push_back(Script.Path + ": " + Cases[I].Failure);
    }
  }
  LoadPlugins();
  std::vector<std::string> Registered = RegisteredPaths(Host);
  std::sort(Registered.begin(), Registered.end());
  EXPECT_EQ(Registered, Expected);
  std::vector<std::string> Failures;
  std::vector<std::string> ReportLines;
  for (const TModuleFailure& Failure : Host.Plugins().Failures()) {
    Failures.push_back(Failure.FileName + ": " + Failure.Reason);
    ReportLines.push_back("log Модуль не загружен: " + Failures.back() + " 0");
  }
  std::sort(Failures.begin(), Failures.end());
  EXPECT_EQ(Failures, ExpectedFailures);
  const std::vector<std::string> Got = Lines();
  for (const std::string& Line : ReportLines)
    EXPECT_NE(std::find(Got.begin(), Got.end(), Line), Got.end()) << Line;
}

TEST_F(TLoaderTest, KeepsTextsAsTheModuleGaveThem) {
  TPluginScript& Long = AddPlugin("long.so");
  Long.Name = std::string(300, 'n');
  Long.Autor = std::string(200, 'a');
  Long.Info = std::string(1000, 'i');  // the description is not cut
  Long.Type = 1003;
  TPluginScript& Cyrillic = AddPlugin("sub/cyrillic.so");
  Cyrillic.Name = "";
  for (int I = 0; I < 200; ++I) *Cyrillic.Name += "Ж";  // 400 bytes, two per letter
  Cyrillic.Info.reset();
  LoadPlugins();
  ASSERT_EQ(Host.PluginLastIndex(), 1);

  const std::int32_t L =
      platform::ExtractFileName(Host.PluginPathAt(0)).starts_with("long.") ? 0 : 1;
  EXPECT_EQ(Host.PluginNameAt(L), std::string(255, 'n'));
  EXPECT_EQ(Host.PluginAutorAt(L), std::string(200, 'a'));
  EXPECT_EQ(Host.PluginInfoAt(L), std::string(1000, 'i'));
  EXPECT_EQ(Host.PluginTypeAt(L), 1003);
  // Cut to whole letters: 127 of them, 254 bytes.
  std::string Cut;
  for (int I = 0; I < 127; ++I) Cut += "Ж";
  EXPECT_EQ(Host.PluginNameAt(1 - L), Cut);
  EXPECT_EQ(Host.PluginInfoAt(1 - L), "");

  // The description is read through the module's pointer at every call.
  (*Long.Info)[0] = 'X';
  EXPECT_EQ(Host.PluginInfoAt(L)[0], 'X');
}

TEST_F(TLoaderTest, CutsTextsAtTheLimit) {
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"", ""},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), std::string(255, 'x')},
      {std::string(254, 'x') + "Ж", std::string(254, 'x')},  // a letter would straddle 255
      {std::string(253, 'x') + "Ж", std::string(253, 'x') + "Ж"},
      {std::string(252, 'x') + "€x", std::string(252, 'x') + "€"},  // three bytes, exactly fits
  };
  for (const auto& [Text, Kept] : Cases)
    EXPECT_EQ(CutPluginText(Text.c_str()), Kept) << Text.size();
}

TEST_F(TLoaderTest, FacadeReportsKernelFacts) {
  EXPECT_EQ(KernelVersion(), "v0.01");
  EXPECT_EQ(KernelBuildDate(), "1 June 2008");
  // The default engine's records; the fixture's record is in the test's own engine.
  EXPECT_EQ(DataBaseRecordCount(), 0);
  AddVirusRecord(TVirusRecord{});
  ++RecordCount;
  EXPECT_EQ(DataBaseRecordCount(), 1);
  ClearDataBase();
  EXPECT_EQ(DataBaseRecordCount(), 0);
}

}  // namespace
}  // namespace fq::test
