#pragma once

#include <QDialog>
#include <functional>

#include "ControlsOnDemand.h"
#include "LoadedSettings.h"

class FieldEdit;
class MillimetreEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// Settings window: calibration, printer and font, print options, the organisation's
// requisites, forbidden characters, storage and fill types, the settings password. Opening it
// loads the settings anew into the settings in effect; "OK" checks, saves and loads them again;
// "Отмена" saves nothing, and the controls change nothing in effect before "OK". Its controls are
// built when it is first shown or one of them is first read (ControlsOnDemand).
class TfrmConfig : public DialogOnDemand {
    Q_OBJECT
public:
    // The window shows the settings as the program loaded them into `settings`, the settings in
    // effect, which its loads fill (they must outlive the window).
    TfrmConfig(ProgramSettings& settings, const LoadedSettings& loaded, QWidget* parent = nullptr);

    // The database configuration window that "Настройка БД" opens. Without one, the window
    // named "frmParamSet" among the program's windows is taken.
    void setDatabaseWindow(QDialog* window) { databaseWindow_ = window; }
    // Runs after a successful save, once the new settings are loaded: the main window arranges
    // its tabs for the fill type.
    void setSavedHandler(std::function<void()> handler) { savedHandler_ = std::move(handler); }
    // Runs after every load of the window (when it is shown, after a save) with the data
    // settings read: the program keeps them and chooses where certificates are stored.
    void setLoadedHandler(std::function<void(const DataSettings&)> handler) {
        loadedHandler_ = std::move(handler);
    }
    // How the window reaches the printer: the printer choice of the blank (false when the user
    // cancels it) and the calibration test page on the printer chosen, its captions in the style
    // of the given font.
    struct Printing {
        std::function<bool()> choosePrinter;
        std::function<void(const QFont& captionStyle)> printTestPage;
    };
    void setPrinting(Printing printing) { printing_ = std::move(printing); }

    // The settings loaded anew (loadSettingsInEffect), then FillControls; showing the window also
    // says, once, which stored values were out of range and read as their defaults
    // (loadNoticesText).
    void FormShow();
    static QString loadNoticesText(const QStringList& notices);
    // The settings in effect, and the data settings of the latest load, into the controls.
    void FillControls();
    // The data settings of the latest load, as the window shows them.
    const DataSettings& loadedData() const { return loaded_.data; }
    // The controls into the settings store (the printer and the print font as they stand).
    void SaveSettings();
    // The print font in pnlFont (its description written in the font itself) and its colour
    // in pnlFontColor.
    void ShowFontProperties();
    // The calibration test page on the selected printer, its captions in this window's font
    // style.
    void PrintTestPage();

    void btnFontClick();
    void btnPrinterClick();
    void btnPrintTestClick();
    void btnDBConfigClick();
    void btnSaveClick();
    void cbNoCutOffCouponPrintClick();
    // The settings password: set after confirming it in the password prompt.
    void btnSetPasswordClick();
    void edPasswordChange();
    // The password typed so far, the one the set button stores.
    const QString& pendingPassword() const { return pendingPassword_; }

    // The four calibration values and the cell, in millimetres.
    OnDemand<MillimetreEdit> edPrintArea_LeftMargin{this};
    OnDemand<MillimetreEdit> edPrintArea_TopMargin{this};
    OnDemand<MillimetreEdit> edTestBoxHeight{this};
    OnDemand<MillimetreEdit> edTestBoxWidth{this};
    OnDemand<MillimetreEdit> edCellWidth{this};
    OnDemand<MillimetreEdit> edCellHeight{this};
    // Whose calibration the six values are: the selected printer's own stored one, or the
    // current values for a printer that has none yet.
    OnDemand<QLabel> lbCalibrationPrinter{this};
    // Why a millimetre edit refused its text (hidden while none does).
    OnDemand<QLabel> lbMillimetreProblem{this};
    OnDemand<QCheckBox> cbNoMarksPrint{this};
    OnDemand<QCheckBox> cbNoLastLinePrint{this};
    OnDemand<QCheckBox> cbPrintGrid{this};
    OnDemand<QCheckBox> cbNoCutOffCouponPrint{this};
    OnDemand<FieldEdit> edMedOrgName{this};
    OnDemand<FieldEdit> edMedOrgAddress{this};
    OnDemand<FieldEdit> edLpuOGRN{this};
    OnDemand<FieldEdit> edPrefix{this};
    OnDemand<FieldEdit> edForbiddenSymbols{this};
    OnDemand<QPushButton> btnFont{this};
    OnDemand<QLabel> pnlFont{this};
    OnDemand<QFrame> pnlFontColor{this};
    OnDemand<QPushButton> btnPrinter{this};
    OnDemand<QLabel> pnlPrinter{this};
    OnDemand<QPushButton> btnPrintTest{this};
    OnDemand<QPushButton> btnDBConfig{this};
    OnDemand<QComboBox> cbxSaveType{this};
    OnDemand<QComboBox> cbxFillType{this};
    OnDemand<FieldEdit> edPassword{this};
    OnDemand<QPushButton> btnSetPassword{this};
    OnDemand<QPushButton> btnSave{this};
    OnDemand<QPushButton> btnCancel{this};

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The controls, filled with the settings the window was created with (FillControls).
    void buildControls() override;

private:
    void createControls();
    void showPrinter();
    // After a printer was chosen: the printer panel, and the printer's own calibration in the
    // six edits when one is stored for it (the choice put it into effect already).
    void printerChosen();
    // A load of the settings into the window: kept, shown, and handed to the loaded handler.
    void showLoaded(const LoadedSettings& loaded);
    void showCalibrationSource(bool justApplied);
    // The six millimetre values in effect into their edits.
    void showCalibration();
    void showMillimetreProblem();
    QList<MillimetreEdit*> millimetreEdits() const;
    // One save warning; true when the user answers Yes.
    bool confirmWarning(const QString& caption, const QString& text);

    // Where the six values shown come from, and the values as shown: OK stores a calibration
    // only when the user changed them.
    ProgramSettings& settings_;
    LoadedSettings loaded_;
    CalibrationSource calibrationSource_ = CalibrationSource::None;
    QList<double> shownCalibration_;
    QDialog* databaseWindow_ = nullptr;
    std::function<void()> savedHandler_;
    std::function<void(const DataSettings&)> loadedHandler_;
    Printing printing_;
    QString pendingPassword_;
    void showLoadNotices();
    QStringList noticesShown_;
};
