// Takes pictures of the real windows on a real X display (run under Xvfb by
// scripts/screenshots.sh, once per scale): the main window on each of its tabs with the sample
// certificate, the preview of it, and every other window as it opens.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QWindow>

#include "About.h"
#include "CertificateFile.h"
#include "CheckQuery.h"
#include "Config.h"
#include "DBGrid.h"
#include "MainForm.h"
#include "ParamSet.h"
#include "PasswordCheck.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "Registry.h"
#include "StartUp.h"
#include "Support.h"

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

bool grab(QWidget* window, const QString& file) {
    settle();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    return !shot.isNull() && shot.save(file);
}

// Shows modal windows just long enough to take their picture; messages a window shows as it
// opens (a database not yet configured) are answered with their default button.
class PicturePrompter : public QtPrompter {
public:
    QString file;
    bool ok = false;
    MsgButton message(const MessageRequest& request) override {
        return request.defaultButton == mbNone ? mbOk : request.defaultButton;
    }
    int execModal(QDialog* dialog) override {
        // Without a window manager "maximised" means nothing: take the screen's size.
        dialog->setGeometry(dialog->screen()->availableGeometry());
        dialog->show();
        ok = grab(dialog, file);
        dialog->hide();
        return QDialog::Rejected;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString sample = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    installRussianTranslation();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quendral.png")));
    createApplicationWindows();
    TfrmMain* main = appWindows().main;
    main->show();
    settle();
    main->ActivateTabs();
    main->ResetFields();
    main->show(LoadQuendral(sample));
    main->pageControl()->setCurrentIndex(int(FieldTab::Patient));
    bool ok = grab(main, out.filePath(QStringLiteral("main-window.png")));
    main->pageControl()->setCurrentIndex(int(FieldTab::WorkFree));
    ok = grab(main, out.filePath(QStringLiteral("main-window-release.png"))) && ok;
    QTabWidget* tabs = main->pageControl();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        tabs->setCurrentIndex(i);
        ok = grab(main, out.filePath(QStringLiteral("main-tab-%1.png").arg(i + 1))) && ok;
    }
    tabs->setCurrentIndex(int(FieldTab::Patient));

    // The whole sheet in view.
    RegistryIni().writeInteger(QStringLiteral("PrinterSettings"), QStringLiteral("ViewScale"), 7);
    PicturePrompter pictures;
    pictures.file = out.filePath(QStringLiteral("preview.png"));
    setPrompter(&pictures);
    main->btnPreviewClick();
    ok = ok && pictures.ok;

    // Every other window as it first opens.
    const AppWindows& w = appWindows();
    const QList<QPair<QWidget*, QString>> windows = {
        {w.config, QStringLiteral("settings")},         {w.paramSet, QStringLiteral("database")},
        {w.checkQuery, QStringLiteral("query-check")},  {w.dbGrid, QStringLiteral("register")},
        {w.about, QStringLiteral("about")},              {w.support, QStringLiteral("support")},
        {w.passwordCheck, QStringLiteral("password")}};
    for (const auto& [window, name] : windows) {
        window->show();
        ok = grab(window, out.filePath(name + QStringLiteral(".png"))) && ok;
        window->hide();
    }
    setPrompter(nullptr);
    destroyApplicationWindows();
    return ok ? 0 : 1;
}
