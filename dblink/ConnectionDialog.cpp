#include "ConnectionDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Connection.h"
#include "Errors.h"
#include "Prompts.h"

namespace {
const char* const kDrivers[] = {"QSQLITE", "QPSQL", "QODBC"};
}

TfrmConnectionString::TfrmConnectionString(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnectionString"));
    setWindowTitle(QStringLiteral("Строка подключения к базе данных"));
    setModal(true);

    cbxDriver = new QComboBox(this);
    cbxDriver->setObjectName(QStringLiteral("cbxDriver"));
    cbxDriver->addItem(QStringLiteral("SQLite (файл базы данных)"), QLatin1String(kDrivers[0]));
    cbxDriver->addItem(QStringLiteral("PostgreSQL (сервер)"), QLatin1String(kDrivers[1]));
    cbxDriver->addItem(QStringLiteral("ODBC (источник данных)"), QLatin1String(kDrivers[2]));

    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    btnFile = new QPushButton(QStringLiteral("..."), this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile);
    fileRow->addWidget(btnFile);

    edHost = new QLineEdit(this);
    edHost->setObjectName(QStringLiteral("edHost"));
    edPort = new QSpinBox(this);
    edPort->setObjectName(QStringLiteral("edPort"));
    edPort->setRange(0, 65535);
    edPort->setSpecialValueText(QStringLiteral("по умолчанию"));
    edDatabase = new QLineEdit(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edDSN = new QLineEdit(this);
    edDSN->setObjectName(QStringLiteral("edDSN"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Драйвер:"), cbxDriver);
    form->addRow(QStringLiteral("Файл базы данных:"), fileRow);
    form->addRow(QStringLiteral("Сервер:"), edHost);
    form->addRow(QStringLiteral("Порт:"), edPort);
    form->addRow(QStringLiteral("База данных:"), edDatabase);
    form->addRow(QStringLiteral("Источник данных ODBC:"), edDSN);
    form->addRow(QStringLiteral("Пользователь:"), edUser);
    form->addRow(QStringLiteral("Пароль:"), edPassword);

    btnTest = new QPushButton(QStringLiteral("Проверить подключение"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(cbxDriver, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxDriverChange(); }));
    connect(btnFile, &QPushButton::clicked, this, guarded([this] { btnFileClick(); }));
    connect(btnTest, &QPushButton::clicked, this, guarded([this] { btnTestClick(); }));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    cbxDriverChange();
    noteWindowCreated(QStringLiteral("TfrmConnectionString"));
}

void TfrmConnectionString::setConnectionString(const QString& text) {
    ConnectionParams p;
    if (!text.trimmed().isEmpty()) {
        try {
            p = parseConnectionString(text);
        } catch (const UserError&) {
            p = ConnectionParams();
        }
    }
    const int index =
        cbxDriver->findData(p.driver.isEmpty() ? QLatin1String(kDrivers[0]) : p.driver);
    cbxDriver->setCurrentIndex(index < 0 ? 0 : index);
    const bool sqlite = cbxDriver->currentData().toString() == QLatin1String("QSQLITE");
    edFile->setText(sqlite ? p.database : QString());
    edDatabase->setText(sqlite ? QString() : p.database);
    edHost->setText(p.host);
    edPort->setValue(p.port);
    edDSN->setText(p.dsn);
    edUser->setText(p.user);
    edPassword->setText(p.password);
    cbxDriverChange();
}

QString TfrmConnectionString::connectionString() const {
    ConnectionParams p;
    p.driver = cbxDriver->currentData().toString();
    if (p.driver == QLatin1String("QSQLITE")) {
        p.database = edFile->text().trimmed();
        return buildConnectionString(p);
    }
    if (p.driver == QLatin1String("QPSQL")) {
        p.host = edHost->text().trimmed();
        p.port = edPort->value();
        p.database = edDatabase->text().trimmed();
    } else {
        p.dsn = edDSN->text().trimmed();
        p.database = edDatabase->text().trimmed();
    }
    p.user = edUser->text().trimmed();
    p.password = edPassword->text();
    return buildConnectionString(p);
}

void TfrmConnectionString::cbxDriverChange() {
    const QString d = cbxDriver->currentData().toString();
    const bool sqlite = d == QLatin1String("QSQLITE");
    const bool server = d == QLatin1String("QPSQL");
    const bool odbc = d == QLatin1String("QODBC");
    edFile->setEnabled(sqlite);
    btnFile->setEnabled(sqlite);
    edHost->setEnabled(server);
    edPort->setEnabled(server);
    edDatabase->setEnabled(server || odbc);
    edDSN->setEnabled(odbc);
    edUser->setEnabled(!sqlite);
    edPassword->setEnabled(!sqlite);
}

void TfrmConnectionString::btnFileClick() {
    FileDialogRequest r;
    r.mode = FileDialogRequest::Save;
    r.confirmOverwrite = false;
    r.caption = QStringLiteral("Файл базы данных");
    r.directory =
        edFile->text().isEmpty() ? programFolder() : QFileInfo(edFile->text()).absolutePath();
    r.fileName = edFile->text();
    r.filter = QStringLiteral("Базы данных SQLite (*.sqlite *.db);;Все файлы (*)");
    r.defaultSuffix = QStringLiteral("sqlite");
    const QString path = prompter().fileDialog(r);
    if (!path.isEmpty()) edFile->setText(path);
}

void TfrmConnectionString::btnTestClick() {
    testConnection(connectionString());
    showMessage(windowTitle(), QStringLiteral("Проверка подключения выполнена успешно."),
                MsgIcon::Information);
}
