/*
 * Converts millimetre values between the stored double and the edit's two text forms: the grouped
 * display away from the focus and the plain number while typing. Leaving the edit commits its text
 * through parse. A refused text sets the problem, which marks the edit and emits validityChanged,
 * while value_ keeps the last value taken. setValue clamps to ±10000 mm and clears the problem.
 */
#include "MillimetreEdit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <cmath>

#include "FieldWidgets.h"
#include "LocaleFormats.h"

namespace {

constexpr double kLimitMm = 10000;

// The plain decimal text of a value with every digit it holds (15 significant at most), no
// grouping: "288.575", "0.3", "-2".
QString plainDigits(double mm) {
    const double magnitude = std::fabs(mm);
    // Counts the whole digits so that 15 - whole decimals keep about 15 significant digits:
    // 288.575 gives log10 ≈ 2.46, so whole = 3 and 12 decimals, which the trimming below cuts to
    // "288.575". Values below 1 count as one digit.
    const int whole = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
    QString text = QString::number(mm, 'f', std::max(0, 15 - whole));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A tiny negative value rounded to no decimals prints as "-0".
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString plainText(double mm) {
    return plainDigits(mm).replace(QLatin1Char('.'), LocaleFormats::decimalSeparator());
}

}  // namespace

MillimetreEdit::MillimetreEdit(QWidget* parent) : QLineEdit(parent) {
    setText(format(0));
}

QString MillimetreEdit::format(double mm) {
    // Zero and non-finite values show "(нет)", which parse reads back as 0.
    if (mm == 0 || !std::isfinite(mm)) return QStringLiteral("(нет)");
    QString digits = plainDigits(std::fabs(mm));
    const int point = int(digits.indexOf(QLatin1Char('.')));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Separators are inserted from the right every three digits: "1287" gets one at i = 1, giving
    // "1 287".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, LocaleFormats::groupSeparator());
    QString text = whole;
    if (!fraction.isEmpty()) text += LocaleFormats::decimalSeparator() + fraction;
    return (mm < 0 ? QStringLiteral("- ") : QString()) + text + QStringLiteral(" мм");
}

bool MillimetreEdit::parse(const QString& typed, double* mm) {
    QString t = typed.trimmed();
    if (t.isEmpty() || t == QStringLiteral("(нет)")) {
        *mm = 0;
        return true;
    }
    static const QRegularExpression unit(QStringLiteral("\\s*мм\\.?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The unit goes first, so that "6,35 мм" loses its blank along with "мм".
    t.remove(unit);
    // Blanks between digit groups (as the display writes them), and after a leading minus.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{202F}]"));
    t.remove(blanks);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > kLimitMm) return false;
    *mm = v == 0 ? 0 : v;
    return true;
}

void MillimetreEdit::setValue(double mm) {
    if (!std::isfinite(mm)) mm = 0;
    value_ = std::clamp(mm, -kLimitMm, kLimitMm);
    setProblem(QString());
    setText(hasFocus() ? plainText(value_) : format(value_));
}

bool MillimetreEdit::commitText() {
    double mm = 0;
    if (!parse(text(), &mm)) {
        setProblem(QStringLiteral("\"%1\" - не число миллиметров: введите число, например 6,35 "
                                  "или 6.35 (можно с \"мм\")")
                       .arg(text().trimmed()));
        return false;
    }
    setValue(mm);
    return true;
}

void MillimetreEdit::setProblem(const QString& problem) {
    if (problem == problem_) return;
    problem_ = problem;
    setWarningMark(this, !problem_.isEmpty());
    emit validityChanged();
}

void MillimetreEdit::focusInEvent(QFocusEvent* event) {
    // A refused text is left as typed so the user can correct it; zero shows as an empty edit.
    if (isValid()) setText(value_ == 0 ? QString() : plainText(value_));
    QLineEdit::focusInEvent(event);
    // Selected after the base handler, so typing replaces the whole value.
    selectAll();
}

void MillimetreEdit::focusOutEvent(QFocusEvent* event) {
    commitText();
    QLineEdit::focusOutEvent(event);
}
