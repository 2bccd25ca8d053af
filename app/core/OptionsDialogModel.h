// TOptionsDialogModel: what the options dialog decides, the same in both faces. Which tab is in
// front and which small list buttons it enables, the rows each list shows, what the small
// buttons, an in-place edit and the folder button do to the option values, and the apply
// sequence of "Принять". A face builds the controls, shows what this says and passes each click
// on; it holds no value and makes no choice of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "SignatureSets.h"

namespace fq::app {

// The tabs, in their order.
enum class TOptionsTab { Main, Filter, Paths, Modules, Exclusions, Signatures };
inline constexpr int OptionsTabCount = 6;
inline constexpr const char* OptionsTabCaptions[OptionsTabCount] = {
    "Главное", "Фильтр сканирования", "Пути сканирования",
    "Модули",  "Исключения",          SignatureSetsTabCaption};

// The lists of the tabs: extensions (image 3), user folders (image 4 or 5), loaded plug-ins
// and exclusions (no image).
enum class TOptionsList { None, Ext, Paths, Modules, Exclusions };

struct TOptionsRow {
  std::string Text;
  int Image;  // -1: none
  bool operator==(const TOptionsRow&) const = default;
};

// The on-or-off options, each a check box.
enum class TOptionSwitch { DisplayScnFiles, AutoSaveReport, RegisterSysMenu, ScanArchives };
inline constexpr TOptionSwitch OptionSwitches[] = {
    TOptionSwitch::DisplayScnFiles, TOptionSwitch::AutoSaveReport, TOptionSwitch::RegisterSysMenu,
    TOptionSwitch::ScanArchives};

// What the face does after a click of a small list button, in this order.
struct TListStep {
  TOptionsList List = TOptionsList::None;
  bool AddScanArea = false;  // run the add-scan-area dialog
  bool ShowRows = false;     // show the rows of List anew
  // Append an empty row of the face's own to List: the core gets its entry once it is typed
  // (RowEdited).
  bool AppendRow = false;
  std::optional<std::size_t> EditRow = std::nullopt;  // open the in-place editor on this row
  bool operator==(const TListStep&) const = default;
};

// The apply sequence of "Принять" (TMainCore::ApplyOptions runs it too): writes the values to
// FileName, then RebuildScanAreas shows the user folders among the scan areas, then the shell
// entries follow RegisterSysMenu. What failed is returned, in words for the user; nothing after
// it runs.
std::optional<std::string> ApplyOptionValues(TOptions& Values, const std::string& FileName,
                                             const std::function<void()>& RebuildScanAreas);

class TOptionsDialogModel {
 public:
  explicit TOptionsDialogModel(TOptions* Values = nullptr) : Values(Values) {}

  // The live option values the dialog shows and edits (the core's, once the main window
  // attaches them).
  TOptions* Values;

  // Set by the main window: the options file (program folder + "Options.ini"), the rebuild of
  // the main scan-area list (apply), and the signature tab's view and its two buttons' actions.
  std::string OptionsFileName;
  std::function<void()> RebuildScanAreas;
  std::function<TSignatureSetView()> SignatureSets;
  std::function<void()> UpdateSignatures;
  std::function<void()> RollBackSignatures;

  // The tab in front: "Главное" at every showing.
  TOptionsTab Tab() const { return Shown; }
  void FormShow() { Shown = TOptionsTab::Main; }
  void ShowTab(TOptionsTab Tab) { Shown = Tab; }
  // The list of the tab in front, or None.
  TOptionsList ShownList() const;
  // The small buttons of the tab in front, with or without a row selected in its list.
  TListButtons SmallButtons(bool RowSelected) const;

  std::vector<TOptionsRow> Rows(TOptionsList List) const;
  bool Switch(TOptionSwitch Which) const;
  void SetSwitch(TOptionSwitch Which, bool On);
  void SetReportSavePath(const std::string& Path) { Values->ReportSavePath = Path; }

  // The small buttons on the tab in front; SelectedRow is the selected row of its list, or -1.
  TListStep AddClick();
  TListStep DelClick(int SelectedRow);
  TListStep EditClick(int SelectedRow) const;
  // An in-place edit of Row in List ended with Text (not when it was cancelled). Returns why
  // the entry is refused, in words for the user; the rows are then shown anew.
  std::optional<std::string> RowEdited(TOptionsList List, std::size_t Row, const std::string& Text);
  // "Добавить папку..." on the exclusions tab: Folder as chosen, empty when cancelled.
  std::optional<std::string> FolderExcluded(const std::string& Folder);
  // The plug-in of the module row Row, or null.
  const TModuleInfo* ModuleAt(int Row) const;

  // The signature tab: what it shows, and its buttons' clicks (show the tab anew after each).
  TSignatureSetView SignatureSetView() const;
  void UpdateSignaturesClick();
  void RollBackSignaturesClick();

  // "Принять": the apply sequence; nothing when the dialog may close, else what failed (the
  // face shows it in an error box and stays open).
  std::optional<std::string> ApplyBTNClick();

 private:
  TOptionsTab Shown = TOptionsTab::Main;
};

}  // namespace fq::app
