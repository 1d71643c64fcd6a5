// Takes the README's pictures of the real windows on a real X display (run under Xvfb by
// scripts/screenshots.sh): the main window and the preview with the sample certificate.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QWindow>

#include "CertificateFile.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "Registry.h"
#include "StartUp.h"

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

// Shows modal windows just long enough to take their picture.
class PicturePrompter : public QtPrompter {
public:
    QString file;
    bool ok = false;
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
    LoadQuendral(sample, *main);
    main->pageControl()->setCurrentIndex(int(FieldTab::Patient));
    bool ok = grab(main, out.filePath(QStringLiteral("main-window.png")));
    main->pageControl()->setCurrentIndex(int(FieldTab::WorkFree));
    ok = grab(main, out.filePath(QStringLiteral("main-window-release.png"))) && ok;

    // The whole sheet in view.
    RegistryIni().writeInteger(QStringLiteral("PrinterSettings"), QStringLiteral("ViewScale"), 7);
    PicturePrompter pictures;
    pictures.file = out.filePath(QStringLiteral("preview.png"));
    setPrompter(&pictures);
    main->btnPreviewClick();
    setPrompter(nullptr);
    ok = ok && pictures.ok;
    destroyApplicationWindows();
    return ok ? 0 : 1;
}
