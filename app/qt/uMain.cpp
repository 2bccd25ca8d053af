/*
 * Ties the widgets to TMainCore in both directions: the click handlers pass the selected row
 * numbers to the core, and the core calls back through TMainView to have lists, labels and buttons
 * refreshed from its own state. A row number is the shared key, so the lists must keep the order
 * of the core's vectors. A timer drives Core.Tick until closing is agreed, and a refused close is
 * tried again by a second timer. CreateForms has to run before the user can act, because the
 * handlers use the form pointers it sets.
 */
#include "uMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "AboutFrm.h"
#include "FileDialogs.h"
#include "InstanceChannel.h"
#include "NavPane.h"
#include "ReportView.h"
#include "avReport.h"
#include "uAddPath.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

namespace fq::app {

namespace {

QString FromText(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction.

TMainForm::TMainForm(std::string ProgramDir) : Core(*this, std::move(ProgramDir)) {
  // Core received *this in the initialiser list, before any widget existed, so its constructor
  // must not call the view. The widget pointers have no initial value either: ReportMemo has to be
  // set by the builders below before Show is called on it.
  setObjectName("MainForm");
  OpenDocument = [](const QUrl& Url) { return QDesktopServices::openUrl(Url); };
  BuildWindow();
  BuildMenus();
  ReportMemo->Show(&Core.Report());

  TickTimer = new QTimer(this);
  TickTimer->setInterval(static_cast<int>(TMainCore::TickInterval.count()));
  connect(TickTimer, &QTimer::timeout, this, [this] { Core.Tick(); });
  TickTimer->start();
  CloseRetry = new QTimer(this);
  // One refusal leads to one new attempt: close() raises closeEvent, which asks FormClose, and
  // that starts this timer again if the core still refuses.
  CloseRetry->setSingleShot(true);
  CloseRetry->setInterval(static_cast<int>(TMainCore::CloseRetryInterval.count()));
  connect(CloseRetry, &QTimer::timeout, this, [this] { close(); });
}

TMainForm::~TMainForm() = default;

int TMainForm::SelectedRow(const QListWidget* List) {
  const QList<QListWidgetItem*> Selected = List->selectedItems();
  return Selected.isEmpty() ? -1 : List->row(Selected.first());
}

std::vector<int> TMainForm::SelectedResultRows() const {
  std::vector<int> Selected;
  // The indexes come unsorted, so code that needs rows in ascending order has to sort them. A
  // QListWidget has a single column, hence one index per row.
  for (const QModelIndex& Row : ScanList->selectionModel()->selectedIndexes())
    Selected.push_back(Row.row());
  return Selected;
}

std::vector<int> TMainForm::SelectedQuarantineRows() const {
  std::vector<int> Selected;
  // selectedRows gives one index per row. With the four columns of this list, selectedIndexes
  // would report each selected row four times.
  for (const QModelIndex& Row : QuarantineList->selectionModel()->selectedRows())
    Selected.push_back(Row.row());
  return Selected;
}

// ---------------------------------------------------------------------------------------------
// What the core shows.

void TMainForm::ResultRowsAppended(std::size_t First) {
  // Adds the core's rows from First to the end: with 5 rows shown and 8 in the core, First is 5
  // and rows 5 to 7 are added. First must equal the number of rows already in ScanList, or list
  // rows and core indices no longer match.
  const std::vector<TResultRow>& Rows = Core.ResultRows();
  for (std::size_t Index = First; Index < Rows.size(); ++Index) {
    const TResultRow& Result = Rows[Index];
    auto* Row = new QListWidgetItem(FromText(Result.Text));
    // A negative image means a row without an icon; ImageRole then stays unset, so reading it
    // gives an invalid QVariant and not a negative number.
    if (Result.Image >= 0) {
      Row->setIcon(ResultImage(Result.Image));
      Row->setData(ImageRole, Result.Image);
    }
    // The path is stored as bytes because a file name need not be valid UTF-8, and a trip through
    // QString could change it.
    if (Result.Image == imgInfected)
      Row->setData(KeptPathRole, QByteArray::fromStdString(Result.KeptPath));
    ScanList->addItem(Row);
  }
  ScanList->scrollToBottom();
}

void TMainForm::ResultRowsCleared() { ScanList->clear(); }

// Refreshes only the icon and ImageRole; the text and the kept path stay as they were appended.
// Index must belong to a row already in the list, since item() returns null past the end.
void TMainForm::ResultRowChanged(std::size_t Index) {
  QListWidgetItem* Row = ScanList->item(static_cast<int>(Index));
  const int Image = Core.ResultRows()[Index].Image;
  Row->setIcon(ResultImage(Image));
  Row->setData(ImageRole, Image);
}

void TMainForm::ReportLinesAppended(std::size_t) { ReportMemo->LinesAppended(); }

void TMainForm::ReportReplaced() { ReportMemo->Show(&Core.Report()); }

void TMainForm::ShowStatus(const std::string& Text) { ScanFile->setText(FromText(Text)); }

void TMainForm::ShowProgress(const std::string& Text) { ScanProgress->setText(FromText(Text)); }

void TMainForm::ScanStateChanged(TScanState) {
  // The state argument is not used: caption, icon and the save button are read from the core,
  // which must therefore have changed its state before it makes this call.
  ScanBTN->setText(FromText(Core.ScanButtonCaption()));
  ScanBTN->setIcon(ButtonImage(Core.ScanButtonImage()));
  SaveBTN->setEnabled(Core.SaveEnabled());
}

void TMainForm::ShowPage(TPage Page) {
  // Any page not named here shows the scan-area tab, so a new TPage value needs its own branch.
  MainPages->setCurrentWidget(Page == TPage::Scanning     ? ScanningTab
                              : Page == TPage::Report     ? ReportTab
                              : Page == TPage::Quarantine ? QuarantineTab
                                                          : ScanPathesTab);
}

void TMainForm::ScanAreasChanged() {
  // The selection goes with the old items, so SelectedRow gives -1 until a row is selected again.
  PathList->clear();
  for (const TAreaRow& Area : Core.ScanAreas()) {
    auto* Row = new QListWidgetItem(AreaImage(Area.Image), FromText(Area.Caption));
    Row->setData(ImageRole, Area.Image);
    PathList->addItem(Row);
  }
}

// A box asked for while a dialog is open belongs to that dialog.
bool TMainForm::ShowMessage(const TMessage& Message) {
  QWidget* Parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
  switch (Message.Kind) {
    // Only a question carries the user's choice back; the other kinds return true once their box
    // is closed.
    case TMessage::TKind::Question:
      return Dialogs::AskYesCancel(Parent, FromText(Message.Text));
    case TMessage::TKind::Warning:
      Dialogs::ShowWarning(Parent, FromText(Message.Text));
      return true;
    default:
      Dialogs::ShowError(Parent, FromText(Message.Text));
      return true;
  }
}

void TMainForm::Beep() { QApplication::beep(); }

// A path picked in the window, as the bytes the file system knows it by.
std::string TMainForm::AskResultsFileName() {
  const QString FileName = Dialogs::AskSaveFileName(this, ReportSaveDialog);
  return FileName.isEmpty() ? std::string() : QFile::encodeName(FileName).toStdString();
}

// Over the options dialog, whose button asks for it.
std::string TMainForm::AskBundleFileName() {
  QWidget* Over = QApplication::activeModalWidget();
  const QString FileName = Dialogs::AskOpenFileName(Over ? Over : this, BundleFileType);
  return FileName.isEmpty() ? std::string() : QFile::encodeName(FileName).toStdString();
}

bool TMainForm::ShowDocument(const std::string& Path) {
  // fromLocalFile takes the whole string as a path, so a '#' or '?' in a folder name is not read
  // as the start of a fragment or query.
  return OpenDocument(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(Path))));
}

bool TMainForm::DialogOpen() const { return QApplication::activeModalWidget() != nullptr; }

void TMainForm::QuarantineRowsChanged() {
  QuarantineList->clear();
  for (const TQuarantineRow& Entry : Core.QuarantineRows()) {
    // Passing the list as parent already adds the row, so no separate add call follows.
    auto* Row =
        new QTreeWidgetItem(QuarantineList, {FromText(Entry.Name), FromText(Entry.OriginalPath),
                                             FromText(Entry.Virus), FromText(Entry.Date)});
    Row->setIcon(0, ResultImage(Entry.Image));
    Row->setData(0, ImageRole, Entry.Image);
    for (int Column = 0; Column < QuarantineList->columnCount(); ++Column)
      Row->setToolTip(Column, Row->text(Column));
  }
  // Clearing the list dropped the selection, so the buttons are worked out again for an empty one.
  ShowQuarantineButtons();
}

void TMainForm::ShowQuarantineButtons() {
  const TQuarantineButtons Enabled = Core.QuarantineButtons(SelectedQuarantineRows());
  RestoreBTN->setEnabled(Enabled.Restore);
  RestoreToBTN->setEnabled(Enabled.RestoreTo);
  QuarantineDeleteBTN->setEnabled(Enabled.Delete);
}

std::string TMainForm::AskRestoreFolder() {
  const QString Folder = Dialogs::AskFolder(this, TxtRestoreFolderTitle);
  return Folder.isEmpty() ? std::string() : QFile::encodeName(Folder).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Later starts of the program.

void TMainForm::TakeSecondStarts(TInstanceChannel& Channel) {
  // The callback holds a plain this, so the channel must not deliver anything after the window is
  // destroyed.
  Channel.Received = [this](const std::string& Argument) { SecondStart(Argument); };
  if (!Channel.Listening()) Core.SecondStartChannelFailed();
}

// The window (or the dialog open over it) comes to the front, restored if minimised.
void TMainForm::SecondStart(const std::string& Argument) {
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  QWidget* Front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
  Front->raise();
  Front->activateWindow();
  Core.SecondStart(Argument);
}

// ---------------------------------------------------------------------------------------------
// The user's actions.

void TMainForm::ScanBTNClick() { Core.ScanBTNClick(SelectedRow(PathList)); }

void TMainForm::ExitBTNClick() { close(); }

void TMainForm::OptionsShowBTNClick() {
  if (!Core.OptionsShowBTNClick()) return;
  OptionsForm->ShowValues();
  OptionsForm->exec();
}

QStringList TMainForm::DriveRoots() const {
  QStringList Roots;
  for (const std::string& Root : Core.DriveRoots()) Roots << FromText(Root);
  return Roots;
}

void TMainForm::Addfolder1Click() { AddUserPathForm->exec(); }

void TMainForm::Delete1Click() {
  Core.Delete1Click(SelectedRow(PathList));
  // Comes after the core call so that the options form is refreshed from the state after the
  // deletion, not before it.
  OptionsForm->ShowValues();
}

bool TMainForm::DelMenuPopup() {
  const std::vector<TCommand> Offered = Core.DelMenuOffer(SelectedResultRows());
  const std::vector<TMenuItem>& Items = DelMenuItems();
  // Actions and items are paired by position alone; an extra action in the menu, such as a
  // separator, would shift the pairs. Each action is set on every popup, since one hidden last
  // time may be offered now.
  const QList<QAction*> Actions = DelMenu->actions();  // one per item, in their order
  for (std::size_t Index = 0; Index < Items.size(); ++Index) {
    const bool Shown =
        std::find(Offered.begin(), Offered.end(), Items[Index].Command) != Offered.end();
    Actions[static_cast<qsizetype>(Index)]->setVisible(Shown);
  }
  return !Offered.empty();
}

void TMainForm::DelClick() { Core.DelClick(SelectedResultRows()); }

void TMainForm::QuarantineClick() { Core.QuarantineClick(SelectedResultRows()); }

void TMainForm::RestoreBTNClick() { Core.RestoreClick(SelectedQuarantineRows()); }

void TMainForm::RestoreToBTNClick() { Core.RestoreToClick(SelectedQuarantineRows()); }

void TMainForm::QuarantineDeleteBTNClick() { Core.QuarantineDeleteClick(SelectedQuarantineRows()); }

void TMainForm::ScanListDblClick() {
  // An empty result means there is nothing to show and no window opens. With several rows
  // selected, only the first one reported is used.
  const std::optional<std::string> Detail = Core.RowDetail(SelectedRow(ScanList));
  if (!Detail) return;
  InformationForm->InfoMemo->setPlainText(FromText(*Detail));
  InformationForm->exec();
}

void TMainForm::AboutBTNClick() {
  AboutForm->Label1->setText(ProgramVersion);
  AboutForm->exec();
}

void TMainForm::FormShow() {
  VersionLabel->setText(ProgramVersion);
  Core.FormShow();
}

// The core stops a running scan and waits a bounded time; while it refuses, the window stays
// open and asks again shortly.
bool TMainForm::FormClose() {
  if (!Core.FormClose()) {
    CloseRetry->start();
    return false;
  }
  // Stopped only after the core agrees: while closing is being retried, Tick must go on draining
  // scan events.
  TickTimer->stop();
  return true;
}

void TMainForm::showEvent(QShowEvent* Event) {
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored, and must not run the start-up in FormShow again.
  if (!Event->spontaneous()) FormShow();
  QMainWindow::showEvent(Event);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (FormClose())
    Event->accept();
  else
    Event->ignore();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == PathList && Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      ScanBTNClick();
      // Returning true keeps the key from the list itself. Both the main Return key and the
      // keypad's Enter start the scan; other events go to the base class.
      return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------

TForms CreateForms(const std::string& ProgramDir) {
  TForms Forms;
  Forms.MainForm = std::make_unique<TMainForm>(ProgramDir);
  // This address stays valid when Forms is returned, because only the unique_ptr moves, so the
  // lambdas below can capture it by value. The other forms are children of Main and are deleted by
  // its base class after Core is gone, so their destructors must not call these callbacks.
  TMainForm* Main = Forms.MainForm.get();
  Forms.InformationForm = new TInformationForm(Main);
  Forms.OptionsForm = new TOptionsForm(Main);
  Forms.PluginAPIForm = new TPluginAPIForm(Main);
  Forms.AddUserPathForm = new TAddUserPathForm(Main);
  Forms.AboutForm = new TAboutForm(Main);

  Main->InformationForm = Forms.InformationForm;
  Main->OptionsForm = Forms.OptionsForm;
  Main->AddUserPathForm = Forms.AddUserPathForm;
  Main->AboutForm = Forms.AboutForm;

  TOptionsForm* Options = Forms.OptionsForm;
  Options->Attach(Main->Core.Options);
  Options->Model.OptionsFileName = Main->Core.OptionsFileName();
  Options->Model.RebuildScanAreas = [Main] { Main->CreateDrivesList(); };
  Options->Model.SignatureSets = [Main] { return Main->Core.SignatureSetView(); };
  Options->Model.UpdateSignatures = [Main] { Main->Core.UpdateSignaturesClick(); };
  Options->Model.RollBackSignatures = [Main] { Main->Core.RollBackSignaturesClick(); };
  Options->ShowAddScanArea = [Main] { Main->Addfolder1Click(); };
  // The main window keeps no pointer to this form; besides the returned TForms, only the options
  // form is given it.
  Options->PluginInfoForm = Forms.PluginAPIForm;

  TAddUserPathForm* AddPath = Forms.AddUserPathForm;
  AddPath->AddFolder = [Main](const std::string& Caption) {
    return Main->Core.AddUserFolder(Caption);
  };
  AddPath->DriveRoots = [Main] { return Main->DriveRoots(); };
  return Forms;
}

}  // namespace fq::app
