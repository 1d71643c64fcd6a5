/*
 * Keeps the fourteen SQL templates in three forms. Their editor names and captions sit in a fixed
 * list, their current text in an in-memory table read through templateText, and their stored form
 * in the DB\Queries section of the settings store. loadTemplate and saveTemplate move lines
 * between the store and callers, converting with linesOfText and textOfLines. The in-memory table
 * changes only through setTemplateLines, so callers update it themselves after loading or saving.
 * statementWithoutTail scans SQL text to cut closing semicolons, blanks and comments.
 */
#include "QueryTemplates.h"

#include <QRegularExpression>

#include "Registry.h"

const char* const kQueriesSection = "DB\\Queries";

const QList<TemplateDef>& templateDefs() {
    // The entries follow TemplateIndex, so the list can be indexed by those values.
    static const QList<TemplateDef> defs{
        {QStringLiteral("memSQLSelectView"), QStringLiteral("Чтение списка ЛН")},
        {QStringLiteral("memSQLSelectQuendral"), QStringLiteral("Чтение ЛН из БД")},
        {QStringLiteral("memSQLInsertQuendral"), QStringLiteral("Внесение нового ЛН в БД")},
        {QStringLiteral("memSQLUpdateQuendral"), QStringLiteral("Обновление ЛН в БД")},
        {QStringLiteral("memSQLDeleteQuendral"), QStringLiteral("Удаление ЛН из БД")},
        {QStringLiteral("memSQLSelectDoctors"), QStringLiteral("Чтение списка врачей")},
        {QStringLiteral("memSQLInsertDoctor"), QStringLiteral("Внесение нового врача")},
        {QStringLiteral("memSQLDeleteDoctor"), QStringLiteral("Удаление врача")},
        {QStringLiteral("memSQLSelectPosts"), QStringLiteral("Чтение списка должностей")},
        {QStringLiteral("memSQLInsertDoctorPost"),
         QStringLiteral("Внесение новой должности врача")},
        {QStringLiteral("memSQLDeleteDoctorPost"), QStringLiteral("Удаление должности врача")},
        {QStringLiteral("memSQLSelectEmployers"), QStringLiteral("Чтение списка предприятий")},
        {QStringLiteral("memSQLInsertEmployer"), QStringLiteral("Внесение нового предприятия")},
        {QStringLiteral("memSQLDeleteEmployer"), QStringLiteral("Удаление предприятия")},
    };
    return defs;
}

namespace {
QStringList& table() {
    // Starts with kTemplateCount empty strings, so every index in range can be read and assigned
    // without growing the list.
    static QStringList texts = [] {
        QStringList t;
        for (int i = 0; i < kTemplateCount; ++i) t.append(QString());
        return t;
    }();
    return texts;
}
}  // namespace

QString templateText(int index) {
    // An index out of range gives an empty text rather than failing, and setTemplateLines ignores
    // it likewise.
    if (index < 0 || index >= kTemplateCount) return QString();
    return table().at(index);
}

void setTemplateLines(int index, const QStringList& lines) {
    if (index < 0 || index >= kTemplateCount) return;
    table()[index] = textOfLines(lines);
}

QStringList linesOfText(const QString& text) {
    if (text.isEmpty()) return {};
    QString t = text;
    // Only one final break is removed. "a\r\n" gives ["a"], while "a\r\n\r\n" gives ["a", ""].
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    // The alternation tries "\r\n" first, so a CR LF pair splits once instead of leaving an empty
    // line between CR and LF.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return t.split(breaks);
}

QString textOfLines(const QStringList& lines) {
    QString text;
    // This is the inverse of linesOfText for lines without breaks. ["a", "b"] gives "a\r\nb\r\n",
    // which splits back to ["a", "b"]; an empty list gives an empty text.
    for (const QString& line : lines) text += line + QLatin1String("\r\n");
    return text;
}

bool loadTemplate(int index, QStringList* lines) {
    RegistryIni reg;
    const QString section = QLatin1String(kQueriesSection);
    // lines is written only after the section is found. A missing key reads as the empty default
    // and so gives no lines.
    if (!reg.sectionExists(section)) return false;
    *lines = linesOfText(reg.readString(section, QString::number(index), QString()));
    return true;
}

void saveTemplate(int index, const QStringList& lines) {
    RegistryIni reg;
    reg.writeString(QLatin1String(kQueriesSection), QString::number(index), textOfLines(lines));
}

QString statementWithoutTail(const QString& sql) {
    // The end of the last character that belongs to the statement: not blank, not in a
    // comment, not a semicolon.
    int end = 0;
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        // A quoted string counts whole as part of the statement, including any semicolons or
        // comment marks inside it. An unclosed quote runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    // A doubled quote stays inside the string, so 'it''s' is a single string.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;  // a doubled quote inside
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = std::min(j + 1, n);
            // end moves past the closing quote, so "SELECT 'a;' ;" is cut to "SELECT 'a;'".
            end = i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n') && sql.at(i) != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            // Blanks and semicolons advance without moving end, so they survive only when a later
            // statement character follows them. "SELECT 1; -- x" gives "SELECT 1".
            if (!c.isSpace() && c != QLatin1Char(';')) end = i + 1;
            ++i;
        }
    }
    return sql.left(end);
}
