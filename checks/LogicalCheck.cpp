/*
 * Runs the rules checked before printing over a filled blank and collects, for each rule that
 * fails, a message and the name of the window control holding the faulty value. LogicalFindings
 * evaluates the rules in a fixed order through a small helper that appends to a TLogicalErrorList.
 * Dates are read through blankDay. It then adds a finding for each catalogue field whose
 * certificate value is longer than that field's typing limit. LogicalCheck wraps this: with no
 * findings printing may go on, and otherwise the user is asked, using the text logicalErrorsText
 * builds from the messages.
 */
#include "LogicalCheck.h"

#include "Certificate.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "Functions.h"
#include "LocaleFormats.h"
#include "Prompts.h"
#include "TextUtils.h"

#include <QRegularExpression>

// Each finding gets its own heap TLogicalErrors owned by the list through unique_ptr, so the list
// can be moved but not copied.
void TLogicalErrorList::add(const QString& message, const QString& controlName) {
    lines_.emplace_back(message, std::make_unique<TLogicalErrors>(controlName));
}

// Returns the messages in the order they were added, so index i here matches index i of
// controlNames() and of message(i).
QStringList TLogicalErrorList::messages() const {
    QStringList result;
    for (const auto& line : lines_) result.append(line.first);
    return result;
}

// Returns the control names in the same order as messages(); a control can appear more than once
// when several rules point at it.
QStringList TLogicalErrorList::controlNames() const {
    QStringList result;
    for (const auto& line : lines_) result.append(line.second->ControlName);
    return result;
}

namespace {

// The day number of a blank's date field: 0 for the empty date.
int blankDay(const QString& value) {
    // The empty date becomes day 0, so the rules below can test a date for "not given" by
    // comparing its day with 0.
    if (value == kEmptyBlankDate) return 0;
    // The blank holds dates as "dd@mm@yyyy" whatever the system's date format is, so they are
    // read day first here and never through the short date format.
    static const QRegularExpression blankDate(QStringLiteral("^([0-9]{2})@([0-9]{2})@([0-9]{4})$"));
    const QRegularExpressionMatch m = blankDate.match(value);
    const QDate date =
        m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
                     : QDate();
    // A text that does not fit the pattern, or a pattern with an impossible date such as
    // 31@02@2024, ends up here. The message shows the value with dots (31.02.2024), and raiseError
    // stops the whole check, so no findings are returned.
    if (!date.isValid()) {
        QString text = value;
        text.replace(QLatin1Char('@'), QLatin1Char('.'));
        raiseError(QStringLiteral("\"%1\" не является правильной датой").arg(text.trimmed()));
    }
    return dayNumberFromDate(date);
}

// The field as the window labels it, for a message.
QString fieldCaption(const FieldDef& def) {
    // These two fields are named by fixed captions rather than by their catalogue label.
    if (def.name == QLatin1String("edIsContinuationOfList"))
        return QStringLiteral("Продолжение ЛН №");
    if (def.name == QLatin1String("edEmployerRegNum2"))
        return QStringLiteral("Регистрац. номер (после \"/\")");
    // The label loses its line breaks, runs of blanks and a trailing colon. For example,
    // "Дата\nвыдачи:" becomes "Дата выдачи".
    QString caption = def.label;
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    caption = caption.simplified();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption;
}

}  // namespace

// Each message goes on its own CRLF-ended line between a fixed heading and the closing question,
// with blank lines around them.
QString logicalErrorsText(const QStringList& messages) {
    QString text = QStringLiteral("ОБНАРУЖЕНЫ ОШИБКИ:\r\n\r\n");
    for (const QString& m : messages) text += m + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n\r\nВсе равно печатать?");
    return text;
}

// The rules are checked one after another and never stop early, so every failing rule adds its
// message. The order of the list is the order of the rules below, with the length findings last.
TLogicalErrorList LogicalFindings(const TBlankFields& blank, const Certificate& certificate,
                                  int fillType) {
    TLogicalErrorList list;
    // Adds the message with its control name only when the condition holds; each call below is one
    // rule.
    auto rule = [&list](bool holds, const char* control, const QString& message) {
        if (holds) list.add(message, QLatin1String(control));
    };

    // The blank's fields as the rules read them.
    auto isEmpty = [&blank](BF id) { return trimControl(blank[id]).isEmpty(); };
    // A date field counts as empty only when it holds exactly the blank's empty-date text.
    // trimControl is not used here, unlike isEmpty.
    auto dateEmpty = [&blank](BF id) { return blank[id] == kEmptyBlankDate; };
    // Code fields are compared by their first two characters only. For example, "08 ..." counts as
    // code "08".
    auto code = [&blank](BF id) { return blank[id].left(2); };
    auto day = [&blank](BF id) { return blankDay(blank[id]); };

    // List type 3 is the only value that makes the continuation number required.
    const int listType = certificate.listType();
    const int workplaceKind = blank.WorkplaceKind;

    rule(isEmpty(BF::FirstName), "edPatientName", QStringLiteral("- Не введено имя пациента"));
    rule(isEmpty(BF::Surname), "edPatientSurName", QStringLiteral("- Не введена фамилия пациента"));
    rule(isEmpty(BF::HistoryNumber), "edHistoryNumber",
         QStringLiteral("- Не введен номер истории болезни"));
    rule(dateEmpty(BF::BirthDate), "dtPatientBirthDay",
         QStringLiteral("- Не введена дата рождения пациента"));
    rule(dateEmpty(BF::IssueDate), "dtGivingDate",
         QStringLiteral("- Не введена дата выдачи листа нетрудоспособности"));
    rule(listType == 3 && isEmpty(BF::ContinuationNumber), "edIsContinuationOfList",
         QStringLiteral("- Не заполнено поле \"Продолжение ЛН №\""));
    // The place of work is required only for workplace kinds 1 and 2.
    rule(isEmpty(BF::WorkplaceName) && (workplaceKind == 1 || workplaceKind == 2),
         "cbxPatientWorkPlaceName", QStringLiteral("- Не введено место работы пациента"));
    // Reason "08" makes both dates 1 and 2, the voucher number and the OGRN required, and reason
    // "05" requires date 1. Change code "08" also requires date 1, so a blank can yield several
    // "Дата 1" findings at once.
    const QString reason = code(BF::ReasonCode);
    rule(reason == QLatin1String("08") && dateEmpty(BF::Date1), "dtDate1",
         QStringLiteral("- Не указана дата начала путевки (Дата 1)"));
    rule(reason == QLatin1String("05") && dateEmpty(BF::Date1), "dtDate1",
         QStringLiteral("- Не указана предполагаемая дата родов (Дата 1)"));
    rule(code(BF::ChangeCode) == QLatin1String("08") && dateEmpty(BF::Date1), "dtDate1",
         QStringLiteral("- Не указана дата изменения причины нетрудоспособности (Дата 1)"));
    rule(reason == QLatin1String("08") && dateEmpty(BF::Date2), "dtDate2",
         QStringLiteral("- Не указана дата окончания путевки (Дата 2)"));
    rule(reason == QLatin1String("08") && isEmpty(BF::VoucherNumber), "edSanitDirection",
         QStringLiteral("- Не указан номер путевки"));
    rule(reason == QLatin1String("08") && isEmpty(BF::SanatoriumOgrn), "edSanitOGRN",
         QStringLiteral("- Не указан ОГРН санатория"));
    // The "other" code and its date must be given together, so each half that is missing without
    // the other gives its own finding. The regimen pair and the hospital pair below follow the
    // same rule.
    rule(isEmpty(BF::OtherCode) && !dateEmpty(BF::OtherDate), "cbxOtherCode",
         QStringLiteral("- Не указан код для графы \"ИНОЕ\""));
    rule(!isEmpty(BF::OtherCode) && dateEmpty(BF::OtherDate), "dtOtherDate",
         QStringLiteral("- Не указана дата для графы \"ИНОЕ\""));
    rule(isEmpty(BF::IssuingDoctor), "cbxDoctor_Name",
         QStringLiteral("- Не указаны ФИО врача, выдавшего лист нетрудоспособности"));
    rule(isEmpty(BF::RegimenCode) && !dateEmpty(BF::RegimenDate), "cbxRegimenViolationCode",
         QStringLiteral("- Не указан вид нарушения режима"));
    rule(!isEmpty(BF::RegimenCode) && dateEmpty(BF::RegimenDate), "dtRegimenViolationDate",
         QStringLiteral("- Не указана дата нарушения режима"));
    rule(dateEmpty(BF::HospitalFrom) && !dateEmpty(BF::HospitalTo), "dtStationeryStartDate",
         QStringLiteral("- Не указана дата начала лечения в стационаре"));
    rule(!dateEmpty(BF::HospitalFrom) && dateEmpty(BF::HospitalTo), "dtStationeryEndDate",
         QStringLiteral("- Не указана дата окончания лечения в стационаре"));
    // Day numbers are compared here, so an empty end date (day 0) set against a given start date
    // also meets this rule, alongside the "no end date" rule above.
    rule(day(BF::HospitalTo) < day(BF::HospitalFrom), "dtStationeryStartDate",
         QStringLiteral("- Неправильная дата в графе \"Дата начала лечения в стационаре\""));
    // Each release period is checked for start after end. An empty end (day 0) with a given start
    // is flagged the same way.
    rule(
        day(BF::Release1From) > day(BF::Release1To), "dtWorkFree_1_EndDate",
        QStringLiteral("- Неправильная дата в графе 1 \"Освобождение от работы: По какое число\""));
    rule(
        day(BF::Release2From) > day(BF::Release2To), "dtWorkFree_2_EndDate",
        QStringLiteral("- Неправильная дата в графе 2 \"Освобождение от работы: По какое число\""));
    rule(
        day(BF::Release3From) > day(BF::Release3To), "dtWorkFree_3_EndDate",
        QStringLiteral("- Неправильная дата в графе 3 \"Освобождение от работы: По какое число\""));
    // Period 2 must start on the day after period 1 ends, unless it is empty. For example, if
    // period 1 ends on day 100, then 101 passes and 102 is flagged.
    rule(
        day(BF::Release2From) != day(BF::Release1To) + 1 && day(BF::Release2From) != 0,
        "dtWorkFree_2_StartDate",
        QStringLiteral("- Неправильная дата в графе 2 \"Освобождение от работы: С какого числа\""));
    rule(
        day(BF::Release3From) != day(BF::Release2To) + 1 && day(BF::Release3From) != 0,
        "dtWorkFree_3_StartDate",
        QStringLiteral("- Неправильная дата в графе 3 \"Освобождение от работы: С какого числа\""));
    // The three tables are indexed together by period, r = 0..2, and the messages number periods
    // from 1.
    const BF starts[3] = {BF::Release1From, BF::Release2From, BF::Release3From};
    const BF posts[3] = {BF::Release1Post1, BF::Release2Post1, BF::Release3Post1};
    const BF doctors[3] = {BF::Release1Doctor1, BF::Release2Doctor1, BF::Release3Doctor1};
    static const char* const postControls[3] = {
        "cbxWorkFree_1_DoctorSpec_1", "cbxWorkFree_2_DoctorSpec_1", "cbxWorkFree_3_DoctorSpec_1"};
    static const char* const doctorControls[3] = {
        "cbxWorkFree_1_Doctor_1", "cbxWorkFree_2_Doctor_1", "cbxWorkFree_3_Doctor_1"};
    // For each period that has a start date, the doctor's post and the doctor's name must be
    // given.
    for (int r = 0; r < 3; ++r) {
        rule(!dateEmpty(starts[r]) && isEmpty(posts[r]), postControls[r],
             QStringLiteral("- Не указана должность врача в графе %1 \"Освобождение от работы\"")
                 .arg(r + 1));
        rule(!dateEmpty(starts[r]) && isEmpty(doctors[r]), doctorControls[r],
             QStringLiteral("- Не указаны ФИО врача в графе %1 \"Освобождение от работы\"")
                 .arg(r + 1));
    }
    rule(day(BF::MseReferralDate) > day(BF::MseDocumentsDate), "dtMedExpertRegDate",
         QStringLiteral("- Неверная дата регистрации или направления в бюро МСЭ"));
    rule(day(BF::MseDocumentsDate) > day(BF::MseExamDate), "dtMedExpertExamDate",
         QStringLiteral("- Неверная дата направления или освидетельствования в бюро МСЭ"));

    // A value longer than its field's typing limit came from a file, the register or a list;
    // it was kept whole on the window, and is named here rather than printed cut.
    {
        for (const FieldDef& def : FieldCatalogue::fields()) {
            // A limit of 0 or less means the field has no typing limit and is skipped.
            if (def.maxLength <= 0) continue;
            const bool employer = def.tab == FieldTab::Employer;
            // fillType 0 skips employer-tab fields, and fillType 1 skips every other field. Any
            // other value checks every field with a limit.
            if ((employer && fillType == 0) || (!employer && fillType == 1)) continue;
            const int length = int(certificate.text(def.name).size());
            // For example, a 45-character value in a field limited to 40 gives "45 знаков,
            // допустимо не более 40", named by the field's caption.
            if (length > def.maxLength)
                list.add(QStringLiteral("- Слишком длинное значение в поле \"%1\": %2 знаков, "
                                        "допустимо не более %3")
                             .arg(fieldCaption(def))
                             .arg(length)
                             .arg(def.maxLength),
                         def.name);
        }
    }

    return list;
}

// Runs LogicalFindings; any UserError from a bad date passes straight to the caller without a
// dialog.
LogicalCheckResult LogicalCheck(const TBlankFields& blank, const Certificate& certificate,
                                int fillType) {
    LogicalCheckResult result;
    result.findings = LogicalFindings(blank, certificate, fillType);
    // With no findings, mayPrint keeps its default of true and nothing is shown.
    if (result.findings.count() == 0) return result;
    // Printing may go on only if the user presses Yes; No is the default button, so closing with
    // No or accepting the default blocks printing.
    result.mayPrint =
        showMessage(QStringLiteral("Ошибка!"), logicalErrorsText(result.findings.messages()),
                    MsgIcon::Error, mbYes | mbNo, mbNo) == mbYes;
    return result;
}
