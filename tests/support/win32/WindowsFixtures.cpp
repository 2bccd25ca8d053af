/*
 * Creates files with awkward names, deep folder chains, and reads a program's manifest. Both
 * writers open with NewFile and pass the handle to WriteAll; failures in them throw, while
 * ManifestOf answers with an empty text.
 */
#include "WindowsFixtures.h"

#include <stdexcept>

#include "fqDirWalk.h"
#include "fqOpenPath.h"
#include "fqWide.h"

namespace fq::test {
namespace {

void WriteAll(HANDLE File, std::string_view Content, const std::string& Name) {
  DWORD Put = 0;
  // A short write counts as a failure too, so a fixture is either whole or reported.
  if (!::WriteFile(File, Content.data(), static_cast<DWORD>(Content.size()), &Put, nullptr) ||
      Put != Content.size())
    throw std::runtime_error("cannot write " + Name);
}

// FILE_CREATE fails when the name exists, so an old file is not overwritten; the 0 shares the file
// with nobody while it is open.
constexpr platform::OpenHow NewFile{GENERIC_WRITE | SYNCHRONIZE, 0, FILE_CREATE,
                                    FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT};

}  // namespace

std::string WriteLiterally(const std::string& Path, std::string_view Content) {
  const platform::Handle File = platform::OpenPath(Path, NewFile);
  if (!File) throw std::runtime_error("cannot make " + Path);
  WriteAll(File.get(), Content, Path);
  return Path;
}

std::string MakeFolderChain(const std::string& Root, const std::string& Name, int Depth,
                            const std::string& File, std::string_view Content) {
  platform::Handle Folder = platform::OpenPath(Root, platform::ListFolder);
  std::string Path = platform::WithTrailingDelim(Root);
  const std::wstring WideName = platform::Wide(Name);
  // Each new folder is opened relative to the one in Folder, which it then replaces. A failure at
  // the root or at a level leaves Folder empty and ends the loop, so one check after it covers
  // them all. Depth 0 puts the file straight into Root.
  for (int Level = 0; Level < Depth && Folder; ++Level) {
    Folder = platform::OpenIn(Folder.get(), WideName,
                              {platform::ListFolder.Access, platform::ShareAll, FILE_CREATE,
                               platform::ListFolder.Options});
    Path += Name + platform::PathDelim;
  }
  if (!Folder) throw std::runtime_error("cannot make the folder chain below " + Root);
  const platform::Handle Made = platform::OpenIn(Folder.get(), platform::Wide(File), NewFile);
  if (!Made) throw std::runtime_error("cannot make " + File + " at the end of the chain");
  WriteAll(Made.get(), Content, File);
  return Path + File;
}

std::string ManifestOf(const std::string& Program) {
  const HMODULE Module =
      ::LoadLibraryExW(platform::WidePath(Program).c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!Module) return "";
  std::string Text;
  // The resource lies in the mapped module, so its bytes are copied into Text before FreeLibrary.
  if (const HRSRC Found = ::FindResourceW(Module, MAKEINTRESOURCEW(1), RT_MANIFEST))
    Text.assign(static_cast<const char*>(::LockResource(::LoadResource(Module, Found))),
                ::SizeofResource(Module, Found));
  ::FreeLibrary(Module);
  return Text;
}

}  // namespace fq::test
