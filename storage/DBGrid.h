#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <QStringList>

#include "DBGridView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class Certificate;
class QToolButton;
class QWidget;
class RegisterModel;

// Register window: the rows of one query in a grid, to browse, search, edit and pick. Opened by
// "Реестр ЛН" on the list of certificates, or by a pick button of a lookup list on doctors,
// posts or employers; "Прочитать" hands the current row to the register target of the main
// window.
class TfrmDBGrid : public QDialog {
    Q_OBJECT
public:
    // The navigator's buttons, in their order on the window.
    enum NavButton {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh,
        kNavButtonCount
    };

    explicit TfrmDBGrid(QWidget* parent = nullptr);
    ~TfrmDBGrid() override;

    // What "Прочитать" picks: a whole certificate (the row), or the first column's text for a
    // lookup list; nothing when the window is opened for neither.
    enum class PickTarget { None, Certificate, ListText };
    struct RegisterPick {
        PickTarget kind = PickTarget::None;  // None: nothing picked (closed, no row)
        QSqlRecord row;                      // the picked row of a certificate
        QStringList keyFields;               // the key fields of its table
        QString text;                        // the picked text of a list
    };

    // Runs the template (prepared by ReformQuery from the certificate) as a query on the shared
    // connection and shows its rows in this window, modally; returns when the window closes,
    // with what the user picked in pick(). Raises the not-connected error before anything else;
    // errors of the query itself are dropped and the window shows an empty grid.
    void OpenAdoQuery(const QString& templateText, const Certificate& certificate,
                      PickTarget target);
    const RegisterPick& pick() const { return pick_; }

    void HideUnusedColumns();
    // Makes the column the search column and marks its title.
    void UpdateGridView(int column);
    // Searches the search column for the text of the search box; the message for a text not
    // found only when asked.
    void FindValue(bool withMessage = false);
    void edFindButtonClick();
    void DBNavigator1Click(NavButton button);
    void btnLoadClick();
    void btnCloseClick();
    // Picks the current row as the certificate to read.
    void LoadQuendralFromDatabase();

    // The search column (-1: none marked).
    int searchColumn() const { return searchColumn_; }
    // Whether the grid accepts typing (switched on by the navigator's insert and edit).
    bool editingOn() const { return editingOn_; }

    // The rows: its current cell and the indexes it takes are those of dataSet().
    RegisterGrid* Grid = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QToolButton* navButton(NavButton b) const { return nav_.value(b); }
    QLineEdit* edFind = nullptr;
    QToolButton* edFindButton = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* statusPanel(int i) const { return i == 0 ? panel0_ : panel1_; }
    RegisterModel* dataSet() const { return model_; }

    // The hints of the navigator's buttons, in button order.
    static const QStringList& navigatorHints();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseModel();
    void FormShow();
    void GridTitleClick(int column);
    void GridCellClick();
    void DataSourceDataChange(int row, int previousRow);
    void setEditing(bool on);
    void updateNavigator();
    void confirmAndDelete();
    void showSelectedValue();
    void restorePlace();
    void savePlace();
    int currentRow() const;
    void goToRow(int row);

    RegisterModel* model_ = nullptr;
    QList<QToolButton*> nav_;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    int searchColumn_ = -1;
    bool editingOn_ = false;
    bool moving_ = false;
    int keptRow_ = -1;
    int keptColumn_ = 0;
    // What the status bar says when the grid has no row: why the query gave none.
    QString statusNote_;
    PickTarget target_ = PickTarget::None;
    RegisterPick pick_;
};

// The warning after a certificate was read from a row some of whose values no matching entry
// names: the fields of the row that did not reach the certificate.
QString unmatchedFieldsText(const QStringList& unmatched);
