#pragma once

#include <QObject>

#include "LocalSession.h"

// Data module: the local database session and its database.
class TfrmData : public QObject {
    Q_OBJECT
public:
    explicit TfrmData(QObject* parent = nullptr);
    ~TfrmData() override;

    LocalSession Session1;
    LocalDatabase Database;

    // Prepares the session and opens the local database of the folder with the driver; the
    // net-file folder is the local folder when netFileInFolder is on. Raises on failure.
    void OpenBDE(const QString& folder, const QString& driver, bool netFileInFolder);
};

// The data module of the running program (nullptr before it is created).
TfrmData* frmData();
