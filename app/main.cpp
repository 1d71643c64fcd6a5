#include <QApplication>

#include "Errors.h"
#include "MainForm.h"
#include "ScreenMap.h"
#include "StartUp.h"

namespace {

// Event handlers run under the error guard; this catches what a handler let escape, so that no
// exception crosses the event loop.
class QuendralApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool result = false;
        runGuarded([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QuendralApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendral"));
    setApplicationIcon();

    installRussianTranslation();

    createApplicationWindows();
    appWindows().main->show();
    startScreenMap();
    const int code = QApplication::exec();
    destroyApplicationWindows();
    return code;
}
