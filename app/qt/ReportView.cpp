/*
 * Paints a read-only list of text lines straight from the store that Show was given, touching only
 * the rows in sight. The vertical scroll bar counts in lines and the horizontal one in pixels;
 * UpdateRanges derives both ranges from the line count, the widest text measured and the viewport
 * size. Selection is a pair of line indexes set by mouse and keys, read by painting and copying,
 * and -1 when nothing is selected. The store is not copied, so it must outlive its display, and
 * LinesAppended must be called after it grows.
 */
#include "ReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <string_view>

namespace fq::app {

namespace {
constexpr int Margin = 4;
QString FromUtf8(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}
}  // namespace

TReportView::TReportView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  // The viewport fills its own background before each paint, so paintEvent adds just the selection
  // bars and the text.
  viewport()->setAutoFillBackground(true);
  QPalette Colors = viewport()->palette();
  Colors.setColor(QPalette::Base, Qt::white);
  Colors.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(Colors);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::IBeamCursor);
}

int TReportView::LineHeight() const { return fontMetrics().lineSpacing(); }

int TReportView::VisibleLines() const {
  // Counts whole lines: a height of 100 with 15-pixel lines gives 96 / 15 = 6. At least 1 keeps
  // the page step positive in a tiny window.
  return std::max(1, (viewport()->height() - Margin) / LineHeight());
}

int TReportView::LineAt(int Y) const {
  // With the bar at 10 and 15-pixel lines, Y = 40 gives 10 + 36 / 15 = 12. A Y above the text
  // counts as the first visible line. The store must not be empty, since the clamp below needs an
  // upper bound of at least 0.
  const int Line = verticalScrollBar()->value() + std::max(0, Y - Margin) / LineHeight();
  return std::clamp(Line, 0, static_cast<int>(Store->Count()) - 1);
}

void TReportView::LinesAppended() {
  QScrollBar* Bar = verticalScrollBar();
  // Read before UpdateRanges raises the maximum: a bar at 94 of 94 would be at 94 of 104 after ten
  // more lines and no longer look like the end.
  const bool AtEnd = Bar->value() >= Bar->maximum();
  UpdateRanges();
  if (AtEnd) Bar->setValue(Bar->maximum());
  viewport()->update();
}

void TReportView::Show(const TReportLines* Lines) {
  Store = Lines;
  // A zero width forces a new measurement in UpdateRanges even if the longest line of the new
  // store has the same index as the old one.
  ContentWidth = 0;
  MeasuredLongest = 0;
  // The old indexes may lie beyond the end of the new store, so the selection goes with the old
  // lines.
  SelectionAnchor = SelectionEnd = -1;
  UpdateRanges();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

// The width is that of the line with the most characters, measured once whenever another
// line takes its place, and widened by any wider line that is painted.
void TReportView::UpdateRanges() {
  if (Store->Count() > 0 && (ContentWidth == 0 || Store->LongestLine() != MeasuredLongest)) {
    MeasuredLongest = Store->LongestLine();
    ContentWidth = std::max(
        ContentWidth, fontMetrics().horizontalAdvance(FromUtf8(Store->Line(MeasuredLongest))));
  }
  const int Lines = static_cast<int>(Store->Count());
  // The value is the index of the top line. With 100 lines and 6 visible the range is 0 to 94,
  // which puts the last line at the bottom; fewer lines than fit give 0 to 0.
  verticalScrollBar()->setRange(0, std::max(0, Lines - VisibleLines()));
  verticalScrollBar()->setPageStep(VisibleLines());
  verticalScrollBar()->setSingleStep(1);
  const int Width = viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(0, ContentWidth + 2 * Margin - Width));
  horizontalScrollBar()->setPageStep(Width);
  horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void TReportView::paintEvent(QPaintEvent*) {
  QPainter Painter(viewport());
  const int First = verticalScrollBar()->value();
  // One line beyond the whole ones, for the part of a line that shows at the bottom edge.
  const int Last = std::min(static_cast<int>(Store->Count()), First + VisibleLines() + 1);
  const int Left = Margin - horizontalScrollBar()->value();
  // The anchor may lie below the end after an upward drag, so the two are put in order here.
  // Without a selection both are -1, which the Low >= 0 test below rules out.
  const int Low = std::min(SelectionAnchor, SelectionEnd);
  const int High = std::max(SelectionAnchor, SelectionEnd);
  const QPalette& Colors = palette();
  int Widest = ContentWidth;
  for (int Line = First; Line < Last; ++Line) {
    const int Top = Margin + (Line - First) * LineHeight();
    const QString Text = FromUtf8(Store->Line(static_cast<std::size_t>(Line)));
    const bool Selected = Low >= 0 && Line >= Low && Line <= High;
    if (Selected) Painter.fillRect(0, Top, viewport()->width(), LineHeight(), Colors.highlight());
    Painter.setPen(Selected ? Colors.highlightedText().color() : Colors.text().color());
    // drawText takes the baseline, not the top of the line, hence the ascent.
    Painter.drawText(Left, Top + fontMetrics().ascent(), Text);
    Widest = std::max(Widest, fontMetrics().horizontalAdvance(Text));
  }
  // The line with the most characters need not be the widest in pixels. The range grows after the
  // loop, and the width never shrinks until the next Show.
  if (Widest > ContentWidth) {
    ContentWidth = Widest;
    UpdateRanges();
  }
}

void TReportView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  QScrollBar* Bar = verticalScrollBar();
  // A new height changes the maximum, so the position at the end is noted first, as in
  // LinesAppended.
  const bool AtEnd = Bar->value() >= Bar->maximum();
  UpdateRanges();
  if (AtEnd) Bar->setValue(Bar->maximum());
}

void TReportView::mousePressEvent(QMouseEvent* Event) {
  if (Store->Count() == 0) return;
  const int Line = LineAt(Event->position().toPoint().y());
  // A right click keeps an existing selection for the context menu to copy; without one it selects
  // the line under the pointer.
  if (Event->button() == Qt::RightButton && SelectionAnchor >= 0) return;
  if (!(Event->modifiers() & Qt::ShiftModifier) || SelectionAnchor < 0) SelectionAnchor = Line;
  SelectionEnd = Line;
  viewport()->update();
}

void TReportView::mouseMoveEvent(QMouseEvent* Event) {
  // An anchor of 0 or more also means the store has lines, which LineAt requires.
  if (!(Event->buttons() & Qt::LeftButton) || SelectionAnchor < 0) return;
  SelectionEnd = LineAt(Event->position().toPoint().y());
  viewport()->update();
}

void TReportView::keyPressEvent(QKeyEvent* Event) {
  if (Event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (Event->matches(QKeySequence::SelectAll) && Store->Count() > 0) {
    SelectionAnchor = 0;
    SelectionEnd = static_cast<int>(Store->Count()) - 1;
    viewport()->update();
  } else if (Event->matches(QKeySequence::MoveToStartOfDocument)) {
    verticalScrollBar()->setValue(0);
  } else if (Event->matches(QKeySequence::MoveToEndOfDocument)) {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  } else {
    QAbstractScrollArea::keyPressEvent(Event);
  }
}

void TReportView::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu Menu(this);
  Menu.addAction("Копировать", this, [this] { Copy(); })->setEnabled(SelectionAnchor >= 0);
  Menu.exec(Event->globalPos());
}

QStringList TReportView::LineTexts() const {
  QStringList Texts;
  for (std::size_t I = 0; I < Store->Count(); ++I) Texts << FromUtf8(Store->Line(I));
  return Texts;
}

QString TReportView::SelectedText() const {
  if (SelectionAnchor < 0) return {};
  QStringList Texts;
  for (int Line = std::min(SelectionAnchor, SelectionEnd);
       Line <= std::max(SelectionAnchor, SelectionEnd); ++Line)
    Texts << FromUtf8(Store->Line(static_cast<std::size_t>(Line)));
  // Line breaks go between lines with none after the last.
  return Texts.join('\n');
}

void TReportView::Copy() const {
  // Without a selection the clipboard keeps its content.
  if (SelectionAnchor >= 0) QApplication::clipboard()->setText(SelectedText());
}

}  // namespace fq::app
