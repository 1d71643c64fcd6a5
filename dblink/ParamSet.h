#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "ControlsOnDemand.h"
#include "DatabaseStart.h"
#include "MatchingList.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class PlaceholderMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Database configuration window: connection, query templates, matching list. Its controls are
// built when it is first shown or one of them is first read (ControlsOnDemand).
class TfrmParamSet : public DialogOnDemand {
    Q_OBJECT
public:
    // The window shows the database link as the program started it.
    explicit TfrmParamSet(const DatabaseStart& start, QWidget* parent = nullptr);

    // The certificate the query check and the field-name lookup fill templates from (the
    // certificate of the main window); an empty one when not given.
    std::function<Certificate()> shownCertificate;
    // The items a field of the main window offers (the value choices of a list's placeholder).
    std::function<QStringList(const QString& fieldName)> shownItems;

    // --- Tab "Настройка баз данных"
    // Reads the connection settings into the window and connects as they say
    // (connectAsConfigured); raises the error of a chosen connection that fails (its status
    // label turned red first).
    void ReadConfig();
    // Writes the window's connection settings to the store.
    void SaveConfig();
    // Prepares the local database session and opens the local database of the window.
    void OpenBDE();
    // Closes the shared connection, selects the default database of the window and opens it.
    void ConnectToServer();
    static void EnableGroup(QGroupBox* group, bool on);
    void EnableConnectClick();
    void btnMakeConnectionStringClick();
    void btnTurnOnServerClick();
    void edSQLDBDirButtonClick();
    void edConfigFileButtonClick();
    void cbxSaveConfigTypeChange();
    // The ready-made register on the engine of a driver: a new SQLite file where the user
    // chooses, or the database a connection string names. Creates its tables (or uses them
    // when they are all there), then replaces the templates and the matching list, saves them
    // with the connection settings and connects; nothing of the user's changes before that.
    void btnReadyRegisterClick(const QString& driver);
    // The menu of btnReadyRegister: one action per engine.
    void buildReadyRegisterMenu();

    // --- Tab "Запросы..."
    void LoadQueries();
    void SaveQueries();
    void treeQueryChange();
    void QueryPageControlChange();
    void btnCheckQueryClick();
    // The editor of template k.
    QPlainTextEdit* templateEditor(int index) const { return editors().value(index); }
    // Inserts a placeholder at the caret of the editor that opened the insertion menu.
    void PopupClick(const QString& placeholder);
    // Opens the insertion menu for an editor.
    void showInsertionMenu(QPlainTextEdit* editor, const QPoint& globalPos);
    // Rebuilds the insertion menu for the screen the window is on.
    void BuildInsertionMenu();

    // --- Tab "Соответствия..."
    void LoadChoices(const QString& placeholder);
    // Runs the field-list lookup of template k (0, 1, 5, 8 or 11).
    void FillFieldList(int templateIndex);
    void lvParamsSelectItem();
    void lvParamsColumnClick(int column);
    void btnAddParamClick();
    void btnUpdateParamClick();
    void btnDeleteParamClick();
    // Rows of the matching table as shown, top to bottom.
    QList<MatchRow> matchRows() const;
    void setMatchRows(const QList<MatchRow>& rows);

    // --- Buttons
    void btnSaveClick();
    void btnCancelClick();
    // Escape and "Отмена": when something was changed since the window was shown, asks whether
    // to save; "Нет" closes without saving and brings back the stored connection.
    void reject() override;
    // Something differs from what the window showed when it was opened.
    bool hasUnsavedChanges() const;

    // The connection string of the window (edConnectionString shows it with the password
    // hidden unless btnShowPassword is down).
    QString connectionText() const {
        ensureControls();
        return connectionString_;
    }
    void setConnectionText(const QString& text);
    // What the configuration still lacks, in words ("" when the register can be used).
    QString configurationGaps() const;
    void updateConfigState();

    OnDemand<QTabWidget> PageControl{this};
    OnDemand<QPushButton> btnSave{this};
    OnDemand<QPushButton> btnCancel{this};

    OnDemand<QRadioButton> rbTryToConnectBDE{this};
    OnDemand<QRadioButton> rbTryToConnectADO{this};
    OnDemand<QRadioButton> rbDoNotConnect{this};
    OnDemand<QLabel> lbBDEConnection{this};
    OnDemand<QLabel> lbADOConnection{this};
    OnDemand<QGroupBox> gbBDE{this};
    OnDemand<QGroupBox> gbADO{this};
    OnDemand<QLineEdit> edSQLDBDir{this};
    OnDemand<QToolButton> edSQLDBDirButton{this};
    OnDemand<QComboBox> cbxDriver{this};
    OnDemand<QCheckBox> cbNetFile{this};
    OnDemand<QLineEdit> edConnectionString{this};
    OnDemand<QToolButton> btnShowPassword{this};
    OnDemand<QPushButton> btnMakeConnectionString{this};
    OnDemand<QLineEdit> edDefaultDatabase{this};
    OnDemand<QPushButton> btnTurnOnServer{this};
    OnDemand<QCheckBox> cbSpecDateTimeFormat{this};
    OnDemand<QComboBox> cbxSaveConfigType{this};
    OnDemand<QLineEdit> edConfigFile{this};
    OnDemand<QToolButton> edConfigFileButton{this};
    OnDemand<QToolButton> btnReadyRegister{this};  // its menu offers one item per engine

    OnDemand<QTreeWidget> treeQuery{this};
    OnDemand<QTabWidget> QueryPageControl{this};
    OnDemand<QPushButton> btnCheckQuery{this};
    OnDemand<PlaceholderMenu> popupMenu{this};

    OnDemand<QComboBox> cbxParamName{this};
    OnDemand<QComboBox> cbxParamValue{this};
    OnDemand<QLineEdit> edNewValue{this};
    OnDemand<QComboBox> cbxPrefixSuffix{this};
    OnDemand<QComboBox> cbxFieldName{this};
    OnDemand<QLineEdit> edFieldTitle{this};
    OnDemand<QToolButton> btnFieldListName{this};
    OnDemand<QMenu> popFieldList{this};
    OnDemand<QLabel> lbDescr{this};
    OnDemand<QPushButton> btnAddParam{this};
    OnDemand<QPushButton> btnDeleteParam{this};
    OnDemand<QPushButton> btnUpdateParam{this};
    OnDemand<QTreeWidget> lvParams{this};
    OnDemand<QLabel> lbNullHint{this};
    OnDemand<QLabel> lbConfigState{this};  // below the tabs: what the configuration still lacks

protected:
    void showEvent(QShowEvent* event) override;
    // The controls, showing the link as the program started it.
    void buildControls() override;

private:
    void FormCreate(const DatabaseStart& start);
    void FormShow();
    // The connection settings into the controls of the tab "Настройка баз данных".
    void showConfig(const DbConfig& config);
    // The status label of the way tried: green when connected, red when not.
    void showConnected(ConnectWay tried, bool connected);
    QWidget* buildDatabaseTab();
    QWidget* buildQueriesTab();
    QWidget* buildMatchingTab();
    void setStatus(QLabel* label, bool ok);
    QTreeWidgetItem* addRow(const MatchRow& row);
    void setRow(QTreeWidgetItem* item, const MatchRow& row);
    MatchRow editorRow(bool trimCaption) const;
    void sortRows();

    struct Snapshot {
        QList<MatchRow> rows;
        QStringList templates;
        QStringList connection;
        bool operator==(const Snapshot& o) const {
            return rows == o.rows && templates == o.templates && connection == o.connection;
        }
    };
    Snapshot snapshot() const;
    QStringList connectionValues() const;
    void showConnectionText();
    void restoreStoredConnection();

    Snapshot shown_;
    QString connectionString_;
    bool showingConnection_ = false;
    bool connectionTouched_ = false;  // connected anew while shown

    // The editors of the templates, in the order of the template table.
    const QList<QPlainTextEdit*>& editors() const {
        ensureControls();
        return editors_;
    }

    DatabaseStart start_;  // shown when the controls are built
    QList<QPlainTextEdit*> editors_;
    QPlainTextEdit* menuEditor_ = nullptr;  // the editor that opened the insertion menu
    QString lastConfigFolder_;
    bool syncingPages_ = false;
};

// Width of a combo box's drop-down list: the widest item text in the box's font plus 24.
int dropDownWidth(const QComboBox* box);
