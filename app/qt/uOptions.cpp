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
#include "fqFile.h"
#include "uDialogHeader.h"
#include "uDialogs.h"
#include "uImages.h"
#include "uPluginInfo.h"

namespace fq::app {

namespace {

constexpr int FormWidth = 369;
constexpr int FormHeight = 313;

// The roles of an APIList row that hold what the caption does not show.
constexpr int AutorRole = Qt::UserRole;
constexpr int InfoRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;
// The image index of a PathList row.
constexpr int ImageRole = Qt::UserRole;

// --- widgets ------------------------------------------------------------------------------

// The glyphs of the three small list buttons: '+' add, '-' delete, 'e' edit.
QIcon GlyphIcon(char Kind) {
  QPixmap Picture(16, 16);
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
  Button->setAutoDefault(false);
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
  Layout->addWidget(Rule, 1);
  return Row;
}

// Narrower tab padding keeps the four captions on the dialog's fixed width.
class TCompactTabStyle : public QProxyStyle {
 public:
  explicit TCompactTabStyle(QObject* Owner) : QProxyStyle(QApplication::style()->name()) {
    setParent(Owner);
  }
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option,
                  const QWidget* Widget) const override {
    if (Metric == PM_TabBarTabHSpace) return 8;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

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

}  // namespace

TOptionsForm::TOptionsForm(QWidget* Parent)
    : QDialog(Parent), OwnValues(std::make_unique<TOptions>()), Values(OwnValues.get()) {
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Настройка"));
  setFixedSize(FormWidth, FormHeight);
  UseDialogFont(this);
  AddDialogHeader(this, FormWidth, QStringLiteral("Настройка"),
                  QStringLiteral("Настройка конфигурации FerroQuill Antivirus."));

  OptionsPages = new QTabWidget(this);
  OptionsPages->setObjectName(QStringLiteral("OptionsPages"));
  OptionsPages->tabBar()->setStyle(new TCompactTabStyle(OptionsPages));
  OptionsPages->setGeometry(2, DialogHeaderHeight + 4, FormWidth - 4,
                            FormHeight - DialogHeaderHeight - 44);

  TabSheet2 = BuildMainSheet();
  OptionsPages->addTab(TabSheet2, QStringLiteral("Главное"));

  TabSheet1 = NamedSheet("TabSheet1");
  ExtList = SheetList(TabSheet1, "ExtList");
  ExtList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  ScanArchives = new QCheckBox(QStringLiteral("Проверять архивы, сжатые файлы и почту"));
  ScanArchives->setObjectName(QStringLiteral("ScanArchives"));
  TabSheet1->layout()->addWidget(ScanArchives);
  OptionsPages->addTab(TabSheet1, QStringLiteral("Фильтр сканирования"));

  TabSheet3 = NamedSheet("TabSheet3");
  PathList = SheetList(TabSheet3, "PathList");
  OptionsPages->addTab(TabSheet3, QStringLiteral("Пути сканирования"));

  TabSheet4 = NamedSheet("TabSheet4");
  APIList = SheetList(TabSheet4, "APIList");
  OptionsPages->addTab(TabSheet4, QStringLiteral("Модули"));

  TabSheet5 = BuildExclusionSheet();
  OptionsPages->addTab(TabSheet5, QStringLiteral("Исключения"));

  TabSheet6 = BuildSignatureSheet();
  OptionsPages->addTab(TabSheet6, QString::fromUtf8(SignatureSetsTabCaption));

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

  ShowValues();
  ConnectValues();
  TabSheet2Show();

  connect(OptionsPages, &QTabWidget::currentChanged, this, [this] {
    const QWidget* Shown = OptionsPages->currentWidget();
    if (Shown == TabSheet1) TabSheet1Show();
    if (Shown == TabSheet2) TabSheet2Show();
    if (Shown == TabSheet3) TabSheet3Show();
    if (Shown == TabSheet4) TabSheet4Show();
    if (Shown == TabSheet5) TabSheet5Show();
    if (Shown == TabSheet6) TabSheet6Show();
  });
  connect(AddBTN, &QPushButton::clicked, this, &TOptionsForm::AddBTNClick);
  connect(DelBTN, &QPushButton::clicked, this, &TOptionsForm::DelBTNClick);
  connect(EditBTN, &QPushButton::clicked, this, &TOptionsForm::EditBTNClick);
  connect(EditSaveReportBTN, &QToolButton::clicked, this, &TOptionsForm::EditSaveReportBTNClick);
  connect(ApplyBTN, &QPushButton::clicked, this, &TOptionsForm::ApplyBTNClick);
  connect(CanselBTN, &QPushButton::clicked, this, &TOptionsForm::CanselBTNClick);
  connect(APIList, &QListWidget::itemDoubleClicked, this, &TOptionsForm::APIListDblClick);
  connect(ExcludeFolderBTN, &QPushButton::clicked, this, &TOptionsForm::ExcludeFolderBTNClick);
  connect(UpdateSignaturesBTN, &QPushButton::clicked, this,
          &TOptionsForm::UpdateSignaturesBTNClick);
  connect(RollBackSignaturesBTN, &QPushButton::clicked, this,
          &TOptionsForm::RollBackSignaturesBTNClick);
  connect(ExclusionList, &QListWidget::itemSelectionChanged, this, [this] {
    if (OptionsPages->currentWidget() == TabSheet5) TabSheet5Show();
  });
  connect(ExclusionList, &QListWidget::itemChanged, this, &TOptionsForm::TakeExclusionRow);
  // Once an edit ends, committed or not, the rows show the core's entries again (an empty or
  // refused row goes); queued, since the view is still closing its editor.
  connect(ExclusionList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    QMetaObject::invokeMethod(
        this, [this] { ShowExclusions(); }, Qt::QueuedConnection);
  });
}

// The exclusion rows, and under them the button that adds a folder.
QWidget* TOptionsForm::BuildExclusionSheet() {
  QWidget* Sheet = NamedSheet("TabSheet5");
  ExclusionList = SheetList(Sheet, "ExclusionList");
  ExclusionList->setEditTriggers(QAbstractItemView::EditKeyPressed);
  ExcludeFolderBTN = new QPushButton(QStringLiteral("Добавить папку..."));
  ExcludeFolderBTN->setObjectName(QStringLiteral("ExcludeFolderBTN"));
  ExcludeFolderBTN->setAutoDefault(false);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  Row->addWidget(ExcludeFolderBTN);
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
  Layout->addStretch(1);
  return Sheet;
}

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
  Layout->addStretch(1);
  return Sheet;
}

// The lists outlive this part of the form: their rows must not reach values that are gone.
TOptionsForm::~TOptionsForm() {
  ExtList->model()->disconnect(this);
  PathList->model()->disconnect(this);
}

// --- the values -----------------------------------------------------------------------------

void TOptionsForm::Attach(TOptions& Core) {
  Values = &Core;
  OwnValues.reset();
  ShowValues();
}

void TOptionsForm::ConnectValues() {
  connect(DisplayScnFiles, &QCheckBox::toggled, this, [this](bool On) {
    if (!Showing) Values->DisplayScnFiles = On;
  });
  connect(AutoSaveReport, &QCheckBox::toggled, this, [this](bool On) {
    if (!Showing) Values->AutoSaveReport = On;
  });
  connect(RegisterSysMenu, &QCheckBox::toggled, this, [this](bool On) {
    if (!Showing) Values->RegisterSysMenu = On;
  });
  connect(ScanArchives, &QCheckBox::toggled, this, [this](bool On) {
    if (!Showing) Values->Containers.Enabled = On;
  });
  connect(ReportSavePath, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (!Showing) Values->ReportSavePath = Text.toStdString();
  });
  for (QListWidget* List : {ExtList, PathList}) {
    const auto Take = [this, List] {
      if (Showing) return;
      if (List == ExtList)
        TakeExtList();
      else
        TakePathList();
    };
    const QAbstractItemModel* Model = List->model();
    connect(Model, &QAbstractItemModel::rowsInserted, this, Take);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, Take);
    connect(Model, &QAbstractItemModel::rowsMoved, this, Take);
    connect(Model, &QAbstractItemModel::dataChanged, this, Take);
    connect(Model, &QAbstractItemModel::modelReset, this, Take);
  }
}

void TOptionsForm::TakeExtList() {
  Values->Ext.clear();
  for (int I = 0; I < ExtList->count(); ++I)
    Values->Ext.push_back(ExtList->item(I)->text().toStdString());
}

// A row added without an image (a caller's own addItem) gets it as TOptions would.
void TOptionsForm::TakePathList() {
  Values->Paths.clear();
  for (int I = 0; I < PathList->count(); ++I) {
    const QListWidgetItem* Item = PathList->item(I);
    const QVariant Image = Item->data(ImageRole);
    const std::string Caption = Item->text().toStdString();
    Values->Paths.push_back({Caption, Image.isValid()                      ? Image.toInt()
                                      : platform::DirectoryExists(Caption) ? imgUserFolder
                                                                           : imgUserFolderMissing});
  }
}

void TOptionsForm::ShowValues() {
  Showing = true;
  DisplayScnFiles->setChecked(Values->DisplayScnFiles);
  AutoSaveReport->setChecked(Values->AutoSaveReport);
  RegisterSysMenu->setChecked(Values->RegisterSysMenu);
  ScanArchives->setChecked(Values->Containers.Enabled);
  if (ReportSavePath->text().toStdString() != Values->ReportSavePath)
    ReportSavePath->setText(QString::fromStdString(Values->ReportSavePath));
  ExtList->clear();
  for (const std::string& Ext : Values->Ext) AddExtRow(QString::fromStdString(Ext));
  PathList->clear();
  for (const TPathEntry& Entry : Values->Paths) {
    auto* Item = new QListWidgetItem(AreaImage(Entry.Image), QString::fromStdString(Entry.Caption),
                                     PathList);
    Item->setData(ImageRole, Entry.Image);
  }
  ShowExclusions();
  APIList->clear();
  for (const TModuleInfo& Module : Values->Modules) {
    auto* Item = new QListWidgetItem(QString::fromStdString(Module.Caption()), APIList);
    Item->setData(AutorRole, QString::fromStdString(Module.Autor));
    Item->setData(InfoRole, QString::fromStdString(Module.Info));
    Item->setData(PathRole, QString::fromStdString(Module.Path));
  }
  Showing = false;
}

void TOptionsForm::ShowExclusions() {
  const bool WasShowing = std::exchange(Showing, true);
  const int Selected = ExclusionList->currentRow();
  ExclusionList->clear();
  for (const std::string& Entry : Values->Exclusions) {
    auto* Item = new QListWidgetItem(QString::fromStdString(Entry), ExclusionList);
    Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  }
  if (Selected >= 0 && Selected < ExclusionList->count()) ExclusionList->setCurrentRow(Selected);
  Showing = WasShowing;
  if (OptionsPages->currentWidget() == TabSheet5) TabSheet5Show();
}

// Queued: a refusal's box must not open while the view is still committing its editor.
void TOptionsForm::TakeExclusionRow(QListWidgetItem* Item) {
  if (Showing) return;
  const auto Row = static_cast<std::size_t>(ExclusionList->row(Item));
  QMetaObject::invokeMethod(
      this, [this, Row, Entry = Item->text()] { SetExclusion(Row, Entry); }, Qt::QueuedConnection);
}

void TOptionsForm::SetExclusion(std::size_t Row, const QString& Entry) {
  if (const auto Refusal = Values->SetExclusion(Row, Entry.toStdString()))
    Dialogs::ShowError(this, QString::fromStdString(*Refusal));
}

void TOptionsForm::SaveOptions(const std::string& FileName) { Values->SaveOptions(FileName); }

void TOptionsForm::LoadOptions(const std::string& FileName) {
  Values->LoadOptions(FileName);
  ShowValues();
}

QStringList TOptionsForm::ExtCaptions() const {
  QStringList Captions;
  for (const std::string& Ext : Values->Ext) Captions << QString::fromStdString(Ext);
  return Captions;
}

QStringList TOptionsForm::UserFolders() const {
  QStringList Captions;
  for (const TPathEntry& Entry : Values->Paths) Captions << QString::fromStdString(Entry.Caption);
  return Captions;
}

bool TOptionsForm::AddPathEntry(const QString& Caption) {
  if (!Values->AddPathEntry(Caption.toStdString())) return false;
  ShowValues();
  return true;
}

int TOptionsForm::PathImage(int Index) const {
  return Index >= 0 && Index < static_cast<int>(Values->Paths.size())
             ? Values->Paths[static_cast<std::size_t>(Index)].Image
             : -1;
}

void TOptionsForm::AddExtRow(const QString& Text) {
  auto* Item = new QListWidgetItem(ResultImage(imgExtEntry), Text, ExtList);
  Item->setFlags(Item->flags() | Qt::ItemIsEditable);
}

// --- modules ----------------------------------------------------------------------------------

void TOptionsForm::FillModuleList() {
  Values->FillModuleList();
  ShowValues();
}

void TOptionsForm::FillModuleList(const std::vector<TModuleInfo>& Modules) {
  Values->Modules = Modules;
  ShowValues();
}

// --- handlers -----------------------------------------------------------------------------

void TOptionsForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TOptionsForm::FormShow() {
  ShowValues();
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
  AddBTN->setEnabled(true);
  DelBTN->setEnabled(true);
  EditBTN->setEnabled(false);
}

void TOptionsForm::TabSheet4Show() { TabSheet2Show(); }

void TOptionsForm::TabSheet5Show() {
  const TListButtons Buttons = ExclusionButtons(!ExclusionList->selectedItems().isEmpty());
  AddBTN->setEnabled(Buttons.Add);
  DelBTN->setEnabled(Buttons.Delete);
  EditBTN->setEnabled(Buttons.Edit);
}

void TOptionsForm::TabSheet6Show() {
  TabSheet2Show();
  ShowSignatureSets();
}

void TOptionsForm::ShowSignatureSets() {
  const TSignatureSetView Sets = SignatureSets ? SignatureSets() : TSignatureSetView{};
  SignatureSetLabel->setText(QString::fromStdString(Sets.Text));
  UpdateSignaturesBTN->setEnabled(Sets.CanUpdate);
  RollBackSignaturesBTN->setEnabled(Sets.CanRollBack);
}

void TOptionsForm::UpdateSignaturesBTNClick() {
  if (UpdateSignatures) UpdateSignatures();
  ShowSignatureSets();
}

void TOptionsForm::RollBackSignaturesBTNClick() {
  if (RollBackSignatures) RollBackSignatures();
  ShowSignatureSets();
}

void TOptionsForm::AddBTNClick() {
  if (OptionsPages->currentWidget() == TabSheet1) {
    AddExtRow(QString());
    QListWidgetItem* Row = ExtList->item(ExtList->count() - 1);
    ExtList->setCurrentItem(Row);
    ExtList->editItem(Row);
  } else if (OptionsPages->currentWidget() == TabSheet3 && ShowAddScanArea) {
    ShowAddScanArea();
  } else if (OptionsPages->currentWidget() == TabSheet5) {
    // A row of its own until the typed entry reaches the core.
    const bool WasShowing = std::exchange(Showing, true);
    auto* Row = new QListWidgetItem(QString(), ExclusionList);
    Row->setFlags(Row->flags() | Qt::ItemIsEditable);
    Showing = WasShowing;
    ExclusionList->setCurrentItem(Row);
    ExclusionList->editItem(Row);
  }
}

void TOptionsForm::DelBTNClick() {
  if (OptionsPages->currentWidget() == TabSheet5) {
    if (ExclusionList->selectedItems().isEmpty()) return;
    Values->RemoveExclusion(static_cast<std::size_t>(ExclusionList->currentRow()));
    ShowExclusions();
    return;
  }
  QListWidget* List = OptionsPages->currentWidget() == TabSheet1   ? ExtList
                      : OptionsPages->currentWidget() == TabSheet3 ? PathList
                                                                   : nullptr;
  if (!List || List->selectedItems().isEmpty()) return;
  delete List->selectedItems().first();
}

void TOptionsForm::EditBTNClick() {
  if (OptionsPages->currentWidget() == TabSheet5 && !ExclusionList->selectedItems().isEmpty()) {
    ExclusionList->editItem(ExclusionList->selectedItems().first());
    return;
  }
  if (OptionsPages->currentWidget() != TabSheet1 || ExtList->selectedItems().isEmpty()) return;
  ExtList->editItem(ExtList->selectedItems().first());
}

void TOptionsForm::EditSaveReportBTNClick() {
  const QString Chosen = Dialogs::AskSaveFileName(this, QStringLiteral("FQA Report"),
                                                  QStringLiteral("FerroQuill AV отчет (*.log)"),
                                                  QStringLiteral("log"));
  if (!Chosen.isEmpty()) ReportSavePath->setText(Chosen);
}

void TOptionsForm::ApplyBTNClick() {
  // An exclusion typed up to this click reaches the values first (TakeExclusionRow).
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  try {
    Values->SaveOptions(OptionsFileName);
  } catch (const std::exception& Error) {
    Dialogs::ShowError(this, QString::fromStdString(Error.what()));
    return;
  }
  if (RebuildScanAreas) RebuildScanAreas();
  Values->ApplyShellRegistration();
  accept();
}

void TOptionsForm::CanselBTNClick() { reject(); }

void TOptionsForm::ExcludeFolderBTNClick() {
  const QString Folder = Dialogs::AskFolder(this, QStringLiteral("Исключаемая папка"));
  if (Folder.isEmpty()) return;
  SetExclusion(Values->Exclusions.size(), Folder);
  ShowExclusions();
}

void TOptionsForm::APIListDblClick() {
  if (APIList->selectedItems().isEmpty()) return;
  const QListWidgetItem* Row = APIList->selectedItems().first();
  if (!PluginInfoForm) PluginInfoForm = new TPluginAPIForm(this);
  PluginInfoForm->NameEdit->setText(Row->text());
  PluginInfoForm->AutorEdit->setText(Row->data(AutorRole).toString());
  PluginInfoForm->OtherMemo->setPlainText(Row->data(InfoRole).toString());
  PluginInfoForm->PathEdit->setText(Row->data(PathRole).toString());
  PluginInfoForm->exec();
}

}  // namespace fq::app
