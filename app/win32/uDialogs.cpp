/*
 * Puts messages and file questions to the user, or to the function installed for that kind in
 * Seam(), which is looked up first on each call. Texts are turned from UTF-8 to UTF-16 for Windows
 * and chosen paths back. The overloads taking a TFileType or TSaveDialog build a filter string and
 * pass it to the string forms, which do the work. A question that is cancelled or fails gives
 * false or an empty string, so callers cannot tell the two apart.
 */
#include "uDialogs.h"

#include <vector>

#include "WinApi.h"
#include "WinUi.h"

namespace fq::app::Dialogs {

// One instance for the process, made at the first call. It is returned by reference so that a
// function assigned to it takes effect for later questions.
TSeam& Seam() {
  static TSeam Instance;
  return Instance;
}

namespace {
int Box(HWND Owner, const std::string& Text, UINT Flags) {
  return MessageBoxW(Owner, Wide(Text).c_str(), Wide(Caption).c_str(), Flags);
}

void ShowMessage(HWND Owner, UINT Icon, const std::string& Text) {
  if (Seam().Message) {
    Seam().Message(Icon, Text);
    return;
  }
  Box(Owner, Text, MB_OK | Icon);
}
}  // namespace

void ShowError(HWND Owner, const std::string& Text) { ShowMessage(Owner, MB_ICONERROR, Text); }

void ShowWarning(HWND Owner, const std::string& Text) { ShowMessage(Owner, MB_ICONWARNING, Text); }

bool AskYesCancel(HWND Owner, const std::string& Text) {
  if (Seam().Confirm) return Seam().Confirm(Text);
  // MessageBox has no Yes + Cancel pair; the task dialog of the common controls has.
  int Pressed = IDCANCEL;
  // If the dialog cannot be shown, Pressed keeps IDCANCEL and the question counts as declined.
  TaskDialog(Owner, nullptr, Wide(Caption).c_str(), nullptr, Wide(Text).c_str(),
             TDCBF_YES_BUTTON | TDCBF_CANCEL_BUTTON, TD_INFORMATION_ICON, &Pressed);
  return Pressed == IDYES;
}

namespace {

// "name|*.ext" as the dialogs want it: "name\0*.ext\0\0".
std::wstring FileTypes(const std::string& Filter) {
  std::wstring Types = Wide(Filter);
  for (wchar_t& Char : Types)
    if (Char == L'|') Char = L'\0';
  // Adds one of the two closing nulls; the string's own terminator is the other. "Log|*.log"
  // becomes "Log", null, "*.log", null, and c_str() ends it with the second null.
  Types.push_back(L'\0');
  return Types;
}

// The common part of the open and save dialogs: owner, file types, the buffer of the name.
OPENFILENAMEW FileDialog(HWND Owner, const std::wstring& Types, std::vector<wchar_t>& File,
                         DWORD Flags) {
  // The structure keeps pointers into Types and File, so both must outlive the dialog call. The
  // chosen name is written into File.
  OPENFILENAMEW Dialog{};
  Dialog.lStructSize = sizeof(Dialog);
  Dialog.hwndOwner = Owner;
  Dialog.lpstrFilter = Types.c_str();
  Dialog.lpstrFile = File.data();
  Dialog.nMaxFile = static_cast<DWORD>(File.size());
  Dialog.Flags = Flags | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  return Dialog;
}

}  // namespace

std::string AskSaveFileName(HWND Owner, const std::string& ProposedName, const std::string& Filter,
                            const std::string& DefaultExtension) {
  if (Seam().SaveFileName) return Seam().SaveFileName(ProposedName);
  const std::wstring Types = FileTypes(Filter);
  std::vector<wchar_t> File(32768, L'\0');
  const std::wstring Proposed = Wide(ProposedName);
  // copy writes no terminator. Stopping one short of the size leaves the last zero of the buffer
  // in place, and a longer name is cut.
  Proposed.copy(File.data(), File.size() - 1);
  // "*.log" names the extension with its pattern; the dialog wants "log".
  std::wstring Extension = Wide(DefaultExtension);
  // Cuts through the last dot, so "*.log" gives "log"; an extension without a dot stays as it is.
  if (const auto Dot = Extension.rfind(L'.'); Dot != std::wstring::npos)
    Extension.erase(0, Dot + 1);
  OPENFILENAMEW Dialog = FileDialog(Owner, Types, File, 0);
  Dialog.lpstrDefExt = Extension.c_str();
  if (!GetSaveFileNameW(&Dialog)) return {};
  return Utf8(File.data());
}

namespace {
// The filter form of these dialogs: "name|*.ext".
std::string FilterOf(const TFileType& Type) { return std::string(Type.Name) + "|" + Type.Pattern; }
}  // namespace

std::string AskSaveFileName(HWND Owner, const TSaveDialog& Dialog) {
  return AskSaveFileName(Owner, Dialog.ProposedName, FilterOf(Dialog.Type),
                         DefaultExtension(Dialog.Type));
}

std::string AskOpenFileName(HWND Owner, const TFileType& Type) {
  return AskOpenFileName(Owner, FilterOf(Type));
}

std::string AskOpenFileName(HWND Owner, const std::string& Filter) {
  if (Seam().OpenFileName) return Seam().OpenFileName(Filter);
  const std::wstring Types = FileTypes(Filter);
  // The zeroed buffer makes the dialog open with no name proposed.
  std::vector<wchar_t> File(32768, L'\0');
  OPENFILENAMEW Dialog = FileDialog(Owner, Types, File, OFN_FILEMUSTEXIST);
  if (!GetOpenFileNameW(&Dialog)) return {};
  return Utf8(File.data());
}

std::string AskFolder(HWND Owner, const std::string& Title) {
  if (Seam().Folder) return Seam().Folder(Title);
  // The new dialog style needs COM on this thread. The result is kept so that CoUninitialize is
  // called just when this call succeeded.
  const bool ComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  const std::wstring Shown = Wide(Title);
  BROWSEINFOW Browse{};
  Browse.hwndOwner = Owner;
  Browse.lpszTitle = Shown.c_str();
  Browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  std::string Chosen;
  if (PIDLIST_ABSOLUTE Item = SHBrowseForFolderW(&Browse)) {
    std::vector<wchar_t> Path(32768, L'\0');
    // Chosen stays empty when the item has no path, the same answer as a cancel.
    if (SHGetPathFromIDListEx(Item, Path.data(), static_cast<DWORD>(Path.size()), GPFIDL_DEFAULT))
      Chosen = Utf8(Path.data());
    // The returned item list belongs to the caller and is freed whether or not it gave a path.
    CoTaskMemFree(Item);
  }
  if (ComInitialized) CoUninitialize();
  return Chosen;
}

}  // namespace fq::app::Dialogs
