/*
 * Builds the tabbed options dialog and carries its values between the widgets and a text file of
 * KEY=value lines. The widgets themselves are the settings store: loading fills them and saving
 * reads them back. Applying runs in a fixed order: write the file, call the scan-area rebuild,
 * bring the shell entries in line with the check box, close. A failed write shows its message and
 * stops there, with the dialog still open. OptionsRead tells whether the widgets stand for what
 * the file holds or only for defaults, and it guards both the overwriting of a file and the
 * removal of shell entries.
 */
#include "uOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "FileManagerMenu.h"
#include "ShellMenu.h"
#include "avKernel.h"
#include "avOptionsFile.h"
#include "fqCodePage.h"
#include "fqFile.h"
#include "fqProgramDir.h"
#include "uDialogHeader.h"
#include "uDialogs.h"
#include "uFileErrors.h"
#include "uImages.h"
#include "uPluginInfo.h"

namespace fq::app {

namespace {

// The dialog has a fixed size, and the tab control and the bottom buttons are placed by absolute
// coordinates worked out from these two numbers, so a change here moves them all.
constexpr int FormWidth = 369;
constexpr int FormHeight = 313;

// The roles of an APIList row that hold what the caption does not show.
constexpr int AutorRole = Qt::UserRole;
constexpr int InfoRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;
// The image index of a PathList row.
constexpr int ImageRole = Qt::UserRole;

// --- the options file ---------------------------------------------------------------------

// Why a value cannot be stored in the options file, or nothing when it can.
std::optional<std::string> UnstorableReason(const std::string& Value) {
  // The file is line based: a break inside a value would end its line early and leave the rest as
  // a line of its own.
  if (Value.find_first_of("\r\n") != std::string::npos) return "содержит перевод строки";
  bool Lossless = false;
  // The conversion is run only for its Lossless flag; the converted text is thrown away here and
  // made again in OptionLine.
  platform::Utf8ToCp1251(Value, &Lossless);
  if (!Lossless) return "содержит символы, которых нет в кодировке Windows-1251";
  return std::nullopt;
}

// "KEY=value" in Windows-1251 with CR LF, refusing a value the file cannot hold as it is.
std::string OptionLine(const std::string& Key, const std::string& Value) {
  // The check comes before the conversion, so a character without a Windows-1251 code stops the
  // save instead of being stored as something else. The key and value go into the message to show
  // the user which entry to change.
  if (const auto Reason = UnstorableReason(Value))
    throw std::runtime_error("Настройки не сохранены: значение \"" + Value + "\" (" + Key + ") " +
                             *Reason + ".");
  // OptionLine("EXT", "*.txt") gives "EXT=*.txt" plus CR LF. The key is not converted, so it has
  // to be plain ASCII, as the literals in SaveOptions are.
  return Key + '=' + platform::Utf8ToCp1251(Value) + "\r\n";
}

std::string OnOff(const QCheckBox* Box) { return Box->isChecked() ? "ON" : "OFF"; }

// --- widgets ------------------------------------------------------------------------------

// The glyphs of the three small list buttons: '+' add, '-' delete, 'e' edit.
QIcon GlyphIcon(char Kind) {
  QPixmap Picture(16, 16);
  // A new QPixmap has undefined contents, so it must be cleared before anything is painted on it.
  Picture.fill(Qt::transparent);
  QPainter Paint(&Picture);
  Paint.setRenderHint(QPainter::Antialiasing);
  const QColor Ink = Kind == '+'   ? QColor(30, 130, 40)
                     : Kind == '-' ? QColor(190, 30, 30)
                                   : QColor(30, 70, 160);
  Paint.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Plus and minus share this horizontal bar, and the plus then gets a vertical one. The pencil
  // stroke of 'e' is drawn separately, with a thinner pen for the short line at its tip.
  if (Kind != 'e') Paint.drawLine(QPointF(3, 8), QPointF(13, 8));
  if (Kind == '+') Paint.drawLine(QPointF(8, 3), QPointF(8, 13));
  if (Kind == 'e') {
    Paint.drawLine(QPointF(4, 12), QPointF(12, 4));
    Paint.setPen(QPen(Ink, 1.2));
    Paint.drawLine(QPointF(2.5, 13.5), QPointF(5, 13.5));
  }
  return QIcon(Picture);
}

QPushButton* SmallButton(QWidget* Parent, const char* Name, char Glyph, const QString& Tip,
                         int Left) {
  auto* Button = new QPushButton(GlyphIcon(Glyph), QString(), Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setToolTip(Tip);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the report path
  // field would then click one of them. The cancel and apply buttons switch it off for the same
  // reason.
  Button->setAutoDefault(false);
  // The top is 313 - 32 = 281 and the bottom 306, which leaves 7 pixels below the button.
  Button->setGeometry(Left, FormHeight - 32, 25, 25);
  return Button;
}

// A bold section caption with a rule running to the right edge.
QWidget* SectionCaption(const QString& Text) {
  auto* Row = new QWidget;
  auto* Layout = new QHBoxLayout(Row);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Caption = new QLabel(Text);
  QFont Font = Caption->font();
  Font.setBold(true);
  Caption->setFont(Font);
  auto* Rule = new QFrame;
  Rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Layout->addWidget(Caption);
  // The stretch factor of 1 gives the rule all the width that the caption does not need. Row has
  // no parent yet; the layout it is added to takes it over.
  Layout->addWidget(Rule, 1);
  return Row;
}

// Narrower tab padding keeps the four captions on the dialog's fixed width.
class TCompactTabStyle : public QProxyStyle {
 public:
  // Passing a style name makes the proxy create a base style of its own; passing the application's
  // style object would hand over its ownership. QWidget::setStyle does not take ownership either,
  // so the parent set below is what frees this object.
  explicit TCompactTabStyle(QObject* Owner) : QProxyStyle(QApplication::style()->name()) {
    setParent(Owner);
  }
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option,
                  const QWidget* Widget) const override {
    if (Metric == PM_TabBarTabHSpace) return 8;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

// Fills Sheet with one list through a layout installed on the sheet itself, so it can be used once
// per sheet. Rows cannot be edited by the user unless the caller sets other edit triggers
// afterwards, as the constructor does for ExtList.
QListWidget* SheetList(QWidget* Sheet, const char* Name) {
  auto* List = new QListWidget(Sheet);
  List->setObjectName(QString::fromLatin1(Name));
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* Layout = new QVBoxLayout(Sheet);
  Layout->setContentsMargins(3, 3, 3, 3);
  Layout->addWidget(List);
  return List;
}

QWidget* NamedSheet(const char* Name) {
  auto* Sheet = new QWidget;
  Sheet->setObjectName(QString::fromLatin1(Name));
  return Sheet;
}

// The file-name part of a module path.
std::string FileNamePart(const std::string& Path) {
  // "/opt/mods/a.so" gives "a.so". A path without a slash is returned whole, and one that ends in
  // a slash gives an empty string.
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

}  // namespace

// Creates the widgets first, then fills in the defaults, and connects the signals last, so that
// building the pages triggers none of the handlers.
TOptionsForm::TOptionsForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Настройка"));
  setFixedSize(FormWidth, FormHeight);
  UseDialogFont(this);
  AddDialogHeader(this, FormWidth, QStringLiteral("Настройка"),
                  QStringLiteral("Настройка конфигурации FerroQuill Antivirus."));

  OptionsPages = new QTabWidget(this);
  OptionsPages->setObjectName(QStringLiteral("OptionsPages"));
  OptionsPages->tabBar()->setStyle(new TCompactTabStyle(OptionsPages));
  // The bottom edge is always 4 + 313 - 44 = 273, whatever the header height, which leaves 8
  // pixels above the buttons at 281.
  OptionsPages->setGeometry(2, DialogHeaderHeight + 4, FormWidth - 4,
                            FormHeight - DialogHeaderHeight - 44);

  // This page is added first and so is the one shown at the start, despite its number.
  // BuildMainSheet also creates EditSaveReportBTN, which has to exist before it is connected
  // below.
  TabSheet2 = BuildMainSheet();
  OptionsPages->addTab(TabSheet2, QStringLiteral("Главное"));

  TabSheet1 = NamedSheet("TabSheet1");
  ExtList = SheetList(TabSheet1, "ExtList");
  // Replaces the read-only setting made by SheetList. The triggers work only on rows that also
  // carry the editable flag, which AddExtRow sets.
  ExtList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  OptionsPages->addTab(TabSheet1, QStringLiteral("Фильтр сканирования"));

  TabSheet3 = NamedSheet("TabSheet3");
  PathList = SheetList(TabSheet3, "PathList");
  OptionsPages->addTab(TabSheet3, QStringLiteral("Пути сканирования"));

  TabSheet4 = NamedSheet("TabSheet4");
  APIList = SheetList(TabSheet4, "APIList");
  OptionsPages->addTab(TabSheet4, QStringLiteral("Модули"));

  AddBTN = SmallButton(this, "AddBTN", '+', QStringLiteral("Добавить"), 8);
  DelBTN = SmallButton(this, "DelBTN", '-', QStringLiteral("Удалить"), 36);
  EditBTN = SmallButton(this, "EditBTN", 'e', QStringLiteral("Изменить"), 64);

  CanselBTN = new QPushButton(QStringLiteral("Отмена"), this);
  CanselBTN->setObjectName(QStringLiteral("CanselBTN"));
  CanselBTN->setAutoDefault(false);
  CanselBTN->setGeometry(FormWidth - 166, FormHeight - 32, 75, 25);
  ApplyBTN = new QPushButton(QStringLiteral("Принять"), this);
  ApplyBTN->setObjectName(QStringLiteral("ApplyBTN"));
  ApplyBTN->setAutoDefault(false);
  ApplyBTN->setGeometry(FormWidth - 83, FormHeight - 32, 75, 25);

  // These rows stay in force until LoadOptions clears the list, and they are what a save writes if
  // no file was ever loaded.
  for (const char* Ext : DefaultExtCaptions) AddExtRow(QString::fromUtf8(Ext));
  // The first addTab already made this page current, before the handler below was connected, so
  // the button states must be set by hand.
  TabSheet2Show();

  connect(OptionsPages, &QTabWidget::currentChanged, this, [this] {
    // Pages are told apart by widget and not by index, so the tabs can be reordered without
    // touching the handlers.
    const QWidget* Shown = OptionsPages->currentWidget();
    if (Shown == TabSheet1) TabSheet1Show();
    if (Shown == TabSheet2) TabSheet2Show();
    if (Shown == TabSheet3) TabSheet3Show();
    if (Shown == TabSheet4) TabSheet4Show();
  });
  connect(AddBTN, &QPushButton::clicked, this, &TOptionsForm::AddBTNClick);
  connect(DelBTN, &QPushButton::clicked, this, &TOptionsForm::DelBTNClick);
  connect(EditBTN, &QPushButton::clicked, this, &TOptionsForm::EditBTNClick);
  connect(EditSaveReportBTN, &QToolButton::clicked, this, &TOptionsForm::EditSaveReportBTNClick);
  connect(ApplyBTN, &QPushButton::clicked, this, &TOptionsForm::ApplyBTNClick);
  connect(CanselBTN, &QPushButton::clicked, this, &TOptionsForm::CanselBTNClick);
  connect(APIList, &QListWidget::itemDoubleClicked, this, &TOptionsForm::APIListDblClick);
}

// Widgets are created here without a parent. They become children of the sheet through its layout,
// so the sheet frees them.
QWidget* TOptionsForm::BuildMainSheet() {
  QWidget* Sheet = NamedSheet("TabSheet2");
  auto* Layout = new QVBoxLayout(Sheet);
  Layout->setContentsMargins(8, 6, 8, 6);
  Layout->setSpacing(4);

  Layout->addWidget(SectionCaption(QStringLiteral("Отчет   ")));
  DisplayScnFiles = new QCheckBox(QStringLiteral("Отображать проверяемые файлы в отчете"));
  DisplayScnFiles->setObjectName(QStringLiteral("DisplayScnFiles"));
  Layout->addWidget(DisplayScnFiles);
  AutoSaveReport = new QCheckBox(QStringLiteral("Автоматическое сохранениие отчета"));
  AutoSaveReport->setObjectName(QStringLiteral("AutoSaveReport"));
  Layout->addWidget(AutoSaveReport);

  auto* PathRow = new QHBoxLayout;
  // The left margin of 18 indents the path row beneath the auto-save box it belongs to.
  PathRow->setContentsMargins(18, 0, 0, 0);
  ReportSavePath = new QLineEdit(QString::fromLatin1(DefaultReportFile));
  ReportSavePath->setObjectName(QStringLiteral("ReportSavePath"));
  EditSaveReportBTN = new QToolButton;
  EditSaveReportBTN->setObjectName(QStringLiteral("EditSaveReportBTN"));
  EditSaveReportBTN->setText(QStringLiteral("..."));
  PathRow->addWidget(ReportSavePath, 1);
  PathRow->addWidget(EditSaveReportBTN);
  Layout->addLayout(PathRow);

  Layout->addSpacing(6);
  Layout->addWidget(SectionCaption(QStringLiteral("Системное меню   ")));
  RegisterSysMenu =
      new QCheckBox(QStringLiteral("Регистрировать FerroQuill AV в системном меню Windows"));
  RegisterSysMenu->setObjectName(QStringLiteral("RegisterSysMenu"));
  Layout->addWidget(RegisterSysMenu);
  // The stretch takes up the spare height and keeps the rows together at the top.
  Layout->addStretch(1);
  return Sheet;
}

// --- the options file ---------------------------------------------------------------------

void TOptionsForm::SaveOptions(const std::string& FileName) {
  // Both conditions are needed: without an existing file there is nothing to lose, so defaults may
  // be written even when no options were read.
  if (!OptionsRead && platform::FileExists(FileName))
    throw std::runtime_error("Настройки не были прочитаны при запуске программы, поэтому файл \"" +
                             FileName + "\" не перезаписан.");
  // The whole text is put together in memory before the disk is touched, so a value refused by
  // OptionLine leaves the old file as it was.
  std::string Content = OptionLine("AUTOSAVEREPORT", OnOff(AutoSaveReport)) +
                        OptionLine("AUTOSAVEREPORTTO", ReportSavePath->text().toStdString()) +
                        OptionLine("DISPLAYSCANFILES", OnOff(DisplayScnFiles)) +
                        OptionLine("REGISTERSYSMENU", OnOff(RegisterSysMenu));
  // Lists are stored by repeating the key: two extensions give two EXT lines, in row order, which
  // LoadOptions turns back into rows.
  for (const QString& Ext : ExtCaptions()) Content += OptionLine("EXT", Ext.toStdString());
  for (const QString& Path : UserFolders()) Content += OptionLine("PATH", Path.toStdString());
  try {
    platform::WriteFileAtomically(FileName, Content);
  } catch (const std::exception&) {
    // The caught exception's text is dropped; the user gets a message with the file name and the
    // reason worked out by WriteFailureReason.
    throw std::runtime_error("Не удалось сохранить настройки в файл \"" + FileName +
                             "\": " + WriteFailureReason(FileName) + ".");
  }
  // Set only after the write succeeded. From here on the widgets match the file, so later saves
  // may replace it.
  OptionsRead = true;
}

void TOptionsForm::LoadOptions(const std::string& FileName) {
  std::string Content;
  try {
    Content = platform::ReadWholeFile(FileName);
  } catch (const std::exception&) {
    throw std::runtime_error("Не удалось прочитать файл настроек \"" + FileName +
                             "\": " + ReadFailureReason(FileName) + ".");
  }
  const TOptionsFile Options = ParseOptionsFile(Content);

  // The two lists are replaced as a whole, defaults included, so an empty Options.Ext leaves no
  // extension rows. The single values below behave differently: one that is not set in Options
  // keeps what its widget already shows.
  PathList->clear();
  ExtList->clear();
  for (const std::string& Ext : Options.Ext) AddExtRow(QString::fromStdString(Ext));
  for (const std::string& Path : Options.Path) AddPathRow(QString::fromStdString(Path));
  if (Options.AutoSaveReport) AutoSaveReport->setChecked(*Options.AutoSaveReport);
  if (Options.DisplayScnFiles) DisplayScnFiles->setChecked(*Options.DisplayScnFiles);
  if (Options.RegisterSysMenu) RegisterSysMenu->setChecked(*Options.RegisterSysMenu);
  if (Options.ReportSavePath)
    ReportSavePath->setText(QString::fromStdString(*Options.ReportSavePath));
  OptionsRead = true;
}

QStringList TOptionsForm::ExtCaptions() const {
  QStringList Captions;
  for (int I = 0; I < ExtList->count(); ++I) Captions << ExtList->item(I)->text();
  return Captions;
}

QStringList TOptionsForm::UserFolders() const {
  QStringList Captions;
  for (int I = 0; I < PathList->count(); ++I) Captions << PathList->item(I)->text();
  return Captions;
}

bool TOptionsForm::AddPathEntry(const QString& Caption) {
  // Refusing the folder now keeps it from blocking a later save, since one value that cannot be
  // stored makes SaveOptions fail as a whole. Extensions are typed straight into their rows and
  // meet this test only on saving.
  if (UnstorableReason(Caption.toStdString())) return false;
  AddPathRow(Caption);
  return true;
}

int TOptionsForm::PathImage(int Index) const {
  const QListWidgetItem* Item = PathList->item(Index);
  // QListWidget::item returns null for an index outside the list, which is reported as -1.
  return Item ? Item->data(ImageRole).toInt() : -1;
}

void TOptionsForm::AddExtRow(const QString& Text) {
  // Giving the list to the item's constructor appends the row and makes the list its owner.
  auto* Item = new QListWidgetItem(ResultImage(imgExtEntry), Text, ExtList);
  // List items are not editable by default; without this flag neither the edit triggers nor
  // editItem would open an editor.
  Item->setFlags(Item->flags() | Qt::ItemIsEditable);
}

void TOptionsForm::AddPathRow(const QString& Caption) {
  // The folder is looked up once, when the row is made, so the picture does not follow later
  // changes on disk. The index is stored next to the icon because PathImage could not get it back
  // from the icon.
  const int Image =
      platform::DirectoryExists(Caption.toStdString()) ? imgUserFolder : imgUserFolderMissing;
  auto* Item = new QListWidgetItem(AreaImage(Image), Caption, PathList);
  Item->setData(ImageRole, Image);
}

// --- modules and shell entries ------------------------------------------------------------

void TOptionsForm::FillModuleList() {
  std::vector<TModuleInfo> Modules;
  // PluginLastIndex is the last valid index and not a count, hence the <=. With -1 the loop does
  // not run and the list ends up empty.
  for (std::int32_t I = 0; I <= PluginLastIndex(); ++I)
    Modules.push_back({PluginNameAt(I), PluginPathAt(I), PluginAutorAt(I), PluginInfoAt(I)});
  FillModuleList(Modules);
}

void TOptionsForm::FillModuleList(const std::vector<TModuleInfo>& Modules) {
  // Clearing first lets a repeated call replace the rows instead of doubling them.
  APIList->clear();
  for (const TModuleInfo& Module : Modules) {
    auto* Item = new QListWidgetItem(
        QString::fromStdString(Module.Name + " (" + FileNamePart(Module.Path) + ")"), APIList);
    Item->setData(AutorRole, QString::fromStdString(Module.Autor));
    Item->setData(InfoRole, QString::fromStdString(Module.Info));
    Item->setData(PathRole, QString::fromStdString(Module.Path));
  }
}

void TOptionsForm::ApplyShellRegistration() {
  // A ticked box registers the entries in any case, while an unticked one removes them only when
  // OptionsRead is set.
  const bool On = RegisterSysMenu->isChecked();
  // Defaults that stand in for unread options must not take the user's entries away.
  if (!On && !OptionsRead) return;
  const std::string DataHome = FileManagerDataHome.empty() ? XdgDataHome() : FileManagerDataHome;
  if (On) {
    const std::string Exe = ExecutablePath.empty() ? platform::ExecutablePath() : ExecutablePath;
    // A null ShellRegistry skips just the registry part; the file-manager menu is handled either
    // way.
    if (ShellRegistry) RegisterShellMenu(*ShellRegistry, Exe);
    InstallFileManagerMenu(DataHome, Exe);
  } else {
    if (ShellRegistry) UnregisterShellMenu(*ShellRegistry);
    RemoveFileManagerMenu(DataHome);
  }
}

// --- handlers -----------------------------------------------------------------------------

void TOptionsForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TOptionsForm::FormShow() {
  // Each showing starts on the main page. If that page is already current no currentChanged is
  // emitted, so the button states are set directly as well.
  OptionsPages->setCurrentWidget(TabSheet2);
  TabSheet2Show();
}

void TOptionsForm::TabSheet2Show() {
  AddBTN->setEnabled(false);
  DelBTN->setEnabled(false);
  EditBTN->setEnabled(false);
}

void TOptionsForm::TabSheet1Show() {
  AddBTN->setEnabled(true);
  DelBTN->setEnabled(true);
  EditBTN->setEnabled(true);
}

void TOptionsForm::TabSheet3Show() {
  // Folders can be added and removed but not edited in place, so the edit button stays off.
  AddBTN->setEnabled(true);
  DelBTN->setEnabled(true);
  EditBTN->setEnabled(false);
}

void TOptionsForm::TabSheet4Show() { TabSheet2Show(); }

void TOptionsForm::AddBTNClick() {
  if (OptionsPages->currentWidget() == TabSheet1) {
    // The blank row is appended at the end, which is why count() - 1 finds it, and its editor
    // opens at once for typing.
    AddExtRow(QString());
    QListWidgetItem* Row = ExtList->item(ExtList->count() - 1);
    ExtList->setCurrentItem(Row);
    ExtList->editItem(Row);
  } else if (OptionsPages->currentWidget() == TabSheet3 && ShowAddScanArea) {
    // Calling an empty std::function throws, so the condition above tests it first.
    ShowAddScanArea();
  }
}

void TOptionsForm::DelBTNClick() {
  // Pages without an editable list give null, and the click then does nothing.
  QListWidget* List = OptionsPages->currentWidget() == TabSheet1   ? ExtList
                      : OptionsPages->currentWidget() == TabSheet3 ? PathList
                                                                   : nullptr;
  if (!List || List->selectedItems().isEmpty()) return;
  // Deleting a QListWidgetItem also takes it out of its list. With single selection, the first
  // selected item is the only one.
  delete List->selectedItems().first();
}

void TOptionsForm::EditBTNClick() {
  if (OptionsPages->currentWidget() != TabSheet1 || ExtList->selectedItems().isEmpty()) return;
  ExtList->editItem(ExtList->selectedItems().first());
}

void TOptionsForm::EditSaveReportBTNClick() {
  const QString Chosen = Dialogs::AskSaveFileName(this, QStringLiteral("FQA Report"),
                                                  QStringLiteral("FerroQuill AV отчет (*.log)"),
                                                  QStringLiteral("log"));
  // An empty answer keeps the path that is already there.
  if (!Chosen.isEmpty()) ReportSavePath->setText(Chosen);
}

void TOptionsForm::ApplyBTNClick() {
  try {
    SaveOptions(OptionsFileName);
  } catch (const std::exception& Error) {
    Dialogs::ShowError(this, QString::fromStdString(Error.what()));
    // Leaves the dialog open with the entered values, so the user can correct them and apply
    // again.
    return;
  }
  if (RebuildScanAreas) RebuildScanAreas();
  // Must come after the save: SaveOptions has set OptionsRead by now, so clearing the box really
  // removes the entries.
  ApplyShellRegistration();
  accept();
}

void TOptionsForm::CanselBTNClick() { reject(); }

void TOptionsForm::APIListDblClick() {
  if (APIList->selectedItems().isEmpty()) return;
  const QListWidgetItem* Row = APIList->selectedItems().first();
  // The dialog is created once, as a child of this form, and then reused, so its fields are filled
  // again before each exec.
  if (!PluginInfoForm) PluginInfoForm = new TPluginAPIForm(this);
  PluginInfoForm->NameEdit->setText(Row->text());
  PluginInfoForm->AutorEdit->setText(Row->data(AutorRole).toString());
  PluginInfoForm->OtherMemo->setPlainText(Row->data(InfoRole).toString());
  PluginInfoForm->PathEdit->setText(Row->data(PathRole).toString());
  PluginInfoForm->exec();
}

}  // namespace fq::app
