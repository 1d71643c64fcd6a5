#pragma once

#include <QDialog>

#include "ControlsOnDemand.h"

class QPlainTextEdit;
class QPushButton;

// Shows a query template turned into SQL. Its controls are built when it is first shown or one
// of them is first read.
class TfrmCheckQuery : public DialogOnDemand {
    Q_OBJECT
public:
    explicit TfrmCheckQuery(QWidget* parent = nullptr);
    ~TfrmCheckQuery() override;

    // Puts the SQL text into the window (replacing what was there) and shows it modally,
    // centred over the window that asks.
    void showQuery(const QString& sql, QWidget* opener = nullptr);

    OnDemand<QPlainTextEdit> memCheckQuery{this};
    OnDemand<QPushButton> btnClose{this};

protected:
    void buildControls() override;
};

// The query check window of the running program (nullptr before it is created).
TfrmCheckQuery* frmCheckQuery();
