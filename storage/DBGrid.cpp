/*
 * A modal dialog that shows the rows of a register query in a grid, searches a chosen column,
 * browses and edits rows through a navigator bar, and picks one row. For a certificate the pick is
 * the whole record and its key fields; for a list it is the first column's text. OpenAdoQuery
 * creates a RegisterModel on the shared connection, opens the query, styles the column titles,
 * runs the dialog modally, and releases the model when the dialog returns. FormShow hides the
 * columns titled "*" and selects the first visible cell. The model's signals drive updateNavigator
 * and showSelectedValue. The moving_ flag stops cursor moves made by the code from being handled
 * as the user leaving an edited row.
 */
#include "DBGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Certificate.h"
#include "Commands.h"
#include "Connection.h"
#include "Errors.h"
#include "MatchingList.h"
#include "Prompts.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "WindowPlace.h"

namespace {

// The settings section where savePlace writes Left, Top, Width and Height and restorePlace reads
// them back.
const QString kPlaceSection = QStringLiteral("DBGrid");
// The size used on first opening, and whenever no Width is stored.
constexpr int kFirstWidth = 870;
constexpr int kFirstHeight = 640;
// The title colours: navy text, and the background of the search column's title (the system
// colour of an inactive caption's gradient on the desktop the program comes from).
const QColor kTitleColour(0, 0, 128);
const QColor kSearchTitleColour(215, 228, 242);
// The cap applied to each column after resizeColumnsToContents in FormShow.
constexpr int kWidestColumnPx = 320;

}  // namespace

// The hints are indexed by a NavButton value. The constructor, updateNavigator and the glyph and
// name lists all rely on this one order, so the lists must change together.
const QStringList& TfrmDBGrid::navigatorHints() {
    static const QStringList hints{
        QStringLiteral("Перейти к первой записи"), QStringLiteral("Предыдущая запись"),
        QStringLiteral("Следующая запись"),        QStringLiteral("Перейти к последней записи"),
        QStringLiteral("Добавить новую запись"),   QStringLiteral("Удалить запись"),
        QStringLiteral("Редактировать запись"),    QStringLiteral("Сохранить"),
        QStringLiteral("Отменить изменения"),      QStringLiteral("Обновить таблицу")};
    return hints;
}

TfrmDBGrid::TfrmDBGrid(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBGrid"));
    setWindowTitle(QStringLiteral("База данных"));
    noteWindowCreated(QStringLiteral("TfrmDBGrid"));
    setSizeGripEnabled(true);

    // The grid and its scroll bar in one frame, as one list.
    auto* gridFrame = new QFrame(this);
    gridFrame->setObjectName(QStringLiteral("GridFrame"));
    gridFrame->setFrameShape(QFrame::StyledPanel);
    gridFrame->setFrameShadow(QFrame::Sunken);
    Grid = new RegisterGrid(gridFrame);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setFrameShape(QFrame::NoFrame);
    auto* gridLayout = new QHBoxLayout(gridFrame);
    // Margins equal to the frame width keep the borderless grid and its scroll bar inside the
    // sunken border.
    gridLayout->setContentsMargins(gridFrame->frameWidth(), gridFrame->frameWidth(),
                                   gridFrame->frameWidth(), gridFrame->frameWidth());
    gridLayout->setSpacing(0);
    gridLayout->addWidget(Grid, 1);
    gridLayout->addWidget(Grid->scrollBar());
    QPalette palette = Grid->palette();
    // The grid background takes the palette's tooltip background colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    // The selection stays visible when the grid has no focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    Grid->setPalette(palette);
    Grid->setShowGrid(true);
    Grid->setTabKeyNavigation(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setHighlightSections(false);
    // Column widths are measured on the rows in sight only, never on rows still unread.
    Grid->horizontalHeader()->setResizeContentsPrecision(0);
    // Rows are the font height plus 6 px and cannot be resized by the user.
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Key and focus events of the grid and of its viewport reach eventFilter, which handles
    // Ctrl+Delete, status updates and dropping an untouched inserted row.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { GridTitleClick(column); }); });
    // Both the new row and the old row go to DataSourceDataChange, which writes an edited row when
    // the cursor leaves it.
    connect(Grid, &RegisterGrid::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                runGuarded([&] { DataSourceDataChange(current.row(), previous.row()); });
            });
    connect(Grid, &QTableView::clicked, this, guarded([this] { GridCellClick(); }));
    // A double click does the same as the read button.
    connect(Grid, &QTableView::doubleClicked, this, guarded([this] { btnLoadClick(); }));

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(1);
    const QStringList glyphs{QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"),
                             QStringLiteral("▶|"), QStringLiteral("+"), QStringLiteral("−"),
                             QStringLiteral("▲"),  QStringLiteral("✓"), QStringLiteral("✕"),
                             QStringLiteral("↻")};
    const QStringList names{"nbFirst",  "nbPrior", "nbNext", "nbLast",   "nbInsert",
                            "nbDelete", "nbEdit",  "nbPost", "nbCancel", "nbRefresh"};
    // The loop index b doubles as the NavButton passed to DBNavigator1Click, so button i stands
    // for the i-th entry of each list.
    for (int b = 0; b < kNavButtonCount; ++b) {
        auto* button = new QToolButton(DBNavigator1);
        button->setObjectName(names.at(b));
        button->setText(glyphs.at(b));
        button->setToolTip(navigatorHints().at(b));
        button->setFixedSize(28, 24);
        // Navigator buttons never take the focus. A click on one therefore leaves the focus in the
        // grid, and the focus-out handling does not drop an inserted row.
        button->setFocusPolicy(Qt::NoFocus);
        navLayout->addWidget(button);
        nav_ << button;
        connect(button, &QToolButton::clicked, this,
                [this, b] { runGuarded([&] { DBNavigator1Click(NavButton(b)); }); });
    }

    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    // Enter in the search box is handled in eventFilter, which runs the search without a message
    // box.
    edFind->installEventFilter(this);
    edFindButton = new QToolButton(this);
    edFindButton->setObjectName(QStringLiteral("edFindButton"));
    edFindButton->setText(QStringLiteral("Найти"));
    edFindButton->setToolTip(QStringLiteral("Найти в выделенном столбце"));
    connect(edFindButton, &QToolButton::clicked, this, guarded([this] { edFindButtonClick(); }));

    btnLoad = new QPushButton(QStringLiteral("Прочитать"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter belongs to the search box and the grid, never to a default button.
    for (QPushButton* b : {btnLoad, btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnLoad, &QPushButton::clicked, this, guarded([this] { btnLoadClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { btnCloseClick(); }));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    panel0_ = new QLabel(StatusBar);
    panel0_->setObjectName(QStringLiteral("StatusPanel0"));
    // panel0_ names the search column; panel1_ shows the current cell's value, or the status note
    // when there are no rows.
    panel0_->setFixedWidth(200);
    panel0_->setAlignment(Qt::AlignCenter);
    panel1_ = new QLabel(StatusBar);
    panel1_->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar->addWidget(panel0_);
    StatusBar->addWidget(panel1_, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(DBNavigator1);
    top->addSpacing(12);
    top->addWidget(edFind, 1);
    top->addWidget(edFindButton);
    top->addSpacing(12);
    top->addWidget(btnLoad);
    top->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(gridFrame, 1);
    layout->addWidget(StatusBar);

    // Tab reads the bar above the list, then the list.
    QWidget::setTabOrder(btnClose, Grid);
    resize(kFirstWidth, kFirstHeight);
    keepOnScreen(this);
    // With no model every navigator button is disabled, because open is false.
    updateNavigator();
}

TfrmDBGrid::~TfrmDBGrid() {
    // The grid lets go of the model before the model is deleted, so it never points at a freed
    // model.
    Grid->setSourceModel(nullptr);
    delete model_;
}

// --- Opening ---------------------------------------------------------------------------------

void TfrmDBGrid::releaseModel() {
    // The selection model of a query goes with it.
    Grid->setSourceModel(nullptr);
    // Resetting to null lets the model_ checks in the handlers, and the destructor's delete, see
    // that no query is open.
    delete model_;
    model_ = nullptr;
}

void TfrmDBGrid::OpenAdoQuery(const QString& templateText, const Certificate& certificate,
                              PickTarget target) {
    // The pick is cleared, so closing without a choice leaves an empty RegisterPick.
    pick_ = RegisterPick();
    target_ = target;
    requireConnection(target == PickTarget::Certificate ? QStringLiteral("реестр не прочитан")
                                                        : QStringLiteral("список не прочитан"));
    model_ = new RegisterModel(sharedConnection()->database(), this);
    Grid->setSourceModel(model_);
    // The paint reads no rows in place: a block no longer in memory is read after it.
    Grid->rowWindow()->setRowReady([this](int row) { return !model_ || model_->rowReady(row); });
    // The navigator is refreshed on state changes and on newly fetched rows, since both change
    // which buttons apply.
    connect(model_, &RegisterModel::stateChanged, this, [this] { updateNavigator(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { updateNavigator(); });
    // A reading opened again (or read again after a write) keeps the grid on its row.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Row and column are saved before the reset so the cursor can be put back after it.
        keptRow_ = currentRow();
        keptColumn_ = Grid->currentIndex().isValid() ? Grid->currentIndex().column() : 0;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The saved row is clamped to the new row count, so saved row 50 with 30 rows left becomes
        // row 29. moving_ keeps this move from being handled as leaving an edited row.
        if (keptRow_ >= 0 && model_->rowCount() > 0 && !moving_) {
            moving_ = true;
            Grid->setCurrentIndex(
                model_->index(std::min(keptRow_, model_->rowCount() - 1), keptColumn_));
            moving_ = false;
        }
        updateNavigator();
        showSelectedValue();
    });
    // The current row's block, read after the key or click that moved onto it.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const int row = currentRow();
                if (row >= topLeft.row() && row <= bottomRight.row()) showSelectedValue();
            });
    // A reading lost for good is said once; the grid is empty by then.
    connect(model_, &RegisterModel::readingFailed, this, [this](const QString& message) {
        // Only the text before the first CR goes to the status note: "A\r\n\r\nB" gives "A". The
        // message box shows the whole message.
        statusNote_ = message.section(QLatin1Char('\r'), 0, 0);
        showSelectedValue();
        showMessage(applicationTitle(), message, MsgIcon::Error, mbOk);
    });
    searchColumn_ = -1;
    statusNote_.clear();
    panel0_->clear();
    panel1_->clear();
    setEditing(false);

    // Nothing of preparing or opening the query reaches the user: a failing template shows an
    // empty grid. A server that no longer answers is another matter: the user learns that the
    // register cannot be read, rather than seeing it empty.
    bool lost = false;
    QString lostConnection;
    try {
        if (!model_->open(ReformQuery(templateText, certificate))) {
            QString reason;
            // A failing open counts as a lost connection only when the server no longer answers;
            // otherwise it is taken as a failing query.
            if (!sharedConnectionResponds(&reason)) {
                lost = true;
                lostConnection = reason.trimmed();
                // The reason falls back to the model's error, then to a fixed message that the
                // server does not answer.
                if (lostConnection.isEmpty()) lostConnection = model_->error().trimmed();
                if (lostConnection.isEmpty())
                    lostConnection = QStringLiteral("Сервер базы данных не отвечает.");
            } else {
                // No message box for a failing template: the window opens empty and its
                // status bar names the failure.
                statusNote_ = QStringLiteral("Запрос не выполнен: ") + model_->error().simplified();
            }
        } else {
            // Titles are centred, navy and bold, and show fieldDisplayTitle of each field name.
            // HideUnusedColumns later checks these titles for "*".
            QFont bold = Grid->horizontalHeader()->font();
            bold.setBold(true);
            for (int c = 0; c < model_->columnCount(); ++c) {
                model_->setHeaderData(c, Qt::Horizontal, int(Qt::AlignCenter),
                                      Qt::TextAlignmentRole);
                model_->setHeaderData(c, Qt::Horizontal, kTitleColour, Qt::ForegroundRole);
                model_->setHeaderData(c, Qt::Horizontal, bold, Qt::FontRole);
                model_->setHeaderData(c, Qt::Horizontal,
                                      fieldDisplayTitle(model_->record().fieldName(c)),
                                      Qt::DisplayRole);
            }
        }
    } catch (...) {
    }
    // The model is released before raising the error, so no model outlives a connection that
    // cannot be read.
    if (lost) {
        releaseModel();
        raiseError(QStringLiteral("Нет связи с базой данных, реестр не прочитан.\r\n\r\n") +
                   lostConnection);
    }
    updateNavigator();

    restorePlace();
    // execModal returns only when the dialog closes, and the model is released right after.
    prompter().execModal(this);

    releaseModel();
    setEditing(false);
}

void TfrmDBGrid::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runGuarded([this] { FormShow(); });
}

void TfrmDBGrid::FormShow() {
    try {
        // HideUnusedColumns runs before the first cell is chosen, so the first visible column is
        // known.
        HideUnusedColumns();
    } catch (...) {
        // A result without fields has nothing to hide.
    }
    if (!model_) return;
    if (model_->rowCount() > 0) {
        // Column 0 becomes the search column only when the result has rows; otherwise
        // searchColumn_ stays -1 and searching does nothing.
        UpdateGridView(0);
        int first = 0;
        while (first < model_->columnCount() && Grid->isColumnHidden(first)) ++first;
        if (first < model_->columnCount()) Grid->setCurrentIndex(model_->index(0, first));
    }
    Grid->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        if (Grid->columnWidth(c) > kWidestColumnPx) Grid->setColumnWidth(c, kWidestColumnPx);
    showSelectedValue();
    Grid->setFocus();
}

// A column is hidden when its display title is exactly "*".
void TfrmDBGrid::HideUnusedColumns() {
    if (!model_) return;
    for (int c = 0; c < model_->columnCount(); ++c)
        Grid->setColumnHidden(
            c, model_->headerData(c, Qt::Horizontal).toString() == QLatin1String("*"));
}

void TfrmDBGrid::UpdateGridView(int column) {
    // An out-of-range column changes nothing and keeps the current search column.
    if (!model_ || column < 0 || column >= model_->columnCount()) return;
    const QColor face = palette().color(QPalette::Button);
    for (int c = 0; c < model_->columnCount(); ++c)
        model_->setHeaderData(c, Qt::Horizontal, c == column ? kSearchTitleColour : face,
                              Qt::BackgroundRole);
    searchColumn_ = column;
    panel0_->setText(QStringLiteral("Столбец: ") +
                     model_->headerData(column, Qt::Horizontal).toString());
}

void TfrmDBGrid::GridTitleClick(int column) {
    UpdateGridView(column);
}

// --- Search ----------------------------------------------------------------------------------

void TfrmDBGrid::FindValue(bool withMessage) {
    // Nothing is searched until a search column is chosen, either by a title click or by FormShow.
    if (!model_ || searchColumn_ < 0 || searchColumn_ >= model_->columnCount()) return;
    const QString text = edFind->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // From the row after the current one on, then from the first row.
    const int row = model_->findPrefix(searchColumn_, text, currentRow());
    QApplication::restoreOverrideCursor();
    if (row >= 0) {
        // If the search column is hidden, the cursor keeps its current column, at least column 0,
        // on the found row.
        const int column = Grid->isColumnHidden(searchColumn_)
                               ? std::max(0, Grid->currentIndex().column())
                               : searchColumn_;
        Grid->setCurrentIndex(model_->index(row, column));
        Grid->scrollTo(model_->index(row, column));
    } else if (withMessage && !model_->wasCancelled()) {
        showMessage(applicationTitle(),
                    QStringLiteral("Строка \"") + text + QStringLiteral("\" в столбце \"") +
                        model_->headerData(searchColumn_, Qt::Horizontal).toString() +
                        QStringLiteral("\" не найдена!"),
                    MsgIcon::Warning, mbOk);
    }
}

void TfrmDBGrid::edFindButtonClick() {
    FindValue(true);
    showSelectedValue();
}

// --- Grid ------------------------------------------------------------------------------------

void TfrmDBGrid::GridCellClick() {
    showSelectedValue();
}

void TfrmDBGrid::showSelectedValue() {
    const QModelIndex current = Grid->currentIndex();
    if (model_ && current.isValid()) {
        // A row whose block is no longer in memory is read after the current event, off the
        // interface thread; its value is shown when the block is said changed.
        panel1_->setText(model_->rowReady(current.row()) ? model_->data(current).toString()
                                                         : QString());
    } else {
        // The status note, such as a failed query or a lost reading, is shown only while the model
        // has no rows.
        panel1_->setText(model_ && model_->rowCount() == 0 ? statusNote_ : QString());
    }
}

int TfrmDBGrid::currentRow() const {
    return Grid->currentIndex().isValid() ? Grid->currentIndex().row() : -1;
}

void TfrmDBGrid::goToRow(int row) {
    if (!model_ || row < 0) return;
    // If the row cannot be reached, the cursor goes to the last row read: asking for row 100 of 40
    // gives row 39. An empty model gives -1 and nothing moves.
    if (!model_->fetchUntil(row)) row = model_->rowCount() - 1;
    if (row < 0) return;
    const int column = Grid->currentIndex().isValid() ? Grid->currentIndex().column() : 0;
    Grid->setCurrentIndex(model_->index(row, column));
    Grid->scrollTo(Grid->currentIndex());
    showSelectedValue();
}

void TfrmDBGrid::DataSourceDataChange(int row, int previousRow) {
    if (moving_ || !model_ || row == previousRow) return;
    // Leaving a row in edit or insert state writes it, as a data set does when it scrolls.
    if (model_->state() != RegisterModel::State::Browse && previousRow == model_->editRow()) {
        moving_ = true;
        const int column = Grid->currentIndex().column();
        // runGuarded's result tells whether post finished.
        const bool posted = runGuarded([&] { model_->post(); });
        if (posted) {
            goToRow(row);
        } else {
            Grid->setCurrentIndex(model_->index(previousRow, std::max(0, column)));
        }
        moving_ = false;
        if (!posted) return;
    }
    setEditing(false);
    updateNavigator();
}

void TfrmDBGrid::setEditing(bool on) {
    editingOn_ = on;
    if (on) {
        // All edit triggers are turned on and an editor opens on the current cell at once.
        Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        Grid->editCurrent();
    } else {
        Grid->endEditing(false);
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void TfrmDBGrid::updateNavigator() {
    const bool open = model_ && model_->isOpen();
    const int rows = model_ ? model_->rowCount() : 0;
    const int row = currentRow();
    const bool editable = open && model_->isEditable();
    const bool browsing = !model_ || model_->state() == RegisterModel::State::Browse;
    // Next and Last stay enabled on the last row read until the model knows it is at the end: with
    // 200 rows read and more unread, row 199 still allows Next.
    const bool lastKnown = model_ && model_->atEnd();
    nav_[nbFirst]->setEnabled(open && rows > 0 && row != 0);
    nav_[nbPrior]->setEnabled(open && rows > 0 && row != 0);
    nav_[nbNext]->setEnabled(open && rows > 0 && !(lastKnown && row == rows - 1));
    nav_[nbLast]->setEnabled(open && rows > 0 && !(lastKnown && row == rows - 1));
    nav_[nbInsert]->setEnabled(editable);
    nav_[nbDelete]->setEnabled(editable && rows > 0);
    nav_[nbEdit]->setEnabled(editable && rows > 0 && browsing);
    nav_[nbPost]->setEnabled(editable && !browsing);
    nav_[nbCancel]->setEnabled(editable && !browsing);
    nav_[nbRefresh]->setEnabled(open);
    // While the grid is read-only, each editing button's tooltip gets the model's reason appended
    // in parentheses.
    const QString reason = open && !editable ? model_->readOnlyReason() : QString();
    for (NavButton b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
        nav_[b]->setToolTip(reason.isEmpty() ? navigatorHints().at(b)
                                             : navigatorHints().at(b) +
                                                   QStringLiteral(" (недоступно: %1)").arg(reason));
}

void TfrmDBGrid::confirmAndDelete() {
    if (!model_ || !model_->isEditable()) return;
    const int row = currentRow();
    if (row < 0) return;
    // Cancel is the default button, and only OK deletes.
    if (showMessage(QStringLiteral("Подтверждение"), QStringLiteral("Удалить запись?"),
                    MsgIcon::Question, mbOk | mbCancel, mbCancel) != mbOk)
        return;
    setEditing(false);
    const int column = std::max(0, Grid->currentIndex().column());
    model_->deleteRow(row);
    // After a delete the cursor keeps the same row index, or moves to the new last row when the
    // last row was removed.
    if (model_->rowCount() > 0)
        Grid->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), column));
    showSelectedValue();
}

void TfrmDBGrid::DBNavigator1Click(NavButton button) {
    if (!model_) return;
    const int row = currentRow();
    switch (button) {
        case nbFirst:
            goToRow(0);
            break;
        case nbPrior:
            // Prior from row 0, or with no current row, stays at row 0.
            goToRow(std::max(0, row - 1));
            break;
        case nbNext:
            // Next with no current row (-1) goes to row 0.
            goToRow(row + 1);
            break;
        case nbLast:
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Every row is read before the cursor goes to the last one, under a wait cursor.
            model_->fetchAll();
            QApplication::restoreOverrideCursor();
            goToRow(model_->rowCount() - 1);
            break;
        case nbInsert: {
            // moving_ stops the jump onto the new row from posting it as a row being left. A
            // negative result from beginInsert means no row was added.
            moving_ = true;
            const int inserted = model_->beginInsert(std::max(0, row));
            if (inserted >= 0) {
                int column = std::max(0, Grid->currentIndex().column());
                while (column < model_->columnCount() && Grid->isColumnHidden(column)) ++column;
                Grid->setCurrentIndex(model_->index(inserted, std::max(0, column)));
            }
            moving_ = false;
            break;
        }
        case nbDelete:
            confirmAndDelete();
            break;
        case nbEdit:
            model_->beginEdit(row);
            break;
        case nbPost: {
            // What the cell editor holds belongs to the row.
            Grid->endEditing(true);
            const int column = std::max(0, Grid->currentIndex().column());
            // The row is kept before the post, so the cursor can return to it, clamped to the new
            // row count.
            const int keep = row;
            setEditing(false);
            moving_ = true;
            try {
                model_->post();
            } catch (...) {
                moving_ = false;
                throw;
            }
            moving_ = false;
            if (keep >= 0 && model_->rowCount() > 0)
                Grid->setCurrentIndex(
                    model_->index(std::min(keep, model_->rowCount() - 1), column));
            break;
        }
        case nbCancel:
            setEditing(false);
            moving_ = true;
            model_->cancel();
            moving_ = false;
            // If the cancel left no current cell, for example after dropping an inserted row, the
            // cursor goes to column 0 of the clamped old row.
            if (model_->rowCount() > 0 && !Grid->currentIndex().isValid())
                Grid->setCurrentIndex(
                    model_->index(std::min(std::max(row, 0), model_->rowCount() - 1), 0));
            break;
        case nbRefresh: {
            const int column = std::max(0, Grid->currentIndex().column());
            moving_ = true;
            // moving_ stops the refresh's cursor changes from posting a row; the row and column
            // are put back afterwards, clamped.
            model_->refresh();
            moving_ = false;
            if (model_->rowCount() > 0)
                Grid->setCurrentIndex(
                    model_->index(std::min(std::max(row, 0), model_->rowCount() - 1), column));
            break;
        }
        case kNavButtonCount:
            break;
    }
    // The navigator's insert and edit open the grid for typing.
    if ((button == nbInsert || button == nbEdit) && model_->isEditable()) setEditing(true);
    updateNavigator();
    showSelectedValue();
}

// --- Picking a row ---------------------------------------------------------------------------

void TfrmDBGrid::btnLoadClick() {
    // An unsaved insert or edit, together with what the cell editor holds, is posted before the
    // row is read.
    if (model_ && model_->state() != RegisterModel::State::Browse) {
        Grid->endEditing(true);
        model_->post();
    }
    if (model_ && model_->isOpen()) {
        if (target_ == PickTarget::Certificate) {
            LoadQuendralFromDatabase();
        } else if (target_ == PickTarget::ListText) {
            const int row = currentRow();
            // For a list, the first column's edit value of the current row is taken as text
            // through displayText.
            if (row >= 0 && model_->columnCount() > 0 && model_->fetchUntil(row)) {
                pick_.kind = PickTarget::ListText;
                pick_.text = RegisterModel::displayText(
                    model_->data(model_->index(row, 0), Qt::EditRole));
            }
        }
    }
    // The dialog is accepted even when nothing was picked; pick_ then keeps its cleared state.
    accept();
}

void TfrmDBGrid::btnCloseClick() {
    reject();
}

void TfrmDBGrid::LoadQuendralFromDatabase() {
    // Only a row the user picked is read: with no row (an empty result, a reading lost and
    // said) or a row that cannot be read, nothing is picked.
    const int row = currentRow();
    if (!model_ || row < 0 || row >= model_->rowCount() || !model_->fetchUntil(row)) return;
    pick_.kind = PickTarget::Certificate;
    pick_.row = model_->record(row);
    pick_.keyFields = model_->keyFields();
}

// Lists the fields with no matching entry, joined by ", ", and says how to add them and how to use
// a key field in an update condition.
QString unmatchedFieldsText(const QStringList& unmatched) {
    return QStringLiteral("Для этих полей прочитанной строки в списке соответствий нет "
                          "записи, и их значения не перенесены в ЛН:\r\n  ") +
           unmatched.join(QStringLiteral(", ")) +
           QStringLiteral("\r\n\r\nДобавьте соответствия в «Настройка БД» на "
                          "вкладке «Соответствия...»; поле ключа можно указать в "
                          "условии обновления как {Загружено_<имя поля>}.");
}

// --- Keys, focus and the window's place --------------------------------------------------------

bool TfrmDBGrid::eventFilter(QObject* watched, QEvent* event) {
    // The search runs on key release; the key press is swallowed, so Enter does not also reach the
    // dialog.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edFind && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            runGuarded([this] { FindValue(false); });
            return true;
        }
        // Every key release in the grid updates the shown value, so moves by the keyboard refresh
        // the status bar.
        if (watched == Grid) runGuarded([this] { showSelectedValue(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edFind && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;  // the search runs when the key is released
        // Ctrl+Delete in the grid asks for confirmation, deletes the current row and refreshes the
        // navigator; the key goes no further.
        if (watched == Grid && key->key() == Qt::Key_Delete &&
            (key->modifiers() & Qt::ControlModifier)) {
            runGuarded([this] {
                confirmAndDelete();
                updateNavigator();
            });
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == Grid && model_) {
        // An inserted row left untouched is dropped when the grid loses the focus.
        QWidget* to = QApplication::focusWidget();
        // Focus moving to a child of the grid, such as its cell editor, counts as staying.
        const bool stays = to && (to == Grid || Grid->isAncestorOf(to));
        // Only an inserted row with no changes is dropped; an edit, or an insert the user has
        // typed into, stays pending.
        if (!stays && model_->state() == RegisterModel::State::Insert && !model_->isModified()) {
            setEditing(false);
            moving_ = true;
            model_->cancel();
            moving_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDBGrid::done(int result) {
    // Saving the place here covers both accept and reject, since each ends in done.
    savePlace();
    QDialog::done(result);
}

void TfrmDBGrid::restorePlace() {
    RegistryIni reg;
    // The presence of a stored Width decides between first-run sizing and the stored place.
    if (!reg.valueExists(kPlaceSection, QStringLiteral("Width"))) {
        resize(kFirstWidth, kFirstHeight);
        keepOnScreen(this);
        return;
    }
    const int width = reg.readInteger(kPlaceSection, QStringLiteral("Width"), kFirstWidth);
    const int height = reg.readInteger(kPlaceSection, QStringLiteral("Height"), kFirstHeight);
    // Stored sizes are held to at least the minimum size hint's width and 200 px of height.
    resize(std::max(width, minimumSizeHint().width()), std::max(height, 200));
    move(reg.readInteger(kPlaceSection, QStringLiteral("Left"), x()),
         reg.readInteger(kPlaceSection, QStringLiteral("Top"), y()));
    keepOnScreen(this);
}

void TfrmDBGrid::savePlace() {
    try {
        RegistryBatch batch;  // one write of the store
        RegistryIni reg;
        reg.writeInteger(kPlaceSection, QStringLiteral("Left"), x());
        reg.writeInteger(kPlaceSection, QStringLiteral("Top"), y());
        reg.writeInteger(kPlaceSection, QStringLiteral("Width"), width());
        reg.writeInteger(kPlaceSection, QStringLiteral("Height"), height());
        // The four values are written in one batch; a UserError from the store is dropped.
        batch.commit();
    } catch (const UserError&) {
        // The place of a window is not worth an error box.
    }
}
