// The information, plug-in information and About dialogs as a user sees and closes them, and
// Esc closing every dialog.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "AboutFrm.h"
#include "WhenShown.h"
#include "uAddPath.h"
#include "uOptions.h"
#include "uPluginInfo.h"
#include "uSelInfo.h"

using namespace fq::app;

namespace {

// Builds each dialog, checks its texts and properties, then runs it modally and closes it by
// simulated mouse or key events. RunModal ties the steps together: the action is handed to
// TWhenShown before exec() blocks, and the dialog's result comes back once it is closed. What can
// be seen only while the dialog is open is stored in local variables by the action and compared
// after exec() returns. The texts of labels without a member are found by object name through
// LabelText.
QString LabelText(const QWidget& Dialog, const char* Name) {
  const auto* Label = Dialog.findChild<QLabel*>(Name);
  // A missing label gives a text with its name in it, so the comparison fails and tells which
  // label is absent, where a null pointer would crash the test.
  return Label ? Label->text() : QString("<missing %1>").arg(Name);
}

// Runs Dialog modally, lets Act close it, and returns the dialog's result.
int RunModal(QDialog& Dialog, const std::function<void()>& Act) {
  // Has to exist before exec(), which does not return until the dialog is closed. Act must
  // therefore close it on every path.
  TWhenShown Answer(&Dialog, Act);
  return Dialog.exec();
}

}  // namespace

class SmallDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void informationDialog() {
    TInformationForm Form;
    QCOMPARE(Form.windowTitle(), QString("Информация"));
    QCOMPARE(LabelText(Form, "InformationLabel"), QString("Информация"));
    QCOMPARE(LabelText(Form, "InfoLabel"), QString("Просмотр информации о выбраном элементе."));
    QVERIFY(Form.InfoMemo->isReadOnly());
    QCOMPARE(Form.OkBTN->text(), QString("Ok"));
    QVERIFY(Form.OkBTN->isDefault());

    Form.InfoMemo->setPlainText("[10:00:00]  [Пропущен] /tmp/x");
    // The cast is needed because QCOMPARE wants the same type on both sides and exec() returns an
    // int. The form is run twice, so it must also work when shown again.
    QCOMPARE(RunModal(Form, [&] { QTest::mouseClick(Form.OkBTN, Qt::LeftButton); }),
             int(QDialog::Accepted));
    // Enter in the read-only text presses the default button.
    QCOMPARE(RunModal(Form, [&] { QTest::keyClick(Form.InfoMemo, Qt::Key_Return); }),
             int(QDialog::Accepted));
  }

  void pluginInformationDialog() {
    TPluginAPIForm Form;
    QCOMPARE(Form.size(), QSize(338, 297));
    QCOMPARE(Form.windowTitle(), QString("Информация о модуле"));
    QCOMPARE(LabelText(Form, "InfoLabel"), QString("Просмотр информации о выбраном модуле."));
    QCOMPARE(LabelText(Form, "NameLabel"), QString("Имя плагина:"));
    QCOMPARE(LabelText(Form, "AutorLabel"), QString("Автор плагина:"));
    QCOMPARE(LabelText(Form, "OtherInfoLabel"), QString("Дополнительная информация:"));
    QCOMPARE(LabelText(Form, "PathLabel"), QString("Размещение:"));
    QCOMPARE(Form.NameEdit->geometry(), QRect(8, 72, 321, 21));
    QCOMPARE(Form.OtherMemo->geometry(), QRect(8, 152, 321, 57));
    QCOMPARE(Form.OkBTN->geometry(), QRect(248, 264, 75, 25));
    for (QLineEdit* Field : {Form.NameEdit, Form.AutorEdit, Form.PathEdit})
      QVERIFY(Field->isReadOnly());
    QVERIFY(Form.OtherMemo->isReadOnly());

    // Filled inside the action, checked after it: a failing QVERIFY in the lambda would only leave
    // the lambda and the dialog would stay open.
    bool LoadHidden = false;
    QList<QWidget*> Chain;
    const int Result = RunModal(Form, [&] {
      // Asked while the dialog is on screen, because a child of a hidden window counts as not
      // visible whatever its own setting.
      LoadHidden = !Form.LoadUploadBTN->isVisible();
      // Tab order as the user walks it from the focused "Ok".
      Form.OkBTN->setFocus();
      // Notes the focused control, then presses Tab, four times in all. If the window does not
      // become active the chain stays short and the comparison below fails, but the dialog is
      // still closed.
      while (QTest::qWaitForWindowActive(&Form) && Chain.size() < 4) {
        Chain << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      QTest::mouseClick(Form.OkBTN, Qt::LeftButton);
    });
    QCOMPARE(Result, int(QDialog::Accepted));
    QVERIFY(LoadHidden);
    QCOMPARE(Chain, (QList<QWidget*>{Form.OkBTN, Form.PathEdit, Form.NameEdit, Form.AutorEdit}));
  }

  void aboutDialog() {
    TAboutForm Form;
    QList<QUrl> Opened;
    // Replaces the call that opens a link, so the click on the address is recorded and no mail
    // program starts.
    Form.OpenUrl = [&](const QUrl& Url) {
      Opened << Url;
      return false;  // as on a desktop without a mail program: nothing to report
    };
    QCOMPARE(Form.windowTitle(), QString("О программе"));
    QCOMPARE(Form.Label1->text(), QString("Версия 1.0.2"));
    // The colour is matched loosely: "d0" in either case and then four digits.
    QVERIFY(LabelText(Form, "TitleLabel")
                .contains(QRegularExpression(
                    "FerroQuill <span style=\"color:#[dD]0[0-9]{4}\">Antivirus</span>")));
    QCOMPARE(LabelText(Form, "DateLabel"), QString("Дата обновления: 16.11.2008"));
    QCOMPARE(Form.Label5->text(), TAboutForm::ContactAddress());
    QCOMPARE(Form.Label5->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(Form.Label5->font().underline());
    QCOMPARE(Form.Label5->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(Form.BitBtn1->text(), QString("OK"));
    QVERIFY(Form.BitBtn1->isDefault());

    // Set before exec() and read back from inside it, which shows that opening the dialog does not
    // put the original version text back.
    Form.Label1->setText("v1.0.2");  // as the main window does before showing it
    QString Shown;
    const int Result = RunModal(Form, [&] {
      Shown = Form.Label1->text();
      QTest::mouseClick(Form.Label5, Qt::LeftButton);
      QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
    });
    QCOMPARE(Result, int(QDialog::Accepted));
    QCOMPARE(Shown, QString("v1.0.2"));
    // Comparing the whole list also proves that one click opens the address once, not twice.
    QCOMPARE(Opened, QList<QUrl>{QUrl("mailto:" + TAboutForm::ContactAddress())});
  }

  // Esc in the control that has the focus closes every dialog, as Cancel does.
  void escapeClosesEveryDialog() {
    TInformationForm Information;
    TPluginAPIForm Plugin;
    TAboutForm About;
    TOptionsForm Options;
    TAddUserPathForm AddPath;
    for (QDialog* Dialog : QList<QDialog*>{&Information, &Plugin, &About, &Options, &AddPath}) {
      bool StillOpen = false;
      const int Result = RunModal(*Dialog, [&] {
        // The key goes to the focused control, not straight to the dialog, because a text field or
        // list could swallow Esc before the dialog sees it. Without a focused control the dialog
        // gets it.
        QWidget* Focused = Dialog->focusWidget();
        QTest::keyClick(Focused ? Focused : Dialog, Qt::Key_Escape);
        StillOpen = Dialog->isVisible();
        // Closes a dialog that ignored Esc, as exec() would otherwise never return and the test
        // would hang. The -1 is neither Accepted nor Rejected, and the check below then fails with
        // the title of the dialog.
        if (StillOpen) Dialog->done(-1);
      });
      QVERIFY2(!StillOpen && Result == QDialog::Rejected, qPrintable(Dialog->windowTitle()));
    }
  }
};

QTEST_MAIN(SmallDialogsTest)
#include "SmallDialogsTest.moc"
