#pragma once

#include <QObject>

// Data module: the local database session.
class TfrmData : public QObject {
    Q_OBJECT
public:
    explicit TfrmData(QObject* parent = nullptr);
};
