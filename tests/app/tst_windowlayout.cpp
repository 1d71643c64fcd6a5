// Every window of the program as it opens, on the screen and at the scale the run is given
// (QT_SCALE_FACTOR, the offscreen screen's size): no text cut off, nothing outside its parent,
// no window larger than the screen. Each tab page of each window is looked at.

#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "About.h"
#include "CheckQuery.h"
#include "Config.h"
#include "DBGrid.h"
#include "FieldCatalogue.h"
#include "FieldWidgets.h"
#include "LayoutCheck.h"
#include "MainForm.h"
#include "ParamSet.h"
#include "PasswordCheck.h"
#include "Preview.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "Support.h"
#include "TestMain.h"

namespace {

// The faults of a window on every page of its tab widgets, each line prefixed with the page.
QStringList faultsOnEveryPage(QWidget* window) {
    QStringList out;
    const auto look = [&](const QString& where) {
        // The main window's pages have their own Tab test; its button bar keeps "Обновить"
        // last, after "Выход", as the program always had it.
        const QStringList tabFaults =
            window == appWindows().main ? QStringList() : layoutcheck::tabOrderFaults(window);
        for (const QString& f : layoutcheck::faults(window) + tabFaults)
            out << where + QStringLiteral(": ") + f;
    };
    look(window->objectName());
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || i == was) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            look(QStringLiteral("%1 / \"%2\"").arg(window->objectName(), tabs->tabText(i)));
        }
        tabs->setCurrentIndex(was);
    }
    out.removeDuplicates();
    return out;
}

}  // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
    // Messages a window shows as it opens (a database not yet configured) are answered.
    ScriptedPrompter prompts_;
private slots:
    void initTestCase() {
        clearSettingsStore();
        // Both parts of the blank: every tab of the main window shown.
        RegistryIni().writeInteger(QStringLiteral("DB\\Config"), QStringLiteral("FillType"), 2);
        createApplicationWindows();
        appWindows().main->show();
        QVERIFY(QTest::qWaitForWindowExposed(appWindows().main));
        appWindows().main->ActivateTabs();
    }
    void cleanupTestCase() { destroyApplicationWindows(); }

    void everyWindowShowsItsTextsWhole_data() {
        QTest::addColumn<QWidget*>("window");
        const AppWindows& w = appWindows();
        QTest::newRow("main") << static_cast<QWidget*>(w.main);
        QTest::newRow("settings") << static_cast<QWidget*>(w.config);
        QTest::newRow("database configuration") << static_cast<QWidget*>(w.paramSet);
        QTest::newRow("query check") << static_cast<QWidget*>(w.checkQuery);
        QTest::newRow("register") << static_cast<QWidget*>(w.dbGrid);
        QTest::newRow("preview") << static_cast<QWidget*>(w.preview);
        QTest::newRow("about") << static_cast<QWidget*>(w.about);
        QTest::newRow("support") << static_cast<QWidget*>(w.support);
        QTest::newRow("password") << static_cast<QWidget*>(w.passwordCheck);
    }
    void everyWindowShowsItsTextsWhole() {
        QFETCH(QWidget*, window);
        QVERIFY(window);
        const bool wasShown = window->isVisible();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList faults = faultsOnEveryPage(window);
        if (!wasShown) window->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
    }

    // The date labels turn bold on two lines with some reasons: nothing on the page moves.
    void dateLabelsDoNotMoveThePage() {
        TfrmMain* main = appWindows().main;
        QTabWidget* tabs = main->pageControl();
        tabs->setCurrentIndex(int(FieldTab::Disability));
        QWidget* page = tabs->currentWidget();
        const auto places = [page] {
            QCoreApplication::processEvents();
            QList<QRect> out;
            for (QWidget* w : page->findChildren<QWidget*>())
                out << QRect(w->mapTo(page, QPoint()), w->size());
            return out;
        };
        const QList<QRect> before = places();
        auto* reason = main->fieldAs<CodeListCombo>(QStringLiteral("cbxDisabilityCode1"));
        for (int index : {5, 8}) {
            reason->setCurrentIndex(index);
            main->cbxDisabilityCode1Change();
            QVERIFY(page->findChild<QLabel*>(QStringLiteral("lbDate1"))->font().bold());
            QCOMPARE(places(), before);
        }
        reason->setCurrentIndex(-1);
        main->cbxDisabilityCode1Change();
        tabs->setCurrentIndex(0);
    }

    // The employer is one value shown on two tabs, in two boxes of one width.
    void employerBoxesAreEquallyWide() {
        TfrmMain* main = appWindows().main;
        QTabWidget* tabs = main->pageControl();
        int widths[2] = {0, 0};
        const FieldTab pages[2] = {FieldTab::Disability, FieldTab::Employer};
        const char* boxes[2] = {"cbxPatientWorkPlaceName", "cbxEmployer"};
        for (int i = 0; i < 2; ++i) {
            tabs->setCurrentIndex(int(pages[i]));
            QCoreApplication::processEvents();
            widths[i] = main->fieldWidget(QLatin1String(boxes[i]))->width();
        }
        tabs->setCurrentIndex(0);
        QVERIFY(widths[0] > 100);
        QCOMPARE(widths[1], widths[0]);
    }

    // On every tab of the main window Tab follows the page as it is read.
    void mainWindowTabOrderFollowsThePage() {
        QTabWidget* tabs = appWindows().main->pageControl();
        QStringList faults;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& f : layoutcheck::tabOrderFaults(tabs->widget(i)))
                faults << QStringLiteral("\"%1\": %2").arg(tabs->tabText(i), f);
        }
        tabs->setCurrentIndex(0);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
    }
};

QUENDRAL_TEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
