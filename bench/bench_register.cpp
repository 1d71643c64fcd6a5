// The register window on a large register: opening it (the query, the first rows, the window
// shown with its columns measured) and opening it to find the last row by a surname prefix.
// Each figure is taken on 100 000 certificates, its floor on 1 000: a window that reads only
// what it shows opens in about the same time on both; a search that reaches the last row reads
// every row before it.
//
// SQLite always; PostgreSQL when QUENDRAL_TEST_PG names a server (scripts/bench.sh starts one).

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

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
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    const QString table = tableFor(rows);
    QSqlQuery q(db);
    q.exec("DROP TABLE IF EXISTS " + table);
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), "surname VARCHAR(40)"};
    QStringList values{QStringLiteral("i"), QStringLiteral("CASE WHEN i = %1 THEN 'ЯКОВЛЕВ' ELSE "
                                                           "'ФАМИЛИЯ ' || i END")
                                                .arg(rows)};
    for (int c = 1; c <= kColumns; ++c) {
        columns << QStringLiteral("c%1 VARCHAR(40)").arg(c);
        values << QStringLiteral("'ЗНАЧЕНИЕ %1 ' || i").arg(c);
    }
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")))) {
        *error = q.lastError().text();
        return false;
    }
    const QString source =
        pg ? QStringLiteral("SELECT %1 FROM generate_series(1, %2) AS g(i)")
                 .arg(values.join(", "))
                 .arg(rows)
           : QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                 "WHERE i < %2) SELECT %1 FROM n")
                 .arg(values.join(", "))
                 .arg(rows);
    if (!q.exec(QStringLiteral("INSERT INTO %1 %2").arg(table, source))) {
        *error = q.lastError().text();
        return false;
    }
    if (pg) q.exec("ANALYZE " + table);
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

Backend& postgres() {
    static Backend b{QStringLiteral("postgres"), qEnvironmentVariable("QUENDRAL_TEST_PG")};
    return b;
}

void registerFigures() {
    QList<Backend*> backends{&sqlite()};
    if (!postgres().connection.isEmpty()) backends << &postgres();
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

// The figures are registered before main(): PostgreSQL only when a server is named.
[[maybe_unused]] const bool registered = (registerFigures(), true);

}  // namespace

QUENDRAL_BENCHMARK_MAIN()
