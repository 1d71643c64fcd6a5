#pragma once

#include <QDialog>

// Windows that exist for the whole run but are seldom opened build their controls when they are
// first needed, not when they are created at start: when the window is first shown, or when a
// caller first reads one of its controls.
//
//     class TfrmSome : public DialogOnDemand {
//         OnDemand<QLineEdit> edName{this};  // reading it builds the controls
//     protected:
//         void buildControls() override;  // assigns edName = new QLineEdit(this); ...
//     };

class ControlsOnDemand {
public:
    ControlsOnDemand() = default;
    ControlsOnDemand(const ControlsOnDemand&) = delete;
    ControlsOnDemand& operator=(const ControlsOnDemand&) = delete;

    // Builds the controls unless they are built (or being built) already. A const reader may
    // build them too: to a caller they were there all along.
    void ensureControls() const {
        if (controlsBuilt_) return;
        controlsBuilt_ = true;
        const_cast<ControlsOnDemand*>(this)->buildControls();
    }
    bool controlsBuilt() const { return controlsBuilt_; }

protected:
    ~ControlsOnDemand() = default;
    // Creates the controls and shows in them what the window was created with.
    virtual void buildControls() = 0;

private:
    mutable bool controlsBuilt_ = false;
};

// A control of such a window: reading it builds the window's controls first, so a reader never
// meets a control not yet made. While the controls are being built it is read as it stands.
template <typename Control>
class OnDemand {
public:
    explicit OnDemand(const ControlsOnDemand* window) : window_(window) {}
    // A copy (a list of controls, say) holds the control itself: it is built first.
    OnDemand(const OnDemand& other) : window_(other.window_), control_(other.get()) {}
    OnDemand& operator=(const OnDemand&) = delete;

    OnDemand& operator=(Control* control) {
        control_ = control;
        return *this;
    }
    Control* get() const {
        window_->ensureControls();
        return control_;
    }
    operator Control*() const { return get(); }
    Control* operator->() const { return get(); }

private:
    const ControlsOnDemand* window_;
    Control* control_ = nullptr;
};

// A dialog of such a window: shown, it builds its controls first.
class DialogOnDemand : public QDialog, public ControlsOnDemand {
public:
    using QDialog::QDialog;
    void setVisible(bool visible) override {
        if (visible) ensureControls();
        QDialog::setVisible(visible);
    }
};
