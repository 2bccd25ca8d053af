/*
 * Builds the options dialog and keeps its controls and the model's values in step. The constructor
 * makes the sheets and buttons, fills them, and only then connects them. A user's change goes
 * through the model to the TOptions it points at; ShowValues and ShowRows bring values back,
 * raising Showing so that the signals they cause are not taken for edits. Clicks on the small
 * buttons get a TListStep from the model, which Take carries out on the list. Exclusion edits are
 * queued, and the accept button delivers them before it applies.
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
#include <stdexcept>
#include <utility>

#include "avOptionsFile.h"
#include "uDialogHeader.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uPluginInfo.h"

namespace fq::app {

namespace {

// The form has a fixed size, and the controls placed by coordinates are counted from these two.
constexpr int FormWidth = 369;
constexpr int FormHeight = 313;

// --- widgets ------------------------------------------------------------------------------

// The glyphs of the three small list buttons: '+' add, '-' delete, 'e' edit.
QIcon GlyphIcon(char Kind) {
  // The glyphs share strokes: '-' is the horizontal bar, '+' adds the vertical one, and 'e' is a
  // slanted pen stroke with a thin short line at its foot.
  QPixmap Picture(16, 16);
  // A new pixmap's contents are undefined until it is filled.
  Picture.fill(Qt::transparent);
  QPainter Paint(&Picture);
  Paint.setRenderHint(QPainter::Antialiasing);
  const QColor Ink = Kind == '+'   ? QColor(30, 130, 40)
                     : Kind == '-' ? QColor(190, 30, 30)
                                   : QColor(30, 70, 160);
  Paint.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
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
  // Push buttons in a QDialog are auto-default, so Enter in a field would click one of them. It is
  // turned off on each push button of this form, since Enter also ends the edit of a row.
  Button->setAutoDefault(false);
  // The bottom row starts at 313 - 32 = 281 and ends at 306, level with the two buttons on the
  // right.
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
  // The rule takes all the width the caption leaves.
  Layout->addWidget(Rule, 1);
  return Row;
}

// Narrower tab padding keeps the four captions on the dialog's fixed width.
class TCompactTabStyle : public QProxyStyle {
 public:
  // The base style is made anew from its name. Handing over the application's own style object
  // would make this proxy its owner, and the style would be deleted along with the dialog.
  explicit TCompactTabStyle(QObject* Owner) : QProxyStyle(QApplication::style()->name()) {
    // QWidget::setStyle does not take ownership, so the owner given here is what deletes the
    // style.
    setParent(Owner);
  }
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option,
                  const QWidget* Widget) const override {
    if (Metric == PM_TabBarTabHSpace) return 8;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

// Also gives the sheet its vertical layout, which the constructor and BuildExclusionSheet later
// extend below the list. It must therefore be called once per sheet and before those additions.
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

// The selected row of List, or -1.
int SelectedRow(const QListWidget* List) {
  // Goes by the selection and not by the current row, as a list can have a current row that is not
  // selected. A null list, for a tab without one, also gives -1.
  return List && !List->selectedItems().isEmpty() ? List->row(List->selectedItems().first()) : -1;
}

// The sheet has no parent yet; adding it to the tabs gives it one.
QWidget* NamedSheet(const char* Name) {
  auto* Sheet = new QWidget;
  Sheet->setObjectName(QString::fromLatin1(Name));
  return Sheet;
}

}  // namespace

TOptionsForm::TOptionsForm(QWidget* Parent)
    : QDialog(Parent), OwnValues(std::make_unique<TOptions>()) {
  // Options() dereferences this pointer, so it has to be set before the first ShowValues. The
  // form's own set serves until Attach.
  Model.Values = OwnValues.get();
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Настройка"));
  setFixedSize(FormWidth, FormHeight);
  UseDialogFont(this);
  AddDialogHeader(this, FormWidth, QStringLiteral("Настройка"),
                  QStringLiteral("Настройка конфигурации FerroQuill Antivirus."));

  OptionsPages = new QTabWidget(this);
  OptionsPages->setObjectName(QStringLiteral("OptionsPages"));
  OptionsPages->tabBar()->setStyle(new TCompactTabStyle(OptionsPages));
  // The pages end at 313 - 40 = 273 whatever the header's height, as that height is added to the
  // top and taken from the size. This leaves 8 pixels above the buttons at 281.
  OptionsPages->setGeometry(2, DialogHeaderHeight + 4, FormWidth - 4,
                            FormHeight - DialogHeaderHeight - 44);

  // The sheets' numbers do not give their order: TabSheet2 is the first tab and TabSheet1 the
  // second. The array below sets the order.
  TabSheet2 = BuildMainSheet();
  TabSheet1 = NamedSheet("TabSheet1");
  ExtList = SheetList(TabSheet1, "ExtList");
  // Overrides SheetList's ban on editing: a row opens with the edit key or with a click when it is
  // already selected.
  ExtList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  ScanArchives = new QCheckBox(QStringLiteral("Проверять архивы, сжатые файлы и почту"));
  ScanArchives->setObjectName(QStringLiteral("ScanArchives"));
  TabSheet1->layout()->addWidget(ScanArchives);
  TabSheet3 = NamedSheet("TabSheet3");
  PathList = SheetList(TabSheet3, "PathList");
  TabSheet4 = NamedSheet("TabSheet4");
  APIList = SheetList(TabSheet4, "APIList");
  TabSheet5 = BuildExclusionSheet();
  TabSheet6 = BuildSignatureSheet();
  // In the model's order of the tabs.
  const QWidget* Sheets[OptionsTabCount] = {TabSheet2, TabSheet1, TabSheet3,
                                            TabSheet4, TabSheet5, TabSheet6};
  // A tab's index has to equal its TOptionsTab value, because the form casts between the two in
  // both directions. The captions are read by the same index, so the array, the captions and the
  // enumeration change together.
  for (int Tab = 0; Tab < OptionsTabCount; ++Tab)
    OptionsPages->addTab(const_cast<QWidget*>(Sheets[Tab]),
                         QString::fromUtf8(OptionsTabCaptions[Tab]));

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

  // Comes after the small buttons are made, since ShowRows ends by enabling or disabling them, and
  // before the connections, so that the first fill reaches no handler.
  ShowValues();
  ConnectValues();
  ShowSmallButtons();

  // Connected after the tabs were added, so the change of index caused by the first addTab does
  // not reach the model. An index of -1 means that no tab is current.
  connect(OptionsPages, &QTabWidget::currentChanged, this, [this](int Tab) {
    if (Tab < 0) return;
    Model.ShowTab(static_cast<TOptionsTab>(Tab));
    TabShow();
  });
  connect(AddBTN, &QPushButton::clicked, this, &TOptionsForm::AddBTNClick);
  connect(DelBTN, &QPushButton::clicked, this, &TOptionsForm::DelBTNClick);
  connect(EditBTN, &QPushButton::clicked, this, &TOptionsForm::EditBTNClick);
  connect(EditSaveReportBTN, &QToolButton::clicked, this, &TOptionsForm::EditSaveReportBTNClick);
  connect(ApplyBTN, &QPushButton::clicked, this, &TOptionsForm::ApplyBTNClick);
  connect(CanselBTN, &QPushButton::clicked, this, &TOptionsForm::CanselBTNClick);
  connect(APIList, &QListWidget::itemDoubleClicked, this, &TOptionsForm::APIListDblClick);
  connect(ExcludeFolderBTN, &QPushButton::clicked, this, &TOptionsForm::ExcludeFolderBTNClick);
  // The signature tab's buttons: the main window's actions, then the sets as they are now.
  connect(UpdateSignaturesBTN, &QPushButton::clicked, this, [this] {
    Model.UpdateSignaturesClick();
    ShowSignatureSets();
  });
  connect(RollBackSignaturesBTN, &QPushButton::clicked, this, [this] {
    Model.RollBackSignaturesClick();
    ShowSignatureSets();
  });
  // The model decides on the small buttons partly by whether a row is selected, so they are set
  // again when that changes.
  connect(ExclusionList, &QListWidget::itemSelectionChanged, this,
          &TOptionsForm::ShowSmallButtons);
  // itemChanged is also emitted when the program alters an item's text, icon or flags; RowEdited
  // tells these apart by Showing.
  connect(ExtList, &QListWidget::itemChanged, this, &TOptionsForm::RowEdited);
  connect(ExclusionList, &QListWidget::itemChanged, this, &TOptionsForm::RowEdited);
  // Once an exclusion's edit ends, committed or not, the rows show the core's entries again
  // (an empty or refused row goes); queued, since the view is still closing its editor.
  connect(ExclusionList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    QMetaObject::invokeMethod(
        this, [this] { ShowRows(TOptionsList::Exclusions); }, Qt::QueuedConnection);
  });
}

// The exclusion rows, and under them the button that adds a folder.
QWidget* TOptionsForm::BuildExclusionSheet() {
  QWidget* Sheet = NamedSheet("TabSheet5");
  ExclusionList = SheetList(Sheet, "ExclusionList");
  // Only the edit key opens a row by hand; Take opens one directly, without a trigger.
  ExclusionList->setEditTriggers(QAbstractItemView::EditKeyPressed);
  ExcludeFolderBTN = new QPushButton(QStringLiteral("Добавить папку..."));
  ExcludeFolderBTN->setObjectName(QStringLiteral("ExcludeFolderBTN"));
  ExcludeFolderBTN->setAutoDefault(false);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  Row->addWidget(ExcludeFolderBTN);
  // The cast holds because SheetList gave the sheet a QVBoxLayout; the plain QLayout that layout()
  // returns has no addLayout.
  static_cast<QVBoxLayout*>(Sheet->layout())->addLayout(Row);
  return Sheet;
}

// The sets of signatures: the one in use and the previous one, and the buttons that change them.
QWidget* TOptionsForm::BuildSignatureSheet() {
  QWidget* Sheet = NamedSheet("TabSheet6");
  auto* Layout = new QVBoxLayout(Sheet);
  Layout->setContentsMargins(8, 8, 8, 8);
  SignatureSetLabel = new QLabel;
  SignatureSetLabel->setObjectName(QStringLiteral("SignatureSetLabel"));
  SignatureSetLabel->setWordWrap(true);
  Layout->addWidget(SignatureSetLabel);
  // Each button gets a row of its own with a stretch behind it, so it keeps its natural width and
  // stays at the left.
  const auto Button = [&](const char* Name, const char* Caption) {
    auto* Made = new QPushButton(QString::fromUtf8(Caption));
    Made->setObjectName(QString::fromLatin1(Name));
    Made->setAutoDefault(false);
    auto* Row = new QHBoxLayout;
    Row->addWidget(Made);
    Row->addStretch(1);
    Layout->addLayout(Row);
    return Made;
  };
  UpdateSignaturesBTN = Button("UpdateSignaturesBTN", UpdateSignaturesCaption);
  RollBackSignaturesBTN = Button("RollBackSignaturesBTN", RollBackSignaturesCaption);
  // Keeps the label and buttons at the top of the sheet.
  Layout->addStretch(1);
  return Sheet;
}

QWidget* TOptionsForm::BuildMainSheet() {
  QWidget* Sheet = NamedSheet("TabSheet2");
  auto* Layout = new QVBoxLayout(Sheet);
  // Narrow side margins: the longest check box needs nearly the whole width of the page.
  Layout->setContentsMargins(6, 6, 4, 6);
  Layout->setSpacing(4);

  Layout->addWidget(SectionCaption(QStringLiteral("Отчет   ")));
  DisplayScnFiles = new QCheckBox(QStringLiteral("Отображать проверяемые файлы в отчете"));
  DisplayScnFiles->setObjectName(QStringLiteral("DisplayScnFiles"));
  Layout->addWidget(DisplayScnFiles);
  AutoSaveReport = new QCheckBox(QStringLiteral("Автоматическое сохранениие отчета"));
  AutoSaveReport->setObjectName(QStringLiteral("AutoSaveReport"));
  Layout->addWidget(AutoSaveReport);

  auto* PathRow = new QHBoxLayout;
  // Indents the path so that it reads as belonging to the check box above it.
  PathRow->setContentsMargins(18, 0, 0, 0);
  // This text shows only until ShowValues compares it with the value and replaces it where they
  // differ.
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
  Layout->addStretch(1);
  return Sheet;
}

TOptionsForm::~TOptionsForm() = default;

// --- the values -----------------------------------------------------------------------------

void TOptionsForm::Attach(TOptions& Core) {
  // The model is moved to the new values before the form's own are freed, so its pointer stays
  // valid throughout. Core is kept by pointer and must outlive its use here; what was set in the
  // form's own values is not carried over.
  Model.Values = &Core;
  OwnValues.reset();
  ShowValues();
}

// In the order of TOptionSwitch.
QCheckBox* TOptionsForm::SwitchBox(TOptionSwitch Which) const {
  // Indexed by the enumeration's number: a new switch needs its box at the same position, or the
  // index would run past the array.
  QCheckBox* const Boxes[] = {DisplayScnFiles, AutoSaveReport, RegisterSysMenu, ScanArchives};
  return Boxes[static_cast<int>(Which)];
}

// In the order of TOptionsList.
QListWidget* TOptionsForm::ListOf(TOptionsList List) const {
  // The first entry is null and stands for no list. SelectedRow and ShowSmallButtons accept that,
  // while ShowRows needs a real list.
  QListWidget* const Lists[] = {nullptr, ExtList, PathList, APIList, ExclusionList};
  return Lists[static_cast<int>(List)];
}

void TOptionsForm::ConnectValues() {
  // Which is captured by value, as each box's handler has to keep its own switch after the loop
  // ends.
  for (const TOptionSwitch Which : OptionSwitches)
    connect(SwitchBox(Which), &QCheckBox::toggled, this, [this, Which](bool On) {
      if (!Showing) Model.SetSwitch(Which, On);
    });
  // Fires with each change of the text, so the value follows the typing and also a path set by
  // EditSaveReportBTNClick.
  connect(ReportSavePath, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (!Showing) Model.SetReportSavePath(Text.toStdString());
  });
}

void TOptionsForm::ShowValues() {
  // The former state is put back at the end instead of a plain false, so a call made while Showing
  // is already up does not lower it too early.
  const bool WasShowing = std::exchange(Showing, true);
  for (const TOptionSwitch Which : OptionSwitches) SwitchBox(Which)->setChecked(Model.Switch(Which));
  // setText moves the cursor to the end and drops the selection, so an equal text is left alone.
  if (ReportSavePath->text().toStdString() != Options().ReportSavePath)
    ReportSavePath->setText(QString::fromStdString(Options().ReportSavePath));
  Showing = WasShowing;
  for (const TOptionsList List :
       {TOptionsList::Ext, TOptionsList::Paths, TOptionsList::Modules, TOptionsList::Exclusions})
    ShowRows(List);
}

void TOptionsForm::ShowRows(TOptionsList List) {
  QListWidget* Shown = ListOf(List);
  const bool WasShowing = std::exchange(Showing, true);
  // Read before clear(), which resets the current row.
  const int Selected = Shown->currentRow();
  Shown->clear();
  for (const TOptionsRow& Row : Model.Rows(List)) {
    // Giving the list to the constructor appends the item at once. The icon and flags set after
    // that each emit itemChanged, which is why Showing is up.
    auto* Item = new QListWidgetItem(QString::fromStdString(Row.Text), Shown);
    if (List == TOptionsList::Ext) Item->setIcon(ResultImage(Row.Image));
    if (List == TOptionsList::Paths) Item->setIcon(AreaImage(Row.Image));
    // List items are not editable by default, and without this flag neither a trigger nor editItem
    // would open an editor.
    if (List == TOptionsList::Ext || List == TOptionsList::Exclusions)
      Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  }
  // Only exclusions get their row back, as their list is rebuilt after each edit. With row 2
  // selected and two rows left, 2 is not below the count and nothing is selected.
  if (List == TOptionsList::Exclusions && Selected >= 0 && Selected < Shown->count())
    Shown->setCurrentRow(Selected);
  Showing = WasShowing;
  // The selection may be gone after the rebuild, and only the exclusion list has its selection
  // signal connected, so the buttons are set here directly.
  ShowSmallButtons();
}

// Queued for exclusions: a refusal's box must not open while the view is still committing its
// editor.
void TOptionsForm::RowEdited(QListWidgetItem* Item) {
  // Changes made by ShowRows and Take end here.
  if (Showing) return;
  QListWidget* Shown = Item->listWidget();
  const TOptionsList List = Shown == ExtList ? TOptionsList::Ext : TOptionsList::Exclusions;
  // Row and text are taken out now because Item may no longer exist when the queued call runs:
  // ShowRows deletes the items. The view commits an edit before it closes the editor, so this call
  // is queued ahead of the rebuild that closeEditor queues.
  const auto Row = static_cast<std::size_t>(Shown->row(Item));
  const std::string Text = Item->text().toStdString();
  // An extension goes to the model at once: no box is opened for it, so there is nothing to put
  // off.
  if (List == TOptionsList::Ext) {
    Model.RowEdited(List, Row, Text);
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, List, Row, Text] { ShowRefusal(Model.RowEdited(List, Row, Text)); },
      Qt::QueuedConnection);
}

// An empty Refusal means the model took the entry, and nothing is shown.
void TOptionsForm::ShowRefusal(const std::optional<std::string>& Refusal) {
  if (Refusal) Dialogs::ShowError(this, QString::fromStdString(*Refusal));
}

// --- handlers -----------------------------------------------------------------------------

void TOptionsForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TOptionsForm::FormShow() {
  // Runs each time the dialog is shown, so values changed while it was hidden appear.
  ShowValues();
  Model.FormShow();
  OptionsPages->setCurrentIndex(static_cast<int>(Model.Tab()));
  // Called directly because setCurrentIndex emits currentChanged only when the index really
  // changes; reopening on the same tab would otherwise leave buttons and signature sets as they
  // were.
  TabShow();
}

void TOptionsForm::TabShow() {
  ShowSmallButtons();
  // The sets are asked for only while their tab is shown, and again each time it is opened.
  if (Model.Tab() == TOptionsTab::Signatures) ShowSignatureSets();
}

void TOptionsForm::ShowSmallButtons() {
  const QListWidget* List = ListOf(Model.ShownList());
  // A tab without a list counts as having no selection; the model still decides about each button.
  const TListButtons Buttons = Model.SmallButtons(List && !List->selectedItems().isEmpty());
  AddBTN->setEnabled(Buttons.Add);
  DelBTN->setEnabled(Buttons.Delete);
  EditBTN->setEnabled(Buttons.Edit);
}

void TOptionsForm::ShowSignatureSets() {
  const TSignatureSetView Sets = Model.SignatureSetView();
  SignatureSetLabel->setText(QString::fromStdString(Sets.Text));
  UpdateSignaturesBTN->setEnabled(Sets.CanUpdate);
  RollBackSignaturesBTN->setEnabled(Sets.CanRollBack);
}

void TOptionsForm::Take(const TListStep& Step) {
  // The rows are rebuilt after this call returns, so they include what it changed by then. With no
  // function set the step is skipped.
  if (Step.AddScanArea && ShowAddScanArea) ShowAddScanArea();
  if (Step.ShowRows) ShowRows(Step.List);
  QListWidget* List = ListOf(Step.List);
  if (Step.AppendRow) {
    // The blank row exists only in the widget. Setting its flags emits itemChanged, and without
    // Showing that would pass as an edit with empty text.
    const bool WasShowing = std::exchange(Showing, true);
    auto* Row = new QListWidgetItem(QString(), List);
    Row->setFlags(Row->flags() | Qt::ItemIsEditable);
    Showing = WasShowing;
  }
  if (!Step.EditRow) return;
  // The index counts the row just appended: with three rows before, the new one is 3. It must name
  // an existing row, as item() returns null for others.
  QListWidgetItem* Row = List->item(static_cast<int>(*Step.EditRow));
  List->setCurrentItem(Row);
  // Works without an edit trigger, but the row needs its editable flag.
  List->editItem(Row);
}

void TOptionsForm::AddBTNClick() { Take(Model.AddClick()); }

// With nothing selected the model is given -1.
void TOptionsForm::DelBTNClick() { Take(Model.DelClick(SelectedRow(ListOf(Model.ShownList())))); }

void TOptionsForm::EditBTNClick() {
  Take(Model.EditClick(SelectedRow(ListOf(Model.ShownList()))));
}

void TOptionsForm::EditSaveReportBTNClick() {
  const QString Chosen = Dialogs::AskSaveFileName(this, ReportSaveDialog);
  // An empty answer leaves the path as it was. Otherwise setText emits textChanged, and this is
  // how the choice reaches the model.
  if (!Chosen.isEmpty()) ReportSavePath->setText(Chosen);
}

// Clicking the button takes the focus from an open row editor, which commits its text, but
// RowEdited has only queued the call to the model. Delivering the queued calls first lets the new
// exclusion be part of what is applied.
void TOptionsForm::ApplyBTNClick() {
  // An exclusion typed up to this click reaches the values first (RowEdited).
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  // A failure is shown and the dialog stays open, so the user can correct the values or leave.
  if (const auto Failure = Model.ApplyBTNClick()) {
    Dialogs::ShowError(this, QString::fromStdString(*Failure));
    return;
  }
  accept();
}

void TOptionsForm::CanselBTNClick() { reject(); }

void TOptionsForm::ExcludeFolderBTNClick() {
  const QString Folder = Dialogs::AskFolder(this, QStringLiteral("Исключаемая папка"));
  ShowRefusal(Model.FolderExcluded(Folder.toStdString()));
  // The list is rebuilt whether the folder was taken or refused, so it matches the model either
  // way.
  ShowRows(TOptionsList::Exclusions);
}

void TOptionsForm::APIListDblClick() {
  const TModuleInfo* Module = Model.ModuleAt(SelectedRow(APIList));
  // No module belongs to the row, for example when nothing is selected, so no dialog opens.
  if (!Module) return;
  // Made once with this form as its parent and then used again; the four fields below are
  // overwritten on every opening, so nothing stays from the module shown before.
  if (!PluginInfoForm) PluginInfoForm = new TPluginAPIForm(this);
  PluginInfoForm->NameEdit->setText(QString::fromStdString(Module->Caption()));
  PluginInfoForm->AutorEdit->setText(QString::fromStdString(Module->Autor));
  PluginInfoForm->OtherMemo->setPlainText(QString::fromStdString(Module->Info));
  PluginInfoForm->PathEdit->setText(QString::fromStdString(Module->Path));
  PluginInfoForm->exec();
}

}  // namespace fq::app
