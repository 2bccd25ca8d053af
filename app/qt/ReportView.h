// TReportView: the report page's read-only text. It paints only the lines in sight from the
// core's TReportLines, so a report of any size costs no layout and little memory, and appending
// a batch of lines is cheap. It opens at the start of the lines and follows the end while the
// user keeps it there. Whole lines can be selected (mouse, Shift, Ctrl+A) and copied (Ctrl+C,
// context menu).
#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <string>
#include <vector>

#include "ReportLines.h"

namespace fq::app {

class TReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TReportView(QWidget* Parent = nullptr);

  const TReportLines& Lines() const { return *Store; }
  // Shows Lines (owned by the caller, who tells of lines appended to them) from their end.
  void Show(const TReportLines* Lines);
  void LinesAppended();
  // Every line as text, for tests and the clipboard.
  QStringList LineTexts() const;
  QString SelectedText() const;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

 private:
  int LineHeight() const;
  int VisibleLines() const;
  int LineAt(int Y) const;
  void UpdateRanges();
  void Copy() const;

  static inline const TReportLines NoLines;
  const TReportLines* Store = &NoLines;
  int ContentWidth = 0;  // the widest line measured so far, in pixels
  std::size_t MeasuredLongest = 0;
  int SelectionAnchor = -1;  // selected lines: from the anchor to SelectionEnd, both included
  int SelectionEnd = -1;
};

}  // namespace fq::app
