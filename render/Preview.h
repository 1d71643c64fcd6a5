#pragma once

#include <QDialog>

// Preview of the certificate over the scan of an empty blank.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
};
