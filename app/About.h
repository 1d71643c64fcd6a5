#pragma once

#include <QDialog>

#include "ControlsOnDemand.h"

class QLabel;

// Information window: the application title as the version line, the icon and a short text.
// Its controls are built when it is first shown or one of them is first read.
class TfrmAbout : public DialogOnDemand {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    OnDemand<QLabel> lbVersion{this};
    OnDemand<QLabel> lbText{this};

protected:
    void showEvent(QShowEvent* event) override;
    void buildControls() override;
};
