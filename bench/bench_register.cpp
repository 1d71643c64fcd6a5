// The register window on a large register: opening it (the query, the first rows, the window
// shown with its columns measured) and opening it to find the last row by a surname prefix.
// Each figure is taken on 100 000 certificates, its floor on 1 000: a window that reads only
// what it shows opens in about the same time on both; a search that reaches the last row reads
// every row before it.
//
// SQLite always; each server engine whose variable names a server (QUENDRAL_TEST_PG, _MYSQL,
// _IBASE, _ODBC; scripts/bench.sh starts them).

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

#include "BenchMain.h"
#include "Connection.h"
#include "DBGrid.h"
#include "Errors.h"
#include "MatchingList.h"
#include "QueryTemplates.h"
#include "RegisterModel.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"

namespace {

constexpr int kColumns = 40;
constexpr int kLarge = 100000;
constexpr int kSmall = 1000;

QString tableFor(int rows) {
    return QStringLiteral("bench_register_%1").arg(rows);
}

// A register table of the size: a key, a surname (the last one "ЯКОВЛЕВ", the only one starting
// with "ЯК") and further text columns, made by the database itself.
bool makeTable(QSqlDatabase& db, int rows, QString* error) {
    const QString driver = db.driverName();
    const bool pg = driver == QLatin1String("QPSQL") || driver == QLatin1String("QODBC");
    const bool mysql = driver == QLatin1String("QMYSQL");
    const bool firebird = driver == QLatin1String("QIBASE");
    const QString table = tableFor(rows);
    QSqlQuery q(db);
    // Filling the table takes longer than the program's command time-out.
    if (mysql) {
        q.exec(QStringLiteral("SET SESSION max_statement_time = 0"));
        q.exec(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(rows + 1));
    }
    if (driver == QLatin1String("QPSQL")) q.exec(QStringLiteral("SET statement_timeout = 0"));
    if (db.tables().contains(table, Qt::CaseInsensitive)) q.exec("DROP TABLE " + table);
    // The row number (a variable of Firebird's block is written with a colon in a statement).
    const QString i = firebird ? QStringLiteral(":i") : QStringLiteral("i");
    auto text = [mysql, i](const QString& prefix) {
        return mysql ? QStringLiteral("CONCAT('%1', %2)").arg(prefix, i)
                     : QStringLiteral("'%1' || %2").arg(prefix, i);
    };
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), "surname VARCHAR(40)"};
    QStringList values{i, QStringLiteral("CASE WHEN %1 = %2 THEN 'ЯКОВЛЕВ' ELSE %3 END")
                              .arg(i)
                              .arg(rows)
                              .arg(text(QStringLiteral("ФАМИЛИЯ ")))};
    for (int c = 1; c <= kColumns; ++c) {
        columns << QStringLiteral("c%1 VARCHAR(40)").arg(c);
        values << text(QStringLiteral("ЗНАЧЕНИЕ %1 ").arg(c));
    }
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")))) {
        *error = q.lastError().text();
        return false;
    }
    QString fill;
    if (pg)
        fill = QStringLiteral("INSERT INTO %1 SELECT %2 FROM generate_series(1, %3) AS g(i)");
    else if (firebird)  // its recursion stops at 1024 levels
        fill = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %3) DO "
            "BEGIN INSERT INTO %1 VALUES (%2); i = i + 1; END END");
    else
        fill = QStringLiteral(
            "INSERT INTO %1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
            "i + 1 FROM n WHERE i < %3) SELECT %2 FROM n");
    if (!q.exec(fill.arg(table, values.join(", ")).arg(rows)) || q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    if (pg) q.exec("ANALYZE " + table);
    if (mysql)
        q.exec(QStringLiteral("SET SESSION max_statement_time = %1")
                   .arg(SharedConnection::kCommandTimeoutSec));
    if (driver == QLatin1String("QPSQL"))
        q.exec(QStringLiteral("SET statement_timeout = %1")
                   .arg(SharedConnection::kCommandTimeoutSec * 1000));
    return true;
}

struct Backend {
    Backend(QString n, QString c) : name(std::move(n)), connection(std::move(c)) {}
    QString name;
    QString connection;
    bool ready = false;
    QString error;
};

QTemporaryDir& sqliteDir() {
    static QTemporaryDir dir;
    return dir;
}

// Connects the shared connection to the backend, making its tables the first time.
bool prepare(Backend& b) {
    static bool windows = false;
    if (!windows) {
        createApplicationWindows();
        // Freed while the application still exists.
        qAddPostRoutine([] {
            destroyApplicationWindows();
            destroySharedConnection();
        });
        windows = true;
    }
    try {
        SharedConnection& shared = createSharedConnection();
        shared.close();
        shared.setConnectionString(b.connection);
        shared.open();
    } catch (const UserError& e) {
        b.error = e.message();
        return false;
    }
    if (!b.ready) {
        QSqlDatabase db = sharedConnection()->database();
        for (int rows : {kSmall, kLarge})
            if (!makeTable(db, rows, &b.error)) return false;
        b.ready = true;
    }
    clearMatchingList();
    return true;
}

TfrmDBGrid* window() {
    return appWindows().dbGrid;
}

void openRegister(benchmark::State& state, Backend& b, int rows) {
    if (!prepare(b)) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    setTemplateLines(tplSelectView, {QStringLiteral("SELECT * FROM %1").arg(tableFor(rows)),
                                     QStringLiteral("ORDER BY id")});
    ScriptedPrompter prompts;
    int shownRows = 0;
    for (auto _ : state) {
        prompts.modalHandlers << [&](QDialog* d) {
            shownRows = static_cast<TfrmDBGrid*>(d)->dataSet()->rowCount();
            d->reject();
        };
        window()->OpenAdoQuery(templateText(tplSelectView));
    }
    state.counters["rows_read"] = shownRows;
}

void searchRegister(benchmark::State& state, Backend& b, int rows) {
    if (!prepare(b)) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    setTemplateLines(tplSelectView, {QStringLiteral("SELECT * FROM %1").arg(tableFor(rows)),
                                     QStringLiteral("ORDER BY id")});
    ScriptedPrompter prompts;
    int found = -1;
    for (auto _ : state) {
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            w->UpdateGridView(1);
            w->edFind->setText(QStringLiteral("як"));
            w->edFindButton->click();
            found = w->Grid->currentIndex().row();
            d->reject();
        };
        window()->OpenAdoQuery(templateText(tplSelectView));
    }
    if (found != rows - 1) state.SkipWithError("the search did not find the last row");
}

Backend& sqlite() {
    static Backend b{
        QStringLiteral("sqlite"),
        QStringLiteral("Driver=QSQLITE;Database=%1/register.sqlite").arg(sqliteDir().path())};
    return b;
}

// The servers named by the tests' variables (scripts/bench.sh starts them).
Backend& server(const char* name, const char* variable) {
    static std::map<std::string, Backend> servers;
    auto it = servers.find(name);
    if (it == servers.end())
        it = servers.emplace(name, Backend(QLatin1String(name), qEnvironmentVariable(variable)))
                 .first;
    return it->second;
}

void registerFigures() {
    QList<Backend*> backends{&sqlite()};
    const char* servers[][2] = {{"postgres", "QUENDRAL_TEST_PG"},
                                {"mariadb", "QUENDRAL_TEST_MYSQL"},
                                {"firebird", "QUENDRAL_TEST_IBASE"},
                                {"odbc", "QUENDRAL_TEST_ODBC"}};
    for (const auto& s : servers)
        if (!qEnvironmentVariableIsEmpty(s[1])) backends << &server(s[0], s[1]);
    for (Backend* b : backends) {
        const std::string name = b->name.toStdString();
        benchmark::RegisterBenchmark(("RegisterOpen/" + name).c_str(), [b](benchmark::State& s) {
            openRegister(s, *b, kLarge);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RegisterOpen/" + name + "/floor").c_str(),
                                     [b](benchmark::State& s) { openRegister(s, *b, kSmall); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RegisterSearchLastRow/" + name).c_str(),
                                     [b](benchmark::State& s) { searchRegister(s, *b, kLarge); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RegisterSearchLastRow/" + name + "/floor").c_str(),
                                     [b](benchmark::State& s) { searchRegister(s, *b, kSmall); })
            ->Unit(benchmark::kMillisecond);
    }
}

// The figures are registered before main(): a server engine only when a server is named.
[[maybe_unused]] const bool registered = (registerFigures(), true);

}  // namespace

QUENDRAL_BENCHMARK_MAIN()
