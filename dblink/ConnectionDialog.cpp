/*
 * A modal dialog for editing the program's connection string one field at a time.
 * setConnectionString parses a string into the widgets. connectionString() builds a string back
 * from only the fields that apply to the chosen driver, and cbxDriverChange enables exactly those
 * fields, so the two must agree. The test button builds the string and opens a separate connection
 * with it, leaving the shared connection untouched. Driver change, file and test handlers are
 * connected through guarded(...), while OK and Cancel go straight to accept and reject.
 */
#include "ConnectionDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Connection.h"
#include "Errors.h"
#include "Prompts.h"

namespace {
// The order matches the driver combo's items, which are added by index 0 to 4. Entry 0, SQLite, is
// the fallback when a string names no driver the combo holds.
const char* const kDrivers[] = {"QSQLITE", "QPSQL", "QMYSQL", "QIBASE", "QODBC"};
// The empty first entry stands for "no SslMode key". It is shown as the default text but stored as
// empty data, so an unset sslMode finds index 0.
const char* const kSslModes[] = {"", "disable", "prefer", "require", "verify-ca", "verify-full"};

// Creates a line edit owned by the parent and sets its object name, a shorter form used for the
// later fields.
QLineEdit* newEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
}  // namespace

TfrmConnectionString::TfrmConnectionString(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnectionString"));
    setWindowTitle(QStringLiteral("Строка подключения к базе данных"));
    setModal(true);

    cbxDriver = new QComboBox(this);
    cbxDriver->setObjectName(QStringLiteral("cbxDriver"));
    cbxDriver->addItem(QStringLiteral("SQLite (файл базы данных)"), QLatin1String(kDrivers[0]));
    cbxDriver->addItem(QStringLiteral("PostgreSQL (сервер)"), QLatin1String(kDrivers[1]));
    cbxDriver->addItem(QStringLiteral("MySQL / MariaDB (сервер)"), QLatin1String(kDrivers[2]));
    cbxDriver->addItem(QStringLiteral("Firebird (сервер)"), QLatin1String(kDrivers[3]));
    cbxDriver->addItem(QStringLiteral("ODBC (источник данных)"), QLatin1String(kDrivers[4]));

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
    // Port 0 shows the special text instead of a number, matching ConnectionParams' 0 for the
    // driver's default port.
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
    // Hidden as typed; shown on request.
    actShowPassword = edPassword->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    actShowPassword->setObjectName(QStringLiteral("actShowPassword"));
    actShowPassword->setCheckable(true);
    actShowPassword->setToolTip(QStringLiteral("Показать пароль"));
    // Echo mode and tooltip change together, so the tooltip always names what the next click will
    // do.
    connect(actShowPassword, &QAction::toggled, this, [this](bool on) {
        edPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        actShowPassword->setToolTip(on ? QStringLiteral("Скрыть пароль")
                                       : QStringLiteral("Показать пароль"));
    });
    edCharset = newEdit(this, "edCharset");
    edCharset->setPlaceholderText(QStringLiteral("UTF8"));
    cbxSslMode = new QComboBox(this);
    cbxSslMode->setObjectName(QStringLiteral("cbxSslMode"));
    // Each mode is both the item's text and its data; only the empty one gets a readable caption.
    for (const char* mode : kSslModes)
        cbxSslMode->addItem(*mode ? QLatin1String(mode) : QStringLiteral("по умолчанию"),
                            QLatin1String(mode));
    edSslRootCert = newEdit(this, "edSslRootCert");
    edSslCert = newEdit(this, "edSslCert");
    edSslKey = newEdit(this, "edSslKey");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Драйвер:"), cbxDriver);
    form->addRow(QStringLiteral("Файл базы данных:"), fileRow);
    form->addRow(QStringLiteral("Сервер:"), edHost);
    form->addRow(QStringLiteral("Порт:"), edPort);
    form->addRow(QStringLiteral("База данных:"), edDatabase);
    form->addRow(QStringLiteral("Источник данных ODBC:"), edDSN);
    form->addRow(QStringLiteral("Пользователь:"), edUser);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    form->addRow(QStringLiteral("Кодировка:"), edCharset);
    form->addRow(QStringLiteral("Режим TLS:"), cbxSslMode);
    form->addRow(QStringLiteral("Центр сертификации (CA):"), edSslRootCert);
    form->addRow(QStringLiteral("Сертификат клиента:"), edSslCert);
    form->addRow(QStringLiteral("Ключ клиента:"), edSslKey);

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
    // The first addItem changed the combo's index before this signal was connected, so the enabled
    // state for the initial driver is set here directly.
    cbxDriverChange();
    noteWindowCreated(QStringLiteral("TfrmConnectionString"));
}

// Blank or unparsable text leaves default params, so the dialog falls back to SQLite with empty
// fields instead of raising. For example, "Driver=QODBC;DSN=x" selects item 4 and puts x into
// edDSN.
void TfrmConnectionString::setConnectionString(const QString& text) {
    ConnectionParams p;
    if (!text.trimmed().isEmpty()) {
        try {
            p = parseConnectionString(text);
        } catch (const UserError&) {
            p = ConnectionParams();
        }
    }
    // A driver the combo does not hold gives findData -1, which selects item 0.
    const int index =
        cbxDriver->findData(p.driver.isEmpty() ? QLatin1String(kDrivers[0]) : p.driver);
    cbxDriver->setCurrentIndex(index < 0 ? 0 : index);
    // For SQLite the Database value is the file, so it goes to edFile; other engines show it in
    // edDatabase.
    const bool sqlite = cbxDriver->currentData().toString() == QLatin1String("QSQLITE");
    edFile->setText(sqlite ? p.database : QString());
    edDatabase->setText(sqlite ? QString() : p.database);
    edHost->setText(p.host);
    // QSpinBox clamps a value outside 0..65535 into the range.
    edPort->setValue(p.port);
    edDSN->setText(p.dsn);
    edUser->setText(p.user);
    edPassword->setText(p.password);
    edCharset->setText(p.charset);
    // A mode not among the combo's entries selects the default entry.
    const int mode = cbxSslMode->findData(p.sslMode);
    cbxSslMode->setCurrentIndex(mode < 0 ? 0 : mode);
    edSslRootCert->setText(p.sslRootCert);
    edSslCert->setText(p.sslCert);
    edSslKey->setText(p.sslKey);
    // setCurrentIndex emits nothing when the driver stays the same, so the enabled state is
    // refreshed here explicitly.
    cbxDriverChange();
}

// Values left in disabled fields are never written. SQLite gets only driver and file. ODBC gets a
// DSN but no host, port or charset. Firebird gets host, port and charset but no TLS keys, which
// only PostgreSQL and MySQL receive.
QString TfrmConnectionString::connectionString() const {
    ConnectionParams p;
    p.driver = cbxDriver->currentData().toString();
    if (p.driver == QLatin1String("QSQLITE")) {
        p.database = edFile->text().trimmed();
        return buildConnectionString(p);
    }
    if (p.driver == QLatin1String("QODBC")) {
        p.dsn = edDSN->text().trimmed();
    } else {
        p.host = edHost->text().trimmed();
        p.port = edPort->value();
        p.charset = edCharset->text().trimmed();
    }
    if (p.driver == QLatin1String("QPSQL") || p.driver == QLatin1String("QMYSQL")) {
        p.sslMode = cbxSslMode->currentData().toString();
        p.sslRootCert = edSslRootCert->text().trimmed();
        p.sslCert = edSslCert->text().trimmed();
        p.sslKey = edSslKey->text().trimmed();
    }
    p.database = edDatabase->text().trimmed();
    p.user = edUser->text().trimmed();
    // Not trimmed: leading or trailing spaces are kept as part of the password.
    p.password = edPassword->text();
    return buildConnectionString(p);
}

// Keeps the same grouping as connectionString(): file for SQLite, DSN for ODBC, host, port and
// charset for the other servers, and TLS fields only for PostgreSQL and MySQL.
void TfrmConnectionString::cbxDriverChange() {
    const QString d = cbxDriver->currentData().toString();
    const bool sqlite = d == QLatin1String("QSQLITE");
    const bool odbc = d == QLatin1String("QODBC");
    const bool server = !sqlite && !odbc;
    const bool tls = d == QLatin1String("QPSQL") || d == QLatin1String("QMYSQL");
    edFile->setEnabled(sqlite);
    btnFile->setEnabled(sqlite);
    edHost->setEnabled(server);
    edPort->setEnabled(server);
    edCharset->setEnabled(server);
    edDatabase->setEnabled(!sqlite);
    edDSN->setEnabled(odbc);
    edUser->setEnabled(!sqlite);
    edPassword->setEnabled(!sqlite);
    // The casts give the braced list a single element type, since the widgets are of different
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(cbxSslMode), static_cast<QWidget*>(edSslRootCert),
                       static_cast<QWidget*>(edSslCert), static_cast<QWidget*>(edSslKey)})
        w->setEnabled(tls);
}

// Save mode without an overwrite check lets the user name a file that does not exist yet, and
// picking an existing one asks nothing. The dialog starts in the program folder when the field is
// empty, else in the folder of the current path.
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
    // An empty result, as on cancel, leaves the field unchanged.
    if (!path.isEmpty()) edFile->setText(path);
}

// testConnection raises UserError when it cannot connect, so the success message is shown only
// after a connection opened and closed. The fields are tested as currently entered, before OK is
// pressed.
void TfrmConnectionString::btnTestClick() {
    testConnection(connectionString());
    showMessage(windowTitle(), QStringLiteral("Проверка подключения выполнена успешно."),
                MsgIcon::Information);
}
