// quendral-print: prints a certificate text file on the blank exactly as the program's
// "Печать..." does, into a PDF file or onto a named printer, without a display.

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <cstdio>

#include "AppInfo.h"
#include "CertificateFile.h"
#include "Config.h"
#include "Errors.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "MainForm.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "PrintSpooler.h"
#include "Prompts.h"
#include "StartUp.h"
#include "SystemPrinter.h"

namespace {

enum ExitCode { Printed = 0, CheckRefused = 1, Failure = 2 };

const char* const kHelp =
    "Использование:\n"
    "  quendral-print ФАЙЛ -o ВЫХОД.pdf [--force] [--grid]\n"
    "  quendral-print ФАЙЛ -p ПРИНТЕР [--force] [--grid]\n"
    "\n"
    "Печатает листок нетрудоспособности из текстового файла программы Quendral на бланке так же,\n"
    "как кнопка \"Печать...\": с настройками пользователя (калибровка принтера, шрифт, реквизиты\n"
    "медицинской организации, вид заполнения). Дисплей не нужен.\n"
    "\n"
    "  -o ВЫХОД.pdf  записать одну страницу A4 в файл PDF (без полей: весь лист - область печати)\n"
    "  -p ПРИНТЕР    напечатать на принтере с этим именем\n"
    "  --force       печатать, даже если логическая проверка нашла ошибки\n"
    "  --grid        печатать технологическую сетку, если она включена в настройках\n"
    "                (без этого ключа сетка не печатается)\n"
    "  -h, --help    показать эту справку\n"
    "\n"
    "Печать идет на лист A4 в книжной ориентации, в масштабе 100 %, с калибровкой этого\n"
    "принтера, если она сохранена в настройках.\n"
    "\n"
    "Ошибки логической проверки выводятся в стандартный поток ошибок, по одной в строке; туда же\n"
    "- предупреждение о знаках, которые калибровка выводит за лист или за область печати.\n"
    "Коды завершения: 0 - напечатано; 1 - найдены ошибки проверки или знаки вне листа (области\n"
    "печати), ничего не напечатано; 2 - неверные параметры, файл не читается, ошибка принтера\n"
    "или службы печати (задание не принято или не напечатано).\n";

void printErr(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

// Answers the program's questions as the command line asked and prints its messages.
class ToolPrompter : public Prompter {
public:
    bool force = false;
    bool grid = false;
    QStringList errors;

    QStringList questions;  // the "print anyway?" questions, as asked

    MsgButton message(const MessageRequest& r) override {
        if (r.buttons == (mbYes | mbNo | mbCancel)) return grid ? mbYes : mbNo;  // the grid
        if (r.buttons == (mbYes | mbNo)) {                                       // print anyway?
            questions << r.text;
            return force ? mbYes : mbNo;
        }
        if (r.icon == MsgIcon::Error) errors << r.text;
        return mbOk;
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    QString folderDialog(const QString&, const QString&) override { return QString(); }
    bool printerDialog(QPrinter&) override { return false; }
    bool fontDialog(FontChoice&) override { return false; }
    int execModal(QDialog*) override { return 0; }
};

int usage(const QString& problem) {
    printErr(problem);
    printErr(QStringLiteral("Справка: quendral-print --help"));
    return Failure;
}

}  // namespace

// Qt's own diagnostics would mix with the findings on standard error.
static void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) printErr(message);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);

    QString file, pdf, printerName;
    bool force = false, grid = false;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(kHelp, stdout);
            return Printed;
        } else if (a == QLatin1String("-o") || a == QLatin1String("-p")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("После ключа %1 нужно указать %2.")
                                 .arg(a, a == QLatin1String("-o")
                                             ? QStringLiteral("файл PDF")
                                             : QStringLiteral("имя принтера")));
            (a == QLatin1String("-o") ? pdf : printerName) = args.at(++i);
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--grid")) {
            grid = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("Неизвестный ключ: %1").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(QStringLiteral("Лишний параметр: %1").arg(a));
        }
    }
    if (file.isEmpty()) return usage(QStringLiteral("Не указан файл листка нетрудоспособности."));
    if (pdf.isEmpty() == printerName.isEmpty())
        return usage(QStringLiteral("Укажите ровно одно из двух: -o ФАЙЛ.pdf или -p ПРИНТЕР."));

    ToolPrompter prompts;
    prompts.force = force;
    prompts.grid = grid;
    setPrompter(&prompts);

    int code = Failure;
    const bool ran = runGuarded([&] {
        // The main window and the settings window, as the program creates them: the settings
        // window loads the user's settings and shows the organisation's requisites.
        AppWindows& windows = appWindows();
        windows.main = new TfrmMain;
        setCertificateForm(windows.main);
        windows.config = new TfrmConfig(windows.main);
        TfrmMain& main = *windows.main;

        // Read as "Реестр ЛН" reads a file.
        main.ResetFields();
        main.SetWarningOff();
        LoadQuendral(file, main);

        FillBlankFromWindow();
        if (!LogicalCheck()) {
            for (const QString& m : LogicalErrorList->messages()) printErr(m);
            code = CheckRefused;
            return;
        }
        if (LogicalErrorList)
            for (const QString& m : LogicalErrorList->messages()) printErr(m);

        SystemPrinter& sp = systemPrinter();
        if (!pdf.isEmpty()) {
            sp.printer().setOutputFormat(QPrinter::PdfFormat);
            sp.printer().setOutputFileName(QFileInfo(pdf).absoluteFilePath());
        } else {
            if (!sp.setPrinterName(printerName)) {
                // The print service says why: not running, or no such queue.
                ensureQueueTakesJobs(printerName, printJobTitle());
                raiseError(QStringLiteral("Принтер \"%1\" не найден.").arg(printerName));
            }
            sp.setMissingPrinter(QString());
            // The printer's own calibration, when the settings have one for it.
            applyPrinterCalibration(printerName);
        }
        prompts.questions.clear();
        PreviewMode = false;
        RenderBlank();
        code = Printed;
        // A question answered no (characters outside the sheet or the printable area) printed
        // nothing; answered yes (--force), it is a warning.
        for (const QString& q : prompts.questions) {
            QString said = q;
            said.remove(QStringLiteral("\r\n\r\nВсе равно печатать?"));
            printErr(said.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        if (!prompts.questions.isEmpty() && !force) code = CheckRefused;
    });
    for (const QString& e : prompts.errors) printErr(e);
    destroyApplicationWindows();
    setPrompter(nullptr);
    return ran ? code : Failure;
}
