#pragma once

#include <QHash>
#include <QWidget>

#include "AppWindows.h"
#include "Certificate.h"
#include "FieldCatalogue.h"

class EditableCombo;
class QCheckBox;
class QGridLayout;
class QLabel;
class QSqlRecord;
class QPushButton;
class QToolButton;
class QTabWidget;
class TBlankFields;
class CertificateStore;
class StorageInUse;
class TLogicalErrorList;
class TfrmDBGrid;
struct DataSettings;
struct ProgramSettings;

// The main window: the certificate record on six tab pages, the print option strip and the
// button bar. Each field control's objectName is its field name; the window is the record.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // The window saves and opens certificates through the store in use, and arranges its tabs
    // and buttons by the data settings in effect, both held by `storage`; it fills, checks,
    // previews and prints the blank with the settings in effect, `settings` (the case-history
    // prefix, the forbidden characters, the calibration). Both outlive the window.
    TfrmMain(const StorageInUse& storage, ProgramSettings& settings, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The data settings in effect and the certificate store they chose.
    const DataSettings& dataSettings() const;
    CertificateStore& store() const;

    // --- The certificate shown
    // The certificate as the window shows it, with the organisation's requisites of the
    // settings window and the box "no requisites".
    Certificate certificate() const;
    // Clears the window (as "Новый ЛН", the warning marks off) and shows the certificate: its
    // fields as if entered, then the load rules.
    void show(const Certificate& certificate);
    // Shows the certificate on the window as it stands (cleared by the caller): every field the
    // certificate has set, in the order they were written, as if entered (so the change rules
    // run), then the load rules. The organisation's requisites and the box "no requisites" stay
    // the window's own.
    void showFields(const Certificate& certificate);
    using QWidget::show;

    // The other windows of the program (settings, information, support, preview, register),
    // given by whoever made them; a window made alone makes its own register window only.
    void setWindows(AppWindows* windows) { windows_ = windows ? windows : &alone_; }

    // --- One field at a time, by its name (case-insensitive; an unknown name reads as empty
    // and is ignored when written)
    // The value as shown: an edit's text, a date edit's text, a numeric edit's display text, a
    // combo box's text (the whole item text of a code list, empty for no item).
    QString fieldText(const QString& name) const;
    // Selected item of a list field (-1 none); -1 for other kinds.
    int fieldItemIndex(const QString& name) const;
    // Items of a list field.
    QStringList fieldItems(const QString& name) const;
    // Value of a number field (0 for other kinds).
    double fieldNumber(const QString& name) const;
    // Day number of a date field (0: no date, or a text that is no date).
    int fieldDate(const QString& name) const;
    // Writing applies a value as if entered: the change rules of edits and date edits run;
    // combo boxes start no rule when set by program. Text of an edit or date edit; for a list,
    // its text with no item selected.
    void setFieldText(const QString& name, const QString& text);
    void setFieldNumber(const QString& name, double value);
    void setFieldDate(const QString& name, int day);
    void setFieldItemIndex(const QString& name, int index);
    // One of the organisation placeholders ("{ЛПУ_Название}", "{ЛПУ_Адрес}", "{ЛПУ_ОГРН}") as
    // currently shown in the settings window.
    QString organisationText(const QString& placeholder) const;
    // The item of the list type as its change rule last stored it.
    int listTypeIndex() const { return ListTypeIndex; }
    bool noRequisites() const { return NoRequisitesFlag; }
    void warningsOff() { SetWarningOff(); }
    // The warning marks on the named controls.
    void warningsOn(const QStringList& controlNames);

    // --- Warnings of the logical check (MainFormPrint.cpp)
    // Marks the controls named by the findings (red frame, background 240/202/166).
    void SetWarningOn(const TLogicalErrorList* list);
    // Unmarks every edit, date edit and combo box of the window.
    void SetWarningOff();
    // The controls named by the latest logical check (print, or print from the preview), which
    // the marks show again after the preview; cleared by forgetCheck.
    const QStringList& checkedFindings() const { return checkedFindings_; }
    void forgetCheck() { checkedFindings_.clear(); }
    // The change rules that end every load of a certificate (from a file or the register): the
    // list type, the workplace kind and the disability cause decide which fields are enabled
    // and what the date labels say.
    void applyLoadedCertificateRules();
    void resetFields() { ResetFields(); }
    // What a row picked in the register window goes to (the register target): the whole
    // certificate, or the editable list of that field name; neither when both say no.
    bool registerTargetIsCertificate() const { return RegisterTarget == this; }
    QString registerTargetList() const;

    // The control of a field (case-insensitive name), nullptr when there is none.
    QWidget* fieldWidget(const QString& name) const;
    template <typename T>
    T* fieldAs(const QString& name) const {
        return qobject_cast<T*>(fieldWidget(name));
    }
    // The tab page of a tab, and the page control.
    QWidget* tabPage(FieldTab tab) const { return pages_[int(tab)]; }
    QTabWidget* pageControl() const { return pageControl_; }

    // Window-level values shared with the checks, the layouts and the register window.
    int ListTypeIndex = 0;
    bool NoRequisitesFlag = false;
    QObject* RegisterTarget = nullptr;

    // --- Reset and the dependent states
    void ResetFields();
    void cbxListTypeChange();
    void cbxPatientWorkplaceChange();
    void cbxDisabilityCode1Change();
    void cbxDisabilityCode3Change();
    void cbNoRequisitesClick();

    // --- Entry rules
    void ActivateTabs();
    void ArrangeDropDownWidth();
    void edPatientSecondNameChange();
    void edHistoryNumberChange();
    void cbxPatientWorkPlaceNameChange();
    void cbxEmployerChange();
    void TextEditKeyPress(QChar& key);
    void CommonComboBoxKeyPress(QChar& key);
    void edIsContinuationOfListKeyPress(QChar& key);
    void SingleFieldEnter(QObject* list);
    void LoadSickDays();
    void cbxSickDays_1KeyUp(int period, int key, bool dropDownOpen);
    // End date of period 1, 2 or 3 from its start date and its day count.
    void cbxSickDaysChange(int period);
    double ExtractSickDaysFromText(const QString& text);
    // The number of days of a day-count text as ExtractSickDaysFromText reads it, without the
    // message: false (days 1) with the message's text when it is no number.
    static bool sickDaysFromText(const QString& text, double* days, QString* message);
    // Every date and number field holds a value or nothing: true. Otherwise each wrong entry is
    // marked, one message names them all, the first gets the focus, and the answer is false;
    // saving, updating, previewing and printing stop there, so no impossible date or amount is
    // stored or printed as empty or as 0.
    bool entriesAreValid();

    // --- Certificate text file, whichever store is in use
    void SaveListToFile();
    void LoadListFromFile();
    // "ЛН - " and the patient's name: the name the save dialog proposes.
    QString proposedFileName() const;

    // --- Certificate register, whichever store is in use
    void SaveListToDatabase();
    void UpdateListInDatabase();
    void ShowQuendrals();
    // The register window of the program.
    TfrmDBGrid* registerWindow();
    // The register window on the template's rows, for the register target: a picked row
    // replaces the certificate (showRegisterRow), a picked text goes to the target list.
    void openRegister(const QString& templateText);
    // Shows the certificate of a register row, keeps the row for the update and names the
    // row's values that reached no field.
    void showRegisterRow(const QSqlRecord& row, const QStringList& keyFields);

    // --- Lookup lists: doctors' names, doctors' posts, employers (MainFormLookups.cpp)
    // Key released in a combo box of a list: Enter adds its text, Delete with the drop-down
    // open removes the highlighted entry; where the store in use keeps the lists.
    void cbxWorkFreeDoctorKeyUp(EditableCombo* box, int key, bool dropDownOpen);
    void cbxWorkFreeDoctorPostKeyUp(EditableCombo* box, int key, bool dropDownOpen);
    void cbxPatientWorkPlaceNameKeyUp(EditableCombo* box, int key, bool dropDownOpen);
    void SaveDoctorsToRegistry(EditableCombo* box, int key, bool dropDownOpen);
    void SaveDoctorPostsToRegistry(EditableCombo* box, int key, bool dropDownOpen);
    void SaveEmployersToRegistry(EditableCombo* box, int key, bool dropDownOpen);
    void SaveDoctorsToDataBase(EditableCombo* box, int key, bool dropDownOpen);
    void SaveDoctorPostsToDataBase(EditableCombo* box, int key, bool dropDownOpen);
    void SaveEmployersToDataBase(EditableCombo* box, int key, bool dropDownOpen);
    void LoadNamesFromRegistry();
    void LoadNamesFromDatabase();
    void LoadPositionsFromRegistry();
    void LoadPositionsFromDatabase();
    void LoadEmployersFromRegistry();
    void LoadEmployersFromDatabase();
    // The three lists in order, from where the store in use keeps them; a list that fails
    // to load keeps its entries and the next one is loaded all the same.
    void LoadLookupLists();
    // Pick buttons: the list's select template in the register window.
    void btnEmployerDBClick();
    void btnEmployerDB2Click();
    void btnPostsDBClick();
    void btnDoctorsDBClick();

    QToolButton* btnEmployerDB = nullptr;
    QToolButton* btnEmployerDB2 = nullptr;
    QToolButton* btnPostsDB = nullptr;
    QToolButton* btnDoctorsDB = nullptr;
    QToolButton* btnDoctor = nullptr;

    // --- Button bar
    void btnSaveClick();
    void btnUpdateClick();
    void btnLoadClick();
    void btnResetClick();
    void btnConfigClick();
    void btnAboutClick();
    void btnSupportClick();
    // The user guide (also F1).
    void btnHelpClick();
    void btnPreviewClick();
    // Shows the preview of a filled blank, modally (MainFormPreview.cpp).
    void PrintPreview(const TBlankFields& blank);
    void btnPrintClick();
    void btnCloseClick();

    QLabel* lbDate1 = nullptr;
    QLabel* lbDate2 = nullptr;
    QCheckBox* cbNoRequisites = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnConfig = nullptr;
    QPushButton* btnAbout = nullptr;
    QPushButton* btnSupport = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    // The status line beside the print option: what the last action stored ("ЛН сохранен в файл
    // ...", "ЛН внесен в реестр"); emptied by the next action or change of the certificate.
    QLabel* lbStatus = nullptr;
    void showStatus(const QString& text);
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab goes on across the pages in the order of the blank: from a page's last field to the
    // next shown page's first, Shift+Tab from its first back to the one before's last; from the
    // empty start date of a further period with nothing after it in the table, past the table.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void createFields();
    // The grid of a page, not yet set on it: a page is laid out when it is first in front
    // (layOutPage), not at start.
    QGridLayout* pageGrid(FieldTab tab);
    void layOutPage(int index);
    void buildPatientTab();
    void buildDisabilityTab();
    void buildWorkFreeTab();
    void buildRegimenTab();
    void buildExpertTab();
    void buildEmployerTab();
    QWidget* buildLeftStrip();
    QWidget* buildButtonBar();
    void setUpTabOrder();
    void connectEntryRules();
    void connectLookupLists();
    // The buttons of the bar that act on the certificate: save, update, open, new, settings,
    // preview, print.
    void connectActions();
    // A pick button beside a lookup list's combo box.
    QToolButton* makePickButton(const char* name, const QString& hint, QWidget* parent);
    void cyclePages(bool forward);
    // Shows the page and puts the focus in its first field that takes it, in the order of the
    // blank (its last with atEnd).
    void enterPage(int index, bool atEnd = false);
    // The first field of the page that takes the focus (the last with last), in the order of
    // the blank; null when none does.
    QWidget* pageStop(int index, bool last) const;
    // The next shown page before or after this one, or -1.
    int shownPage(int from, bool forward) const;
    // Where Tab (next) or Shift+Tab goes from the field in the blank's own order across pages;
    // null where the window's focus chain decides.
    QWidget* tabTarget(QWidget* from, bool next) const;
    // The field a widget belongs to: an editable combo box's line edit stands for the box.
    QWidget* fieldOf(QWidget* w) const;
    void focusMoved(QWidget* from, QWidget* to);
    QLabel* labelFor(const QString& fieldName, QWidget* parent);

    QTabWidget* pageControl_ = nullptr;
    QWidget* pages_[kTabCount] = {};
    QGridLayout* pageLayouts_[kTabCount] = {};  // the grids of the pages not yet laid out
    const StorageInUse& storage_;
    ProgramSettings& settings_;
    // The controls named by the findings of the latest logical check.
    QStringList checkedFindings_;
    AppWindows alone_;  // the windows of a main window made alone: the register only
    AppWindows* windows_ = &alone_;
    QHash<QString, QWidget*> fields_;  // lower-case name -> control
    QList<QWidget*> tabChain_;         // fields in the order of the paper blank
    bool shown_ = false;
    bool resetting_ = false;  // the reset state is empty: no prefix rule while resetting
    bool prefixingHistoryNumber_ = false;  // edHistoryNumberChange is running
    QString statusFull_;      // the status line's text, whole (the label may elide it)
    // The day-count text of each period that was last reported as no number: it is reported
    // once, not again when the focus leaves the box or the message box takes the focus.
    QString sickDaysReported_[3];
};
