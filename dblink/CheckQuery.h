#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Shows a query template turned into SQL.
class TfrmCheckQuery : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckQuery(QWidget* parent = nullptr);
    ~TfrmCheckQuery() override;

    // Puts the SQL text into the window (replacing what was there) and shows it modally,
    // centred over the window that asks.
    void showQuery(const QString& sql, QWidget* opener = nullptr);

    QPlainTextEdit* memCheckQuery = nullptr;
    QPushButton* btnClose = nullptr;
};

// The query check window of the running program (nullptr before it is created).
TfrmCheckQuery* frmCheckQuery();
