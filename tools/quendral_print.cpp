// quendral-print: prints certificate text files on the blank exactly as the program's
// "Печать..." does, all into one PDF file or one job on a named printer, without a display.

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "BatchPrint.h"
#include "Errors.h"
#include "PrintSettings.h"
#include "PrintTarget.h"
#include "Prompts.h"

namespace {

// Failure outranks CheckRefused: once the code is Failure, a later refusal does not lower it.
enum ExitCode { Printed = 0, CheckRefused = 1, Failure = 2 };

const char* const kHelp =
    "Использование:\n"
    "  quendral-print ФАЙЛ... -o ВЫХОД.pdf [--force] [--grid]\n"
    "  quendral-print ФАЙЛ... -p ПРИНТЕР [--force] [--grid]\n"
    "\n"
    "Печатает листки нетрудоспособности из текстовых файлов программы Quendral на бланках так\n"
    "же, как кнопка \"Печать...\": с настройками пользователя (калибровка принтера, шрифт,\n"
    "реквизиты медицинской организации, вид заполнения). Дисплей не нужен.\n"
    "\n"
    "ФАЙЛ - файл листка или папка: из папки берутся ее файлы *.txt по порядку имен (без\n"
    "вложенных папок). Все листки печатаются одним заданием (одним файлом PDF), по странице на\n"
    "листок, в порядке параметров; каждая страница - та же, что при печати этого файла\n"
    "отдельно.\n"
    "\n"
    "  -o ВЫХОД.pdf  записать страницы A4 в файл PDF (без полей: весь лист - область печати)\n"
    "  -p ПРИНТЕР    напечатать на принтере с этим именем\n"
    "  --force       печатать и листки, в которых логическая проверка нашла ошибки или знаки\n"
    "                которых калибровка выводит за лист или за область печати\n"
    "  --grid        печатать технологическую сетку, если она включена в настройках\n"
    "                (без этого ключа сетка не печатается)\n"
    "  -h, --help    показать эту справку\n"
    "\n"
    "Печать идет на лист A4 в книжной ориентации, в масштабе 100 %, с калибровкой этого\n"
    "принтера, если она сохранена в настройках; без нее - по области печати, которую\n"
    "сообщает драйвер принтера. В файл PDF листок печатается в точных размерах бланка.\n"
    "\n"
    "Ошибки логической проверки и предупреждения о знаках вне листа (области печати) выводятся\n"
    "в стандартный поток ошибок, по одной в строке, каждая с именем своего файла: \"ФАЙЛ: - Не\n"
    "введено имя пациента\". Листок с ними без --force не печатается (\"ФАЙЛ: не напечатан:\n"
    "...\"), а остальные печатаются.\n"
    "Коды завершения: 0 - напечатаны все листки; 1 - часть листков (или все) не напечатана из-за\n"
    "ошибок проверки или знаков вне листа (области печати), остальные напечатаны; 2 - неверные\n"
    "параметры, файл или папка не читается (остальные листки напечатаны), ошибка принтера или\n"
    "службы печати (задание не принято или не напечатано, не напечатано ничего).\n";

// Converts to the local 8-bit encoding and ends with a newline, so each call writes exactly one
// line.
void printErr(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

// Answers the program's questions as the command line asked and prints its messages.
class ToolPrompter : public Prompter {
public:
    bool force = false;
    QStringList errors;

    MsgButton message(const MessageRequest& r) override {
        // A yes/no question is taken as "print anyway?" and answered by --force; error messages
        // are only collected, to be written after the run; everything else gets OK.
        if (r.buttons == (mbYes | mbNo)) return force ? mbYes : mbNo;  // print anyway?
        if (r.icon == MsgIcon::Error) errors << r.text;
        return mbOk;
    }
    // No dialog is ever opened; each one acts as if cancelled.
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    QString folderDialog(const QString&, const QString&) override { return QString(); }
    bool printerDialog(QPrinter&) override { return false; }
    bool fontDialog(FontChoice&) override { return false; }
    int execModal(QDialog*) override { return 0; }
};

// Returns Failure so that main exits with 2 after the problem and the pointer to the help.
int usage(const QString& problem) {
    printErr(problem);
    printErr(QStringLiteral("Справка: quendral-print --help"));
    return Failure;
}

// A function-local static, so `realPrompter` and `main` share one instance, built on first use.
ToolPrompter& toolPrompter() {
    static ToolPrompter prompts;
    return prompts;
}

}  // namespace

// The program's questions and messages, without windows.
Prompter& realPrompter() {
    // The program's own code asks here for its prompter; the tool answers with one that opens no
    // windows.
    return toolPrompter();
}

// Qt's own diagnostics would mix with the findings on standard error.
static void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only fatal messages get through; warnings and debug output are dropped.
    if (type == QtFatalMsg) printErr(message);
}

int main(int argc, char** argv) {
    // Offscreen unless the user chose a platform, so no display is needed; it must be set before
    // the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application starts, so its start-up messages are filtered too.
    qInstallMessageHandler(quiet);
    QGuiApplication app(argc, argv);

    QStringList inputs;
    QString pdf, printerName;
    bool force = false, grid = false;
    const QStringList args = QGuiApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(kHelp, stdout);
            // Help exits with 0 at once, whatever else is on the line.
            return Printed;
        } else if (a == QLatin1String("-o") || a == QLatin1String("-p")) {
            // A key with no value after it is a usage error; a repeated key keeps its last value,
            // so "-o a.pdf -o b.pdf" writes b.pdf.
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
        } else {
            inputs << a;
        }
    }
    if (inputs.isEmpty()) return usage(QStringLiteral("Не указан файл листка нетрудоспособности."));
    // True both when neither target is given and when both are.
    if (pdf.isEmpty() == printerName.isEmpty())
        return usage(QStringLiteral("Укажите ровно одно из двух: -o ФАЙЛ.pdf или -p ПРИНТЕР."));

    ToolPrompter& prompts = toolPrompter();
    // Set before anything is printed, so every question asked during printing is answered
    // accordingly.
    prompts.force = force;

    int code = Printed;
    QStringList problems;
    const QStringList files = certificateFilesOf(inputs, &problems);
    for (const QString& p : problems) printErr(p);
    // A missing or empty folder makes the exit Failure, but the files that were found are still
    // printed.
    if (!problems.isEmpty()) code = Failure;

    const bool ran = runGuarded([&] {
        // The user's settings as the settings window loads them. Stored settings of no use,
        // read as their defaults, are named once, as the settings window names them.
        ProgramSettings settings;
        // Fills `settings` and returns data whose fill type decides which parts of the blank are
        // filled.
        const DataSettings data = loadPrintSettings(settings);
        for (const QString& notice : settingsLoadNotices())
            printErr(QStringLiteral("Настройки: ") + notice);

        PrintTarget target;
        if (!pdf.isEmpty()) {
            // A PDF file's page is the exact sheet: the blank's own millimetres.
            target = pdfFileTarget(QFileInfo(pdf).absoluteFilePath());
            applyCalibrationFor(settings.PrintSettings, target);
        } else {
            target = queueTarget(printerName);
            // An invalid queue is still kept as a queue target with its name, so starting the job
            // reports the print service's reason instead of this tool guessing one.
            if (target.isValid()) {
                // The printer's own calibration when the settings have one for it, else the
                // printable area its queue reports.
                applyCalibrationFor(settings.PrintSettings, target);
            } else {
                // The job's start asks the print service, which says why (not running, no such
                // queue), naming the job.
                target.kind = PrintTarget::Kind::Queue;
                target.queue = printerName;
            }
        }

        BatchPrint::Options options;
        options.force = force;
        options.grid = grid;
        options.fillType = data.FillType;
        // `printErr` is the report callback, so every finding goes to standard error as one line.
        BatchPrint batch(target, settings, options, int(files.size()), printErr);
        for (const QString& file : files) {
            const BatchPrint::Outcome outcome = batch.add(file);
            // An unreadable file makes the exit Failure; a refusal lowers it only from Printed to
            // CheckRefused.
            if (outcome == BatchPrint::Outcome::Unreadable) code = Failure;
            if (outcome == BatchPrint::Outcome::Refused && code == Printed) code = CheckRefused;
        }
        // `finish` can throw; inside the guard that ends the run with `ran` false.
        batch.finish();
    });
    // Collected error messages are written even when the run failed.
    for (const QString& e : prompts.errors) printErr(e);
    // A run stopped by an error exits with Failure whatever the per-file code was.
    return ran ? code : Failure;
}
