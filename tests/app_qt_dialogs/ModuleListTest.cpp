// The module list over a real plug-in module loaded by the kernel: one without a description.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "WhenShown.h"
#include "avKernel.h"
#include "uOptions.h"
#include "uPluginInfo.h"

// Loads a real module from FQ_TEST_MODULES_DIR, fills the options dialog's module list from the
// kernel and opens the module's information dialog by double click. The texts are copied into Seen
// while that dialog is open and compared after it has closed.
class ModuleListTest : public QObject {
  Q_OBJECT

 private slots:
  void pluginWithoutDescription() {
    fq::CreateApiPlugins();
    fq::LoadApiModules(FQ_TEST_MODULES_DIR "/");
    // The last index counts from zero, so 0 means exactly one module was loaded, which agrees with
    // the single row checked below.
    QCOMPARE(fq::PluginLastIndex(), 0);

    fq::app::TOptionsForm Form;
    Form.Options().FillModuleList();
    Form.ShowValues();
    QCOMPARE(Form.APIList->count(), 1);
    QCOMPARE(Form.APIList->item(0)->text(), QString("Test (t.so)"));

    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTabBar* Bar = Form.OptionsPages->tabBar();
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(3).center());
    Form.PluginInfoForm = new fq::app::TPluginAPIForm(&Form);
    fq::app::TPluginAPIForm* Info = Form.PluginInfoForm;
    // Stale text is planted so that the empty third value in Seen proves the memo was cleared, not
    // just never filled.
    Info->OtherMemo->setPlainText("left from before");
    QStringList Seen;
    TWhenShown Answer(Info, [&] {
      Seen << Info->NameEdit->text() << Info->AutorEdit->text() << Info->OtherMemo->toPlainText()
           << Info->PathEdit->text();
      // Closes the information dialog from inside the callback, so that the double click can
      // return to the test.
      QTest::mouseClick(Info->OkBTN, Qt::LeftButton);
    });
    QListWidget* List = Form.APIList;
    const QPoint Row = List->visualItemRect(List->item(0)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Row);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, Row);
    QVERIFY(Answer.Ran());
    QCOMPARE(Seen,
             (QStringList{"Test (t.so)", "Отдел проверки", "", FQ_TEST_MODULES_DIR "/sub/t.so"}));
  }
};

QTEST_MAIN(ModuleListTest)
#include "ModuleListTest.moc"
