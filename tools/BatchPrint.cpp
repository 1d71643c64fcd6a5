/*
 * Prints certificate files one page per file into a single print job that is created only when the
 * first certificate passes the logical check. The constructor checks the frame size on its own
 * copy of the settings and decides whether the grid and its frame are drawn. `add` then reads one
 * file, fills the blank, runs the logical check, tests for characters falling outside, and draws
 * the page. Each finding goes to the report callback with the file name in front. `finish` must
 * come after the last `add` and does nothing when no page was drawn.
 */
#include "BatchPrint.h"

#include <QDir>
#include <QFileInfo>

#include "Certificate.h"
#include "CertificateFile.h"
#include "CertificateRules.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "Functions.h"
#include "LogicalCheck.h"
#include "PrintDriver.h"
#include "PrintJob.h"
#include "PrintSettings.h"
#include "Prompts.h"

QStringList certificateFilesOf(const QStringList& paths, QStringList* problems) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            files << path;
            continue;
        }
        QDir folder(path);
        // Only readable regular files are listed, sorted by name ignoring case, so "b.txt" and
        // "A.txt" come out as "A.txt", "b.txt".
        const QStringList names = folder.entryList(
            {QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        // A null `problems` lets an empty folder pass without a word.
        if (names.isEmpty() && problems)
            *problems << QStringLiteral(
                             "В папке \"%1\" нет файлов листков нетрудоспособности "
                             "(*.txt).")
                             .arg(path);
        // `filePath` joins the folder as it was given with the name, so each entry keeps that
        // folder prefix.
        for (const QString& name : names) files << folder.filePath(name);
    }
    return files;
}

BatchPrint::BatchPrint(const PrintTarget& target, const ProgramSettings& settings,
                       const Options& options, int expected,
                       std::function<void(const QString&)> report)
    : target_(target),
      settings_(settings),
      options_(options),
      expected_(expected),
      report_(std::move(report)) {
    // The changes below touch only `settings_`, the copy kept here, never the caller's settings.
    TPrintSettings& print = settings_.PrintSettings;
    const QString frameProblem = frameSizeProblem(print);
    // Throwing here means no object exists, so no job is ever begun with a frame that cannot be
    // placed.
    if (!frameProblem.isEmpty()) raiseError(frameProblem);
    // The grid as "Печать..." prints it after "Да" (with the frame of the printable area), or
    // left out as after "Нет".
    if (print.PrintGrid) {
        // The grid is drawn only when the settings have it on and the option asks for it, and the
        // frame goes with it; otherwise the copy's flag is cleared so drawing leaves the grid out.
        if (options_.grid)
            frame_ = true;
        else
            print.PrintGrid = false;
    }
}

BatchPrint::~BatchPrint() = default;

Certificate BatchPrint::certificateOfFile(const QString& file, const ProgramSettings& settings) {
    QStringList messages;
    Certificate shown =
        loadedCertificate(LoadQuendral(file), settings.PrintSettings.CardPrefix, &messages);
    // Said as the main window says them while it shows the certificate.
    for (const QString& m : messages)
        showMessage(QStringLiteral("Ошибка!"), m, MsgIcon::Error, mbOk, mbOk);
    // Each organisation field of the catalogue has its placeholder overwritten with the requisite
    // from the settings.
    for (const OrganisationField& o : FieldCatalogue::organisationFields())
        shown.setOrganisation(
            o.placeholder, organisationRequisite(settings.OrganisationRequisites, o.placeholder));
    return shown;
}

BatchPrint::Outcome BatchPrint::add(const QString& file) {
    // Normalises CRLF, splits into lines, drops empty ones and prefixes each with the file, so
    // "a\r\n\r\nb" from "f.txt" gives "f.txt: a" and "f.txt: b".
    auto say = [this, &file](const QString& text) {
        for (const QString& line : QString(text)
                                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            report_(file + QStringLiteral(": ") + line);
    };
    Certificate shown;
    try {
        // Only UserError from reading becomes Unreadable; any other exception leaves `add`.
        shown = certificateOfFile(file, settings_);
    } catch (const UserError& e) {
        say(e.message());
        say(QStringLiteral("не напечатан: файл не прочитан"));
        return Outcome::Unreadable;
    }
    const TBlankFields blank = FillBlank(shown, options_.fillType, settings_.PrintSettings);
    const LogicalCheckResult check = LogicalCheck(blank, shown, options_.fillType);
    // Findings are said even when printing is allowed, so a printed page can still have warnings.
    for (const QString& m : check.findings.messages()) say(m);
    if (!check.mayPrint) {
        say(
            QStringLiteral("не напечатан: ошибки логической проверки (напечатать несмотря на "
                           "них: --force)"));
        return Outcome::Refused;
    }
    // The title uses the expected count, not the pages drawn: with `expected_` 3 it reads "Печать
    // ЛН - 3 шт.", and with 1 it is built from the blank.
    if (!job_)
        job_ = std::make_unique<BlankPrintJob>(
            target_, expected_ == 1 ? printJobTitle(blank)
                                    : QStringLiteral("Печать ЛН - %1 шт.").arg(expected_));
    // Measured against the job's page before drawing; `offSheet > 0` picks the sheet wording over
    // the printable area.
    const OutsideCharacters outside = BlankPageOutside(*job_, blank, settings_.PrintSettings);
    if (outside.any()) {
        say(outsideCharactersText(outside, target_));
        if (!options_.force) {
            say(QStringLiteral("не напечатан: знаки вне %1 (напечатать несмотря на это: --force)")
                    .arg(outside.offSheet > 0 ? QStringLiteral("листа A4")
                                              : QStringLiteral("области печати")));
            return Outcome::Refused;
        }
    }
    // `pages_` grows only after a page is drawn, so a refusal after the job was begun leaves it at
    // 0.
    DrawBlankPage(*job_, blank, settings_.PrintSettings, frame_);
    ++pages_;
    return Outcome::Printed;
}

void BatchPrint::finish() {
    // The job can exist with no pages when every file was refused after its creation; such a job
    // is not handed over.
    if (!job_ || pages_ == 0) return;
    job_->finish();
}
