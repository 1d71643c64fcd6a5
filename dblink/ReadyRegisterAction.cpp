// The database configuration window put together: its controls (ParamSet.cpp), then the menu of
// the ready-made register, one action per engine, and what each action does.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

#include "AppInfo.h"
#include "Connection.h"
#include "ConnectionDialog.h"
#include "Errors.h"
#include "ParamSet.h"
#include "Prompts.h"
#include "QueryTemplates.h"
#include "ReadyRegister.h"
#include "Registry.h"

namespace {

const QString kCaption = QStringLiteral("Готовый реестр ЛН");

// The engines the ready-made register is offered for: driver and menu item.
QList<QPair<QString, QString>> readyRegisterEngines() {
    return {{QStringLiteral("QSQLITE"), QStringLiteral("SQLite: новый файл базы данных...")},
            {QStringLiteral("QPSQL"), QStringLiteral("PostgreSQL...")},
            {QStringLiteral("QMYSQL"), QStringLiteral("MariaDB/MySQL...")},
            {QStringLiteral("QIBASE"), QStringLiteral("Firebird 3...")},
            {QStringLiteral("QODBC"), QStringLiteral("Источник данных ODBC...")}};
}

// The current string of the window when it speaks to this driver; else the driver alone.
QString stringForDriver(const QString& current, const QString& driver) {
    try {
        const ConnectionParams p = parseConnectionString(current);
        if (p.driver == driver) return current;
    } catch (const UserError&) {
    }
    ConnectionParams p;
    p.driver = driver;
    return buildConnectionString(p);
}

}  // namespace

TfrmParamSet::TfrmParamSet(const DatabaseStart& start, QWidget* parent) : DialogOnDemand(parent) {
    setObjectName(QStringLiteral("frmParamSet"));
    setWindowTitle(QStringLiteral("Настройка запросов к БД и соответствия данных"));
    noteWindowCreated(QStringLiteral("TfrmParamSet"));
    setFixedSize(664, 476);
    // The controls wait for the window to be shown or read.
    start_ = start;
}

void TfrmParamSet::buildControls() {
    FormCreate(start_);
    buildReadyRegisterMenu();
    start_ = DatabaseStart();
}

void TfrmParamSet::buildReadyRegisterMenu() {
    auto* readyMenu = new QMenu(btnReadyRegister);
    readyMenu->setObjectName(QStringLiteral("popReadyRegister"));
    for (const auto& [driver, caption] : readyRegisterEngines()) {
        QAction* action = readyMenu->addAction(caption);
        action->setObjectName(QStringLiteral("itemReadyRegister") + driver);
        connect(action, &QAction::triggered, this,
                guarded([this, driver = driver] { btnReadyRegisterClick(driver); }));
    }
    btnReadyRegister->setMenu(readyMenu);
}

void TfrmParamSet::btnReadyRegisterClick(const QString& driver) {
    bool haveTemplates = !matchRows().isEmpty();
    for (int i = 0; i < kTemplateCount; ++i)
        haveTemplates = haveTemplates || !templateEditor(i)->toPlainText().trimmed().isEmpty();
    if (haveTemplates &&
        showMessage(kCaption,
                    QStringLiteral("Шаблоны запросов и список соответствий будут заменены "
                                   "шаблонами готового реестра (после того, как реестр будет "
                                   "готов).\r\n\r\nЗаменить?"),
                    MsgIcon::Question, mbYes | mbNo, mbNo) != mbYes)
        return;

    QString connection;
    QString newFile;  // the SQLite file this action makes, removed again when it fails
    if (driver == QLatin1String("QSQLITE")) {
        FileDialogRequest r;
        r.mode = FileDialogRequest::Save;
        r.caption = QStringLiteral("Файл базы данных готового реестра");
        r.directory = QDir::homePath();
        r.fileName = QStringLiteral("register.sqlite");
        r.filter = QStringLiteral("Базы данных SQLite (*.sqlite *.db)");
        r.defaultSuffix = QStringLiteral("sqlite");
        // An existing file is opened, not replaced: its tables are offered for use.
        r.confirmOverwrite = false;
        const QString path = prompter().fileDialog(r);
        if (path.isEmpty()) return;
        if (!QFileInfo::exists(path)) newFile = path;
        ConnectionParams p;
        p.driver = driver;
        p.database = QDir::toNativeSeparators(path);
        connection = buildConnectionString(p);
    } else {
        TfrmConnectionString dialog(this);
        dialog.setConnectionString(stringForDriver(connectionString_.trimmed(), driver));
        if (prompter().execModal(&dialog) != QDialog::Accepted) return;
        connection = dialog.connectionString();
    }

    ReadyRegister reg;
    bool created = false;
    try {
        if (!prepareReadyRegister(connection, &reg, &created)) return;
    } catch (...) {
        if (!newFile.isEmpty()) QFile::remove(newFile);
        throw;
    }

    // The register is complete: only now the window and the store take it, all at once.
    for (int i = 0; i < kTemplateCount; ++i) templateEditor(i)->setPlainText(reg.templates.at(i));
    setConnectionText(connection);
    edDefaultDatabase->clear();
    rbTryToConnectADO->setChecked(true);
    EnableConnectClick();
    {
        // The templates, the matching list and the connection: one write of the store.
        RegistryBatch batch;
        saveMatchingList(reg.matchRows);
        setMatchRows(loadMatchingList());
        SaveQueries();
        SaveConfig();
        batch.commit();
    }
    ReadConfig();
    FillFieldList(tplSelectView);
    const ConnectionParams p = parseConnectionString(connection);
    const QString where = p.driver == QLatin1String("QSQLITE")
                              ? QStringLiteral("файл ") + p.database
                              : dialectName(reg.dialect);
    QStringList tables;
    for (const RegisterTable& t : reg.tables) tables << t.name;
    showMessage(
        kCaption,
        (created ? QStringLiteral("Готовый реестр ЛН создан (%1): таблицы %2.")
                 : QStringLiteral("Готовый реестр ЛН подключен к таблицам, которые уже "
                                  "были в базе данных (%1): %2."))
                .arg(where, tables.join(QStringLiteral(", "))) +
            QStringLiteral("\r\n\r\nШаблоны запросов, список соответствий и строка подключения "
                           "сохранены, программа подключена к этой базе данных. Чтобы ЛН "
                           "сохранялись в реестр, а списки врачей, должностей и предприятий "
                           "читались из него, выберите в окне настроек в поле \"Сохранение и "
                           "чтение данных\" пункт \"2. База данных\"."),
        MsgIcon::Information);
}
