#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The program's own dialog that builds a connection string: driver, database file or server
// (host, port, database, charset, TLS mode and files), user, password or an ODBC data source,
// and a test of the connection. Only the fields of the chosen driver are enabled and written.
class TfrmConnectionString : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnectionString(QWidget* parent = nullptr);

    // Shows the parts of a string in the controls (an unreadable string leaves them empty).
    void setConnectionString(const QString& text);
    // The string the controls make.
    QString connectionString() const;

    QComboBox* cbxDriver = nullptr;  // "QSQLITE", "QPSQL", "QMYSQL", "QIBASE", "QODBC"
    QLineEdit* edFile = nullptr;
    QPushButton* btnFile = nullptr;
    QLineEdit* edHost = nullptr;
    QSpinBox* edPort = nullptr;  // 0: the driver's default
    QLineEdit* edDatabase = nullptr;
    QLineEdit* edDSN = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QAction* actShowPassword = nullptr;  // in edPassword: shows the password while on
    QLineEdit* edCharset = nullptr;
    QComboBox* cbxSslMode = nullptr;  // data "": the driver's default
    QLineEdit* edSslRootCert = nullptr;
    QLineEdit* edSslCert = nullptr;
    QLineEdit* edSslKey = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void cbxDriverChange();
    void btnFileClick();
    void btnTestClick();
};
