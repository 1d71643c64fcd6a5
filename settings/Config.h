#pragma once

#include <QDialog>

// Settings window: calibration, printer and font, print options, the organisation's
// requisites, forbidden characters, storage and fill types, the settings password.
class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfig(QWidget* parent = nullptr);
};
