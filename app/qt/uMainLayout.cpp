// The main window's look: the header band, the pages, the navigation pane, the bottom bar and
// the popup menus, each control bound to its handler.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Menus.h"
#include "NavPane.h"
#include "Navigation.h"
#include "ReportView.h"
#include "avReport.h"
#include "uImages.h"
#include "uMain.h"

namespace fq::app {
namespace {

// The header band: a dark gradient with the product name, the version and the logo.
class THeaderBand : public QWidget {
 public:
  // The band keeps no state; paintEvent works out everything from the current size.
  explicit THeaderBand(QWidget* Parent) : QWidget(Parent) {}

 protected:
  // Shades from the top left corner to the bottom right one, then hatches the band with thin
  // diagonals in white at alpha 28 of 255, about 11 percent, so that the gradient shows through.
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    QLinearGradient Shade(0, 0, width(), height());
    Shade.setColorAt(0, QColor(18, 40, 72));
    Shade.setColorAt(0.6, QColor(30, 78, 112));
    Shade.setColorAt(1, QColor(22, 104, 96));
    Painter.fillRect(rect(), Shade);
    Painter.setPen(QColor(255, 255, 255, 28));
    // Each line climbs from the bottom edge to the top one, moving right by the band's height. The
    // start lies at minus that height because lines that begin left of the band still cross it: at
    // height 47 the first runs from (-47, 47) to (0, 0). Starting at 0 would leave the upper left
    // triangle without hatching.
    for (int X = -height(); X < width(); X += 9) Painter.drawLine(X, height(), X + height(), 0);
  }
};

// For places with fixed coordinates: no layout moves the label later. The text format stays
// automatic, so text with tags, such as the title's spans, is drawn as rich text. Parent owns the
// label.
QLabel* MakeLabel(const QString& Text, QWidget* Parent, const QString& Style, QRect Geometry) {
  auto* Label = new QLabel(Text, Parent);
  Label->setStyleSheet(Style);
  Label->setGeometry(Geometry);
  return Label;
}

// The line is the frame's background colour, so its thickness is the height of Geometry. Callers
// lay a dark and a light rule of one pixel each side by side for an engraved edge.
QFrame* MakeRule(QWidget* Parent, QRect Geometry, const QString& Color) {
  auto* Rule = new QFrame(Parent);
  Rule->setGeometry(Geometry);
  Rule->setStyleSheet("background: " + Color + ";");
  return Rule;
}

QListWidget* MakeList(const QString& Name, QWidget* Parent) {
  auto* List = new QListWidget(Parent);
  List->setObjectName(Name);
  // Lets the view measure one row and use that size for the others, which holds while the rows
  // have equal height.
  List->setUniformItemSizes(true);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes the list emit customContextMenuRequested, the signal BuildMenus answers; under the
  // default policy it would not come.
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  List->setIconSize(QSize(16, 16));
  List->setStyleSheet("QListWidget { background: white; }");
  return List;
}

// Appends the page, so its index in Pages follows the order of the calls: BuildWindow and
// BuildQuarantinePage give scan areas 0, scanning 1, report 2 and quarantine 3. The first page
// added becomes the current one.
QWidget* MakePage(const QString& Name, QStackedWidget* Pages) {
  auto* Page = new QWidget(Pages);
  Page->setObjectName(Name);
  Pages->addWidget(Page);
  return Page;
}

}  // namespace

// Must run before BuildMenus, which connects to the lists made here. Within it MainPages comes
// before the pages, since MakePage adds to it.
void TMainForm::BuildWindow() {
  setWindowTitle("FerroQuill Antivirus");
  QFont Font = font();
  // Pixels instead of points: the controls around the text have fixed pixel sizes, and a point
  // size would change with the screen's font scaling.
  Font.setPixelSize(11);
  setFont(Font);
  // The bands below add up to this size. Downwards: header 47, two rules of 1, pages 426 and
  // bottom bar 39 make 514. Across: pages 504 and navigation pane 205 make 709. A change to one of
  // them has to be taken from another.
  setFixedSize(709, 514);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  auto* Client = new QWidget(this);
  Client->setObjectName("Client");
  setCentralWidget(Client);

  // The Build functions for the header, the pane and the bar return widgets without a parent;
  // setParent hands them to Client, which from then on owns them.
  BuildHeader()->setParent(Client);
  MakeRule(Client, QRect(0, 47, 709, 1), "#0b1a2e");
  MakeRule(Client, QRect(0, 48, 709, 1), "#8fa6bf");

  MainPages = new QStackedWidget(Client);
  MainPages->setObjectName("MainPages");
  MainPages->setGeometry(0, 49, 504, 426);

  ScanPathesTab = MakePage("ScanPathesTab", MainPages);
  PathList = MakeList("PathList", ScanPathesTab);
  auto* PathsLayout = new QVBoxLayout(ScanPathesTab);
  PathsLayout->setContentsMargins(4, 4, 4, 4);
  PathsLayout->addWidget(PathList);

  ScanningTab = MakePage("ScanningTab", MainPages);
  ScanList = MakeList("ScanList", ScanningTab);
  // Widens the single selection set by MakeList, so that several rows can be marked at once.
  ScanList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ScanFile = new QLabel(">> Scanning in progress...", ScanningTab);
  ScanFile->setObjectName("ScanFile");
  // Without this the label would guess the format, and a file name that looks like markup would be
  // drawn as such.
  ScanFile->setTextFormat(Qt::PlainText);
  ScanFile->setMinimumWidth(1);  // a long file name must not widen the page
  ScanFile->setWordWrap(true);   // a notice longer than the line (closing) takes the lines it needs
  ScanProgress = new QLabel(ScanningTab);
  ScanProgress->setObjectName("ScanProgress");
  ScanProgress->setTextFormat(Qt::PlainText);
  auto* ScanningLayout = new QVBoxLayout(ScanningTab);
  ScanningLayout->setContentsMargins(4, 4, 4, 4);
  ScanningLayout->setSpacing(4);
  // The stretch of 1 gives spare height to the list; the two labels below take just the height
  // they need.
  ScanningLayout->addWidget(ScanList, 1);
  ScanningLayout->addSpacing(4);
  ScanningLayout->addWidget(ScanFile);
  ScanningLayout->addWidget(ScanProgress);

  ReportTab = MakePage("ReportTab", MainPages);
  ReportMemo = new TReportView(ReportTab);
  ReportMemo->setObjectName("ReportMemo");
  auto* ReportLayout = new QVBoxLayout(ReportTab);
  ReportLayout->setContentsMargins(4, 4, 4, 4);
  ReportLayout->addWidget(ReportMemo);

  BuildQuarantinePage();
  BuildNavPane()->setParent(Client);
  BuildBottomBar()->setParent(Client);

  // A double click on an area does the same as the scan button, whichever row was hit: the item is
  // not passed on.
  connect(PathList, &QListWidget::itemDoubleClicked, this, [this] { ScanBTNClick(); });
  PathList->installEventFilter(this);  // Enter on a scan area starts the scan
  connect(ScanList, &QListWidget::itemDoubleClicked, this, [this] { ScanListDblClick(); });
}

QWidget* TMainForm::BuildHeader() {
  auto* Header = new THeaderBand(nullptr);
  Header->setObjectName("HeaderBand");
  Header->setGeometry(0, 0, 709, 47);
  auto* Title = MakeLabel(
      "<span style='color:white'>F</span><span style='color:#32cd32'>Q</span>"
      "<span style='color:white'> Antivirus</span>",
      Header, "font: bold 21px 'Arial';", QRect(10, 1, 160, 28));
  Title->setObjectName("TitleLabel");
  VersionLabel =
      MakeLabel("v0.0.0.0", Header, "color: white; font-size: 10px;", QRect(172, 10, 60, 14));
  VersionLabel->setObjectName("VersionLabel");
  MakeLabel("© 2008-2027 FerroQuill Software", Header, "color: white; font-size: 10px;",
            QRect(12, 29, 300, 14))
      ->setObjectName("MakerLabel");
  auto* Logo = new QLabel(Header);
  Logo->setObjectName("LogoImage");
  Logo->setPixmap(LogoPixmap(38));
  Logo->setAlignment(Qt::AlignCenter);
  // Ends flush with the right edge: 666 plus 43 is 709.
  Logo->setGeometry(709 - 43, 0, 43, 47);
  return Header;
}

// The one way from a navigation button or a menu item to its handler. A new TCommand needs a case
// here; a value without one falls through the switch and does nothing.
void TMainForm::Run(TCommand Command) {
  switch (Command) {
    case TCommand::Scan:
      return ScanBTNClick();
    case TCommand::AddArea:
      return Addfolder1Click();
    case TCommand::DeleteArea:
      return Delete1Click();
    case TCommand::RefreshAreas:
      return Reftesh1Click();
    case TCommand::ShowScanAreas:
      return ScanShowBTNClick();
    case TCommand::ShowReport:
      return ReportShowBTNClick();
    case TCommand::ShowQuarantine:
      return QuarantineShowBTNClick();
    case TCommand::ShowOptions:
      return OptionsShowBTNClick();
    case TCommand::Help:
      return HelpBTNClick();
    case TCommand::About:
      return AboutBTNClick();
    case TCommand::DeleteFile:
      return DelClick();
    case TCommand::QuarantineFile:
      return QuarantineClick();
  }
}

QWidget* TMainForm::BuildNavPane() {
  NavPane = new TNavPane(NavigationTitle, nullptr);
  NavPane->setObjectName("NavPane");
  NavPane->setGeometry(504, 49, 205, 426);

  // Groups and buttons come from the core's table, in its order, so an entry is added there and
  // not here.
  for (const TNavSection& Section : NavigationSections()) {
    TNavGroup* Pane = NavPane->AddGroup(Section.Title, Section.Name);
    for (const TNavItem& Item : Section.Items) {
      QToolButton* Button = Pane->AddItem(MenuImage(Item.Image), Item.Text, Item.Name);
      // The command is copied into the handler because Item is a loop reference that is gone by
      // the time of a click.
      connect(Button, &QToolButton::clicked, this,
              [this, Command = Item.Command] { Run(Command); });
    }
  }
  return NavPane;
}

// The quarantine's entries over the buttons that act on the selected ones.
QWidget* TMainForm::BuildQuarantinePage() {
  QuarantineTab = MakePage("QuarantineTab", MainPages);
  QuarantineList = new QTreeWidget(QuarantineTab);
  QuarantineList->setObjectName("QuarantineList");
  // The tree is used as a flat table, so the space for expand marks is dropped.
  QuarantineList->setRootIsDecorated(false);
  QuarantineList->setUniformRowHeights(true);
  QuarantineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QuarantineList->setSelectionBehavior(QAbstractItemView::SelectRows);
  QuarantineList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QuarantineList->setIconSize(QSize(16, 16));
  QuarantineList->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its file name
  QStringList Headers;
  for (const std::string& Column : QuarantineColumns()) Headers << QString::fromStdString(Column);
  // Setting the labels also creates the columns, so the widths have to follow.
  QuarantineList->setHeaderLabels(Headers);
  // Otherwise the last column would take the remaining space and ignore the width given to it.
  QuarantineList->header()->setStretchLastSection(false);
  // The widths sum to 470 and so fit into the 496 pixels between the page's side margins (504 less
  // 4 on either side).
  for (const auto& [Column, Width] : {std::pair{0, 100}, {1, 150}, {2, 95}, {3, 125}})
    QuarantineList->setColumnWidth(Column, Width);

  const auto MakeButton = [this](const QString& Name, const char* Text) {
    auto* Button = new QPushButton(QString::fromUtf8(Text), QuarantineTab);
    Button->setObjectName(Name);
    // Nothing is selected at first; ShowQuarantineButtons sets the state anew with every change of
    // the selection.
    Button->setEnabled(false);
    return Button;
  };
  RestoreBTN = MakeButton("RestoreBTN", TxtRestoreButton);
  RestoreToBTN = MakeButton("RestoreToBTN", TxtRestoreToButton);
  QuarantineDeleteBTN = MakeButton("QuarantineDeleteBTN", TxtQuarantineDeleteButton);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(RestoreBTN);
  Buttons->addWidget(RestoreToBTN);
  // Keeps deleting apart, at the right edge, from the two ways of restoring.
  Buttons->addStretch(1);
  Buttons->addWidget(QuarantineDeleteBTN);
  auto* Layout = new QVBoxLayout(QuarantineTab);
  Layout->setContentsMargins(4, 4, 4, 4);
  Layout->setSpacing(4);
  Layout->addWidget(QuarantineList, 1);
  Layout->addLayout(Buttons);

  connect(QuarantineList, &QTreeWidget::itemSelectionChanged, this,
          [this] { ShowQuarantineButtons(); });
  connect(RestoreBTN, &QPushButton::clicked, this, [this] { RestoreBTNClick(); });
  connect(RestoreToBTN, &QPushButton::clicked, this, [this] { RestoreToBTNClick(); });
  connect(QuarantineDeleteBTN, &QPushButton::clicked, this, [this] { QuarantineDeleteBTNClick(); });
  return QuarantineTab;
}

// Reads the scan button's caption and image from Core, so Core must be usable before the window is
// built.
QWidget* TMainForm::BuildBottomBar() {
  auto* Bar = new QWidget(nullptr);
  Bar->setObjectName("BottomBar");
  Bar->setGeometry(0, 475, 709, 39);
  MakeRule(Bar, QRect(0, 0, 709, 1), "#8a8a8a");
  MakeRule(Bar, QRect(0, 1, 709, 1), "#ffffff");

  auto MakeButton = [Bar](const QString& Name, const QString& Text, const QIcon& Icon,
                          QRect Geometry) {
    auto* Button = new QPushButton(Icon, Text, Bar);
    Button->setObjectName(Name);
    Button->setGeometry(Geometry);
    return Button;
  };
  ScanBTN = MakeButton("ScanBTN", QString::fromStdString(Core.ScanButtonCaption()),
                       ButtonImage(Core.ScanButtonImage()), QRect(16, 8, 105, 25));
  SaveBTN = MakeButton("SaveBTN", "Сохранить отчет", ButtonImage(btnSave), QRect(128, 8, 121, 25));
  ExitBTN = MakeButton("ExitBTN", "Выход", ButtonImage(btnExit), QRect(624, 8, 75, 25));
  connect(ScanBTN, &QPushButton::clicked, this, [this] { ScanBTNClick(); });
  connect(SaveBTN, &QPushButton::clicked, this, [this] { SaveBTNClick(); });
  connect(ExitBTN, &QPushButton::clicked, this, [this] { ExitBTNClick(); });
  return Bar;
}

// Each menu from its items in the core; every item passes its command back.
QMenu* TMainForm::BuildMenu(const char* Name, const std::vector<TMenuItem>& Items) {
  auto* Menu = new QMenu(this);
  Menu->setObjectName(Name);
  for (const TMenuItem& Item : Items) {
    // An entry without text is a separator; its other fields are not read.
    if (!Item.Text) {
      Menu->addSeparator();
      continue;
    }
    QAction* Action = Menu->addAction(MenuImage(Item.Image), QString::fromUtf8(Item.Text), this,
                                      [this, Command = Item.Command] { Run(Command); });
    // BuildMenus finds actions by this name.
    Action->setObjectName(Item.Name);
    // A menu has one default action, so if several entries were marked the last would win.
    if (Item.Default) Menu->setDefaultAction(Action);
  }
  return Menu;
}

void TMainForm::BuildMenus() {
  PathMenu = BuildMenu("PathMenu", PathMenuItems());
  connect(PathList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { PathMenu->popup(PathList->viewport()->mapToGlobal(At)); });

  DelMenu = BuildMenu("DelMenu", DelMenuItems());
  // Looks the actions up by the object names BuildMenu took from the core's items. If an item were
  // renamed there, findChild would return null here.
  Del = DelMenu->findChild<QAction*>("Del");
  Quarantine = DelMenu->findChild<QAction*>("Quarantine");
  // DelMenuPopup is asked at each request, and false means that no menu opens. At is relative to
  // the list's viewport, hence the mapping through it rather than through the list.
  connect(ScanList, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    if (DelMenuPopup()) DelMenu->popup(ScanList->viewport()->mapToGlobal(At));
  });
}

}  // namespace fq::app
