#pragma once

#include <QDialog>

#include "ControlsOnDemand.h"

class QLabel;

// Information window: the application title as the version line, the icon and a short text.
// Its controls are built when it is first shown or one of them is first read.
class TfrmAbout : public QDialog, public ControlsOnDemand {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    void setVisible(bool visible) override;
    OnDemand<QLabel> lbVersion{this};
    OnDemand<QLabel> lbText{this};

protected:
    void showEvent(QShowEvent* event) override;
    void buildControls() override;
};
