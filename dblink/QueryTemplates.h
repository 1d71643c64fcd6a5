#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fourteen SQL templates of the program, one per database operation, written by the user
// and kept in the settings store under DB\Queries (value "0" ... "13", every line followed by
// CR LF).

enum TemplateIndex {
    tplSelectView = 0,      // Чтение списка ЛН
    tplSelectQuendral = 1,  // Чтение ЛН из БД
    tplInsertQuendral = 2,  // Внесение нового ЛН в БД
    tplUpdateQuendral = 3,  // Обновление ЛН в БД
    tplDeleteQuendral = 4,  // Удаление ЛН из БД
    tplSelectDoctors = 5,
    tplInsertDoctor = 6,
    tplDeleteDoctor = 7,
    tplSelectPosts = 8,
    tplInsertDoctorPost = 9,
    tplDeleteDoctorPost = 10,
    tplSelectEmployers = 11,
    tplInsertEmployer = 12,
    tplDeleteEmployer = 13,
};
constexpr int kTemplateCount = 14;

struct TemplateDef {
    QString editorName;  // e.g. "memSQLSelectView"
    QString caption;     // e.g. "Чтение списка ЛН"
};

// The fourteen templates in index order.
const QList<TemplateDef>& templateDefs();

extern const char* const kQueriesSection;  // "DB\\Queries"

// The template table: the current text of template k as other subsystems read it, the lines
// joined by CR LF, each line (the last one too) followed by CR LF. Empty for an index out of
// range and for a template never saved.
QString templateText(int index);
// Puts the lines of template k into the table (done when templates are loaded and saved).
void setTemplateLines(int index, const QStringList& lines);

// Lines of a text, split at CR LF, LF or CR; one line break at the very end ends the last line
// rather than starting an empty one. The empty text has no lines.
QStringList linesOfText(const QString& text);
// The lines, each followed by CR LF.
QString textOfLines(const QStringList& lines);

// Reads template k from the store into lines; a missing value gives no lines. Returns false,
// leaving lines unchanged, when the section itself is missing.
bool loadTemplate(int index, QStringList* lines);
// Writes template k; raises UserError when the store cannot be written.
void saveTemplate(int index, const QStringList& lines);

// The statement without what may follow its end: closing semicolons, and comments ("-- ..." to
// the end of a line, "/* ... */") after the last of them, so that the statement runs on every
// driver (Qt's SQLite driver refuses any text after a statement) and can stand inside another
// one. Quotes ('...', "...") are respected; text in the middle is left as it is.
QString statementWithoutTail(const QString& sql);
