/*
 * Builds and runs the settings window with three tabs: the database connection, the SQL templates
 * (one text editor per template, chosen from a tree) and the table of matching entries. FormCreate
 * fills the window from how the program started, and each showing reloads the placeholder list,
 * matching rows and templates from the store, then records a snapshot in shown_ that later decides
 * whether anything is unsaved. "Сохранить" writes the matching list, templates and connection
 * settings in one store batch, then reconnects through ReadConfig. Cancel or closing asks about
 * unsaved changes, puts the window back to the snapshot and returns the connection to the stored
 * settings. The connection string is held in connectionString_, while the edit shows it with its
 * password masked; showingConnection_ keeps the edit's own change handler from copying the masked
 * text back.
 */
#include "ParamSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "CheckQuery.h"
#include "Commands.h"
#include "Connection.h"
#include "ConnectionDialog.h"
#include "Data.h"
#include "DbConfig.h"
#include "Errors.h"
#include "PlaceholderMenu.h"
#include "Placeholders.h"
#include "Prompts.h"
#include "QueryTemplates.h"
#include "Registry.h"

namespace {

// Columns of lvParams; the sixth (the quote text) is hidden.
enum { colParam = 0, colFieldName, colFieldTitle, colValue1, colValue2, colQuote, colCount };

// Rows of lvParams stay sorted by the placeholder text as the user's locale orders it.
class ParamItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget::sortItems orders rows through this operator, so only the placeholder column is
    // compared, by QString::localeAwareCompare. Cyrillic placeholders therefore follow the user's
    // alphabet rather than code-point order.
    bool operator<(const QTreeWidgetItem& other) const override {
        return QString::localeAwareCompare(text(colParam), other.text(colParam)) < 0;
    }
};

// The templates of the field-list menu: index and menu item name.
struct FieldListItem {
    // Index into templateDefs(); FillFieldList also checks it against this table before it renames
    // the menu button after the template.
    int templateIndex;
    // Object name given to the menu action built for this template.
    const char* objectName;
};
// The five templates whose result fields can fill the "Имя поля БД" list; each becomes one action
// of popFieldList, in this order.
const FieldListItem kFieldListItems[] = {
    {tplSelectView, "itemListViewRead"},       {tplSelectQuendral, "itemListRead"},
    {tplSelectDoctors, "itemDoctorsRead"},     {tplSelectPosts, "itemPostsRead"},
    {tplSelectEmployers, "itemEmployersRead"},
};

// The label is owned by parent, which deletes it together with itself.
QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    return l;
}

// After a long text is set programmatically, the cursor goes back to its first character so the
// text is read from its start. Widgets other than line edits and combos with a line edit are left
// as they are.
void showBeginning(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setCursorPosition(0);
    if (auto* c = qobject_cast<QComboBox*>(w))
        if (c->lineEdit()) c->lineEdit()->setCursorPosition(0);
}

// An exact, case-sensitive match selects the item. Otherwise no item is selected and the text goes
// into the edit line, so a value missing from the list still shows. Example: items "'" and "\"",
// text "`" gives index -1 with "`" in the edit. Only editable combos can show such a text.
void setComboText(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

// QString::split of an empty text returns one empty line, so an empty editor is turned into an
// empty list instead; otherwise each newline separates one line.
QStringList editorLines(const QPlainTextEdit* editor) {
    const QString text = editor->toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

}  // namespace

// Width of the widest item in the combo's own font plus a fixed 24 pixels. Callers set it as the
// minimum width of the popup view so that long placeholders are not cut off.
int dropDownWidth(const QComboBox* box) {
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(box->itemText(i)));
    return widest + 24;
}

// --- Building the window ------------------------------------------------------------------------

void TfrmParamSet::FormCreate(const DatabaseStart& start) {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildDatabaseTab(), QStringLiteral("Настройка баз данных"));
    PageControl->addTab(buildQueriesTab(), QStringLiteral("Запросы..."));
    PageControl->addTab(buildMatchingTab(), QStringLiteral("Соответствия..."));
    // Index 2 is the third tab added, the matching tab, so the window opens on it.
    PageControl->setCurrentIndex(2);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));

    lbConfigState = new QLabel(this);
    lbConfigState->setObjectName(QStringLiteral("lbConfigState"));
    lbConfigState->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbConfigState, 1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl, 1);
    main->addLayout(buttons);

    // One menu serves all template editors; showInsertionMenu records which editor asked, and the
    // chosen text goes to PopupClick.
    popupMenu = new PlaceholderMenu(this);
    popupMenu->setObjectName(QStringLiteral("popupMenu"));
    connect(popupMenu, &PlaceholderMenu::itemChosen, this,
            [this](const QString& text) { runGuarded([this, text] { PopupClick(text); }); });

    // The link as the program started it: the configuration, how connecting came out, the
    // matching list and the templates of the template table.
    showConfig(start.config);
    // Only the label of the way that was tried is recoloured; the other keeps its red "Не
    // выполнено!".
    showConnected(start.tried, start.connected);
    setMatchRows(start.matchRows);
    // editors_ has been filled by buildQueriesTab above, one editor per template in templateDefs
    // order; at(i) needs at least kTemplateCount of them.
    for (int i = 0; i < kTemplateCount; ++i)
        editors_.at(i)->setPlainText(linesOfText(templateText(i)).join(QLatin1Char('\n')));
    // The tree and the hidden-tab pages both start on the first template, so they begin in step.
    treeQuery->setCurrentItem(treeQuery->topLevelItem(0));
    QueryPageControl->setCurrentIndex(0);
    // The text-change handlers are connected only after the editors are filled, so the initial
    // fill does not recompute the state once per editor; it is computed once just below.
    for (QPlainTextEdit* editor : editors_)
        connect(editor, &QPlainTextEdit::textChanged, this, [this] { updateConfigState(); });
    updateConfigState();
}

QWidget* TfrmParamSet::buildDatabaseTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabDatabase"));

    // The three choices share one exclusive QButtonGroup; a click on any of them re-enables the
    // BDE and ADO group boxes to match.
    rbTryToConnectBDE = new QRadioButton(QStringLiteral("Автоматически подключиться к BDE"), page);
    rbTryToConnectBDE->setObjectName(QStringLiteral("rbTryToConnectBDE"));
    rbTryToConnectADO = new QRadioButton(QStringLiteral("Автоматически подключиться к ADO"), page);
    rbTryToConnectADO->setObjectName(QStringLiteral("rbTryToConnectADO"));
    rbDoNotConnect = new QRadioButton(QStringLiteral("Не подключаться"), page);
    rbDoNotConnect->setObjectName(QStringLiteral("rbDoNotConnect"));
    auto* group = new QButtonGroup(page);
    group->addButton(rbTryToConnectBDE);
    group->addButton(rbTryToConnectADO);
    group->addButton(rbDoNotConnect);
    for (QRadioButton* rb :
         {rbTryToConnectBDE.get(), rbTryToConnectADO.get(), rbDoNotConnect.get()})
        connect(rb, &QRadioButton::clicked, this, guarded([this] { EnableConnectClick(); }));

    lbBDEConnection = new QLabel(page);
    lbBDEConnection->setObjectName(QStringLiteral("lbBDEConnection"));
    lbADOConnection = new QLabel(page);
    lbADOConnection->setObjectName(QStringLiteral("lbADOConnection"));
    for (QLabel* l : {lbBDEConnection.get(), lbADOConnection.get()}) {
        // Both labels start red with "Не выполнено!" until showConnected reports the way actually
        // tried.
        l->setText(QStringLiteral("Не выполнено!"));
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }

    gbBDE = new QGroupBox(QStringLiteral(" Настройки локальных баз BDE "), page);
    gbBDE->setObjectName(QStringLiteral("gbBDE"));
    edSQLDBDir = new QLineEdit(gbBDE);
    edSQLDBDir->setObjectName(QStringLiteral("edSQLDBDir"));
    // Read-only: the path changes only through the "..." folder dialog, which then opens the local
    // databases at once.
    edSQLDBDir->setReadOnly(true);
    edSQLDBDirButton = new QToolButton(gbBDE);
    edSQLDBDirButton->setObjectName(QStringLiteral("edSQLDBDirButton"));
    edSQLDBDirButton->setText(QStringLiteral("..."));
    // Editable, so a driver name other than the two suggested ones can be typed.
    cbxDriver = new QComboBox(gbBDE);
    cbxDriver->setObjectName(QStringLiteral("cbxDriver"));
    cbxDriver->setEditable(true);
    cbxDriver->addItems({QStringLiteral("Paradox"), QStringLiteral("DBASE")});
    cbNetFile = new QCheckBox(QStringLiteral("NetFileDir на сетевом диске"), gbBDE);
    cbNetFile->setObjectName(QStringLiteral("cbNetFile"));
    auto* bde = new QGridLayout(gbBDE);
    bde->addWidget(label(QStringLiteral("Путь к локальным\nбазам данных SQL"), gbBDE), 0, 0);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(edSQLDBDir);
    dirRow->addWidget(edSQLDBDirButton);
    bde->addLayout(dirRow, 0, 1);
    bde->addWidget(label(QStringLiteral("Драйвер"), gbBDE), 1, 0);
    bde->addWidget(cbxDriver, 1, 1);
    bde->addWidget(cbNetFile, 2, 1);
    connect(edSQLDBDirButton, &QToolButton::clicked, this,
            guarded([this] { edSQLDBDirButtonClick(); }));

    gbADO = new QGroupBox(QStringLiteral(" Настройки подключения ADO "), page);
    gbADO->setObjectName(QStringLiteral("gbADO"));
    edConnectionString = new QLineEdit(gbADO);
    edConnectionString->setObjectName(QStringLiteral("edConnectionString"));
    // The edit shows the string with its password hidden; the string itself is kept apart.
    connect(edConnectionString, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Set while showConnectionText writes the edit; without this check the masked text would
        // replace the real string.
        if (showingConnection_) return;
        // Typing while the full string is shown changes the real string, which is then shown
        // again, masked or not.
        connectionString_ = text;
        showConnectionText();
    });
    btnShowPassword = new QToolButton(gbADO);
    btnShowPassword->setObjectName(QStringLiteral("btnShowPassword"));
    btnShowPassword->setText(QStringLiteral("Показать"));
    btnShowPassword->setToolTip(QStringLiteral("Показать пароль в строке подключения"));
    // Checkable: the toggled state decides between the full and the masked string on each redraw.
    btnShowPassword->setCheckable(true);
    connect(btnShowPassword, &QToolButton::toggled, this, [this] { showConnectionText(); });
    btnMakeConnectionString = new QPushButton(QStringLiteral("Создать..."), gbADO);
    btnMakeConnectionString->setObjectName(QStringLiteral("btnMakeConnectionString"));
    edDefaultDatabase = new QLineEdit(gbADO);
    edDefaultDatabase->setObjectName(QStringLiteral("edDefaultDatabase"));
    btnTurnOnServer = new QPushButton(QStringLiteral("Подключить"), gbADO);
    btnTurnOnServer->setObjectName(QStringLiteral("btnTurnOnServer"));
    auto* ado = new QGridLayout(gbADO);
    ado->addWidget(label(QStringLiteral("Строка подключения"), gbADO), 0, 0);
    ado->addWidget(edConnectionString, 0, 1);
    ado->addWidget(btnShowPassword, 0, 2);
    ado->addWidget(btnMakeConnectionString, 0, 3);
    ado->addWidget(label(QStringLiteral("Имя базы данных (Initial catalog)"), gbADO), 1, 0);
    ado->addWidget(edDefaultDatabase, 1, 1);
    ado->addWidget(btnTurnOnServer, 1, 3);
    connect(btnMakeConnectionString, &QPushButton::clicked, this,
            guarded([this] { btnMakeConnectionStringClick(); }));
    connect(btnTurnOnServer, &QPushButton::clicked, this,
            guarded([this] { btnTurnOnServerClick(); }));

    cbSpecDateTimeFormat =
        new QCheckBox(QStringLiteral("Спец. формат времени и даты в запросе"), page);
    cbSpecDateTimeFormat->setObjectName(QStringLiteral("cbSpecDateTimeFormat"));
    cbxSaveConfigType = new QComboBox(page);
    cbxSaveConfigType->setObjectName(QStringLiteral("cbxSaveConfigType"));
    // Index 0 means the registry and index 1 a file; only index 1 shows the file path row
    // (cbxSaveConfigTypeChange).
    cbxSaveConfigType->addItems(
        {QStringLiteral("1. Системный реестр Windows"), QStringLiteral("2. Файл на диске")});
    edConfigFile = new QLineEdit(page);
    edConfigFile->setObjectName(QStringLiteral("edConfigFile"));
    edConfigFile->setReadOnly(true);
    edConfigFileButton = new QToolButton(page);
    edConfigFileButton->setObjectName(QStringLiteral("edConfigFileButton"));
    edConfigFileButton->setText(QStringLiteral("..."));
    connect(cbxSaveConfigType, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxSaveConfigTypeChange(); }));
    connect(edConfigFileButton, &QToolButton::clicked, this,
            guarded([this] { edConfigFileButtonClick(); }));

    auto* layout = new QGridLayout(page);
    layout->addWidget(rbTryToConnectBDE, 0, 0);
    layout->addWidget(lbBDEConnection, 0, 1);
    layout->addWidget(gbBDE, 1, 0, 1, 2);
    layout->addWidget(rbTryToConnectADO, 2, 0);
    layout->addWidget(lbADOConnection, 2, 1);
    layout->addWidget(gbADO, 3, 0, 1, 2);
    layout->addWidget(rbDoNotConnect, 4, 0);
    btnReadyRegister = new QToolButton(page);
    btnReadyRegister->setObjectName(QStringLiteral("btnReadyRegister"));
    btnReadyRegister->setText(QStringLiteral("Создать готовый реестр ЛН"));
    btnReadyRegister->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(btnReadyRegister, 4, 1, Qt::AlignRight);
    layout->addWidget(cbSpecDateTimeFormat, 5, 0, 1, 2);
    layout->addWidget(label(QStringLiteral("Сохранение и чтение настроек"), page), 6, 0);
    layout->addWidget(cbxSaveConfigType, 6, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edConfigFile);
    fileRow->addWidget(edConfigFileButton);
    layout->addLayout(fileRow, 7, 0, 1, 2);
    // The empty row after the last one takes all spare height, so the rows above stay packed at
    // the top.
    layout->setRowStretch(8, 1);
    // The ready-register button is made after the rows below it; Tab reaches it in its row.
    QWidget::setTabOrder(rbDoNotConnect, btnReadyRegister);
    QWidget::setTabOrder(btnReadyRegister, cbSpecDateTimeFormat);
    return page;
}

QWidget* TfrmParamSet::buildQueriesTab() {
    // Each template gets one tree node and one page holding its editor. The node's UserRole keeps
    // the template index, and the page's tab bar is hidden so the tree is the only way to switch.
    // Tree order, page order and editors_ order all follow templateDefs, which treeQueryChange and
    // LoadQueries rely on.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabQueries"));
    treeQuery = new QTreeWidget(page);
    treeQuery->setObjectName(QStringLiteral("treeQuery"));
    treeQuery->setHeaderHidden(true);
    treeQuery->setRootIsDecorated(false);
    QueryPageControl = new QTabWidget(page);
    QueryPageControl->setObjectName(QStringLiteral("QueryPageControl"));
    QueryPageControl->tabBar()->hide();

    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    const QList<TemplateDef>& defs = templateDefs();
    for (int i = 0; i < defs.size(); ++i) {
        auto* node = new QTreeWidgetItem(treeQuery, {defs.at(i).caption});
        node->setData(0, Qt::UserRole, i);
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("tabQuery%1").arg(i));
        auto* editor = new QPlainTextEdit(tab);
        editor->setObjectName(defs.at(i).editorName);
        editor->setFont(fixed);
        editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The standard context menu is replaced by the placeholder menu, opened at the click
        // position turned into screen coordinates.
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QPlainTextEdit::customContextMenuRequested, this,
                [this, editor](const QPoint& pos) {
                    runGuarded([this, editor, pos] {
                        showInsertionMenu(editor, editor->viewport()->mapToGlobal(pos));
                    });
                });
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->addWidget(editor);
        QueryPageControl->addTab(tab, defs.at(i).caption);
        editors_.append(editor);
    }
    connect(treeQuery, &QTreeWidget::currentItemChanged, this,
            guarded([this] { treeQueryChange(); }));
    connect(QueryPageControl, &QTabWidget::currentChanged, this,
            guarded([this] { QueryPageControlChange(); }));

    btnCheckQuery = new QPushButton(QStringLiteral("Проверить запрос"), page);
    btnCheckQuery->setObjectName(QStringLiteral("btnCheckQuery"));
    connect(btnCheckQuery, &QPushButton::clicked, this, guarded([this] { btnCheckQueryClick(); }));

    auto* right = new QVBoxLayout;
    right->addWidget(QueryPageControl, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addStretch();
    checkRow->addWidget(btnCheckQuery);
    right->addLayout(checkRow);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(treeQuery, 1);
    layout->addLayout(right, 2);
    return page;
}

QWidget* TfrmParamSet::buildMatchingTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMatching"));

    cbxParamName = new QComboBox(page);
    cbxParamName->setObjectName(QStringLiteral("cbxParamName"));
    cbxParamName->setEditable(true);
    // NoInsert: typing a placeholder that is not in the list never adds it as an item.
    cbxParamName->setInsertPolicy(QComboBox::NoInsert);
    cbxParamValue = new QComboBox(page);
    cbxParamValue->setObjectName(QStringLiteral("cbxParamValue"));
    cbxParamValue->setEditable(true);
    cbxParamValue->setInsertPolicy(QComboBox::NoInsert);
    edNewValue = new QLineEdit(page);
    edNewValue->setObjectName(QStringLiteral("edNewValue"));
    cbxPrefixSuffix = new QComboBox(page);
    cbxPrefixSuffix->setObjectName(QStringLiteral("cbxPrefixSuffix"));
    cbxPrefixSuffix->setEditable(true);
    cbxPrefixSuffix->setInsertPolicy(QComboBox::NoInsert);
    // Only the two usual quote texts are offered; index -1 leaves the field blank at first, so an
    // entry without quote text is the default.
    cbxPrefixSuffix->addItems({QStringLiteral("'"), QStringLiteral("\"")});
    cbxPrefixSuffix->setCurrentIndex(-1);
    cbxFieldName = new QComboBox(page);
    cbxFieldName->setObjectName(QStringLiteral("cbxFieldName"));
    cbxFieldName->setEditable(true);
    cbxFieldName->setInsertPolicy(QComboBox::NoInsert);
    edFieldTitle = new QLineEdit(page);
    edFieldTitle->setObjectName(QStringLiteral("edFieldTitle"));

    btnFieldListName = new QToolButton(page);
    btnFieldListName->setObjectName(QStringLiteral("btnFieldListName"));
    btnFieldListName->setText(QStringLiteral("Получить список имен\nполей из запроса:"));
    btnFieldListName->setPopupMode(QToolButton::InstantPopup);
    popFieldList = new QMenu(btnFieldListName);
    popFieldList->setObjectName(QStringLiteral("popFieldList"));
    // Each action captures its template index by value and fills the field-name list from that
    // template's result columns.
    for (const FieldListItem& item : kFieldListItems) {
        QAction* action = popFieldList->addAction(templateDefs().at(item.templateIndex).caption);
        action->setObjectName(QLatin1String(item.objectName));
        const int index = item.templateIndex;
        connect(action, &QAction::triggered, this,
                guarded([this, index] { FillFieldList(index); }));
    }
    btnFieldListName->setMenu(popFieldList);

    lbDescr = new QLabel(page);
    lbDescr->setObjectName(QStringLiteral("lbDescr"));
    lbNullHint = new QLabel(
        QStringLiteral("«Значение 2» NULL пишется в запрос без символов обрамления. Пустая "
                       "дата или число: соответствие с пустым «Значение 1» и «Значение 2» NULL."),
        page);
    lbNullHint->setObjectName(QStringLiteral("lbNullHint"));
    lbNullHint->setWordWrap(true);
    // The NULL rule is shown both under the editors and as the tooltip of "Значение 2".
    edNewValue->setToolTip(lbNullHint->text());

    btnAddParam = new QPushButton(QStringLiteral("Добавить соответствие"), page);
    btnAddParam->setObjectName(QStringLiteral("btnAddParam"));
    btnDeleteParam = new QPushButton(QStringLiteral("Удалить  соответствие"), page);
    btnDeleteParam->setObjectName(QStringLiteral("btnDeleteParam"));
    btnUpdateParam = new QPushButton(QStringLiteral("Обновить соответствие"), page);
    btnUpdateParam->setObjectName(QStringLiteral("btnUpdateParam"));

    lvParams = new QTreeWidget(page);
    lvParams->setObjectName(QStringLiteral("lvParams"));
    lvParams->setColumnCount(colCount);
    lvParams->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Имя поля БД"),
                               QStringLiteral("Заголовок БД"), QStringLiteral("Значение 1"),
                               QStringLiteral("Значение 2"), QString()});
    // The quote text lives in a hidden sixth column, so each row carries every part of its entry
    // and matchRows can read it back.
    lvParams->setColumnHidden(colQuote, true);
    lvParams->setRootIsDecorated(false);
    lvParams->setSelectionMode(QAbstractItemView::SingleSelection);
    lvParams->setAllColumnsShowFocus(true);
    // Header clicks do not sort; they copy a cell down (lvParamsColumnClick). Rows are always
    // sorted by the placeholder column, so no sort indicator is shown.
    lvParams->header()->setSectionsClickable(true);
    lvParams->header()->setSortIndicatorShown(false);

    // Choosing from the list (activated) and typing (textEdited) both reload the value
    // suggestions. textEdited does not fire for programmatic changes such as setComboText.
    connect(cbxParamName, &QComboBox::activated, this,
            guarded([this] { LoadChoices(cbxParamName->currentText()); }));
    connect(cbxParamName->lineEdit(), &QLineEdit::textEdited, this,
            guarded([this] { LoadChoices(cbxParamName->currentText()); }));
    connect(lvParams, &QTreeWidget::currentItemChanged, this,
            guarded([this] { lvParamsSelectItem(); }));
    connect(lvParams->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([this, column] { lvParamsColumnClick(column); }); });
    connect(btnAddParam, &QPushButton::clicked, this, guarded([this] { btnAddParamClick(); }));
    connect(btnUpdateParam, &QPushButton::clicked, this,
            guarded([this] { btnUpdateParamClick(); }));
    connect(btnDeleteParam, &QPushButton::clicked, this,
            guarded([this] { btnDeleteParamClick(); }));

    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Параметр запроса:"), page), 0, 0);
    grid->addWidget(cbxParamName, 0, 1);
    grid->addWidget(label(QStringLiteral("Значение 1:"), page), 1, 0);
    grid->addWidget(cbxParamValue, 1, 1);
    grid->addWidget(label(QStringLiteral("Значение 2:"), page), 2, 0);
    grid->addWidget(edNewValue, 2, 1);
    grid->addWidget(lbDescr, 2, 2);
    grid->addWidget(label(QStringLiteral("Символ для обрамления строковых\nзначений в тексте "
                                         "SQL-запроса:"),
                          page),
                    3, 0);
    grid->addWidget(cbxPrefixSuffix, 3, 1);
    grid->addWidget(label(QStringLiteral("Имя поля БД:"), page), 0, 3);
    grid->addWidget(cbxFieldName, 0, 4);
    grid->addWidget(label(QStringLiteral("Заголовок поля БД:"), page), 1, 3);
    grid->addWidget(edFieldTitle, 1, 4);
    grid->addWidget(btnFieldListName, 2, 3, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddParam);
    buttons->addWidget(btnDeleteParam);
    buttons->addWidget(btnUpdateParam);
    // Tab reads the two columns of editors row by row, as they stand.
    const QList<QWidget*> rows = {cbxParamName, cbxFieldName,    cbxParamValue,   edFieldTitle,
                                  edNewValue,   cbxPrefixSuffix, btnFieldListName};
    // Each widget is chained after the one before it, giving left, right, left, right down the two
    // columns.
    for (int i = 1; i < rows.size(); ++i) QWidget::setTabOrder(rows.at(i - 1), rows.at(i));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(lbNullHint);
    layout->addLayout(buttons);
    layout->addWidget(lvParams, 1);
    return page;
}

// --- Showing ----------------------------------------------------------------------------------

void TfrmParamSet::showEvent(QShowEvent* event) {
    // Each time the window appears it is centred on the parent's top-level window, if that is
    // visible, and then refreshed from the store.
    QDialog::showEvent(event);
    if (parentWidget() && parentWidget()->isVisible())
        move(parentWidget()->window()->geometry().center() - rect().center());
    FormShow();
}

void TfrmParamSet::FormShow() {
    // The placeholder list is rebuilt from placeholderMenuOrder, but the text already in the combo
    // is kept and selected again when it is still listed.
    runGuarded([this] {
        const QString text = cbxParamName->currentText();
        cbxParamName->clear();
        cbxParamName->addItems(placeholderMenuOrder());
        setComboText(cbxParamName, text);
        cbxParamName->view()->setMinimumWidth(dropDownWidth(cbxParamName));
        BuildInsertionMenu();
    });
    // Rows come from the store, not from the table, so entries left unsaved the last time the
    // window closed are not shown again.
    runGuarded([this] { setMatchRows(loadMatchingList()); });
    runGuarded([this] { LoadQueries(); });
    // A configuration not yet complete is shown below the tabs, not as an error.
    if (sharedConnection() && sharedConnection()->isConnected() &&
        !editors().at(tplSelectView)->toPlainText().trimmed().isEmpty())
        runGuarded([this] { FillFieldList(tplSelectView); });
    // shown_ is the baseline that hasUnsavedChanges compares against, taken after every reload;
    // connectionTouched_ starts again from false for this showing.
    updateConfigState();
    shown_ = snapshot();
    connectionTouched_ = false;
}

// --- What the window holds, and what is missing -----------------------------------------------

QStringList TfrmParamSet::connectionValues() const {
    // Check states and the save-type index are turned into numbers so the whole connection tab
    // compares as a list of texts. The real connectionString_ is used, not the edit's text, so
    // pressing "Показать" alone is not a change.
    return {edSQLDBDir->text(),
            cbxDriver->currentText(),
            QString::number(cbNetFile->isChecked()),
            connectionString_,
            edDefaultDatabase->text(),
            QString::number(rbTryToConnectADO->isChecked()),
            QString::number(rbTryToConnectBDE->isChecked()),
            QString::number(rbDoNotConnect->isChecked()),
            QString::number(cbSpecDateTimeFormat->isChecked()),
            QString::number(cbxSaveConfigType->currentIndex()),
            edConfigFile->text()};
}

TfrmParamSet::Snapshot TfrmParamSet::snapshot() const {
    // Rows are taken in their sorted display order, and templates as the editors hold them, so
    // reordering alone never differs after a sort.
    Snapshot s;
    s.rows = matchRows();
    for (const QPlainTextEdit* e : editors()) s.templates << e->toPlainText();
    s.connection = connectionValues();
    return s;
}

bool TfrmParamSet::hasUnsavedChanges() const {
    // True when the rows, any template text or any connection value differs from what was shown
    // after the last load or save.
    return !(snapshot() == shown_);
}

QString TfrmParamSet::configurationGaps() const {
    // Each missing part adds one phrase, joined with "; ". Example: no connection and one of the
    // three checked templates empty gives "база данных не подключена; пуст шаблон «…»". With two
    // or more empty templates the plural "пусты шаблоны" is used.
    QStringList gaps;
    if (!sharedConnection() || !sharedConnection()->isConnected())
        gaps << QStringLiteral("база данных не подключена");
    QStringList empty;
    for (int index : {int(tplSelectView), int(tplInsertQuendral), int(tplUpdateQuendral)})
        if (editors().at(index)->toPlainText().trimmed().isEmpty())
            empty << QStringLiteral("«") + templateDefs().at(index).caption + QStringLiteral("»");
    if (!empty.isEmpty())
        gaps << (empty.size() == 1 ? QStringLiteral("пуст шаблон ")
                                   : QStringLiteral("пусты шаблоны ")) +
                    empty.join(QStringLiteral(", "));
    if (matchRows().isEmpty()) gaps << QStringLiteral("список соответствий пуст");
    return gaps.join(QStringLiteral("; "));
}

void TfrmParamSet::updateConfigState() {
    // Text-change handlers can run while the window is still being built, before this label
    // exists.
    if (!lbConfigState) return;
    const QString gaps = configurationGaps();
    // An empty gap list means the connection is open, the three key templates have text and the
    // matching list has at least one row.
    if (gaps.isEmpty()) {
        lbConfigState->setText(QStringLiteral("Настройка реестра завершена."));
        lbConfigState->setStyleSheet(QStringLiteral("color: green;"));
        lbConfigState->setToolTip(QString());
    } else {
        lbConfigState->setText(QStringLiteral("Настройка не завершена: ") + gaps +
                               QLatin1Char('.'));
        lbConfigState->setStyleSheet(QStringLiteral("color: #804000;"));
        lbConfigState->setToolTip(QStringLiteral(
            "Подключение: вкладка «Настройка баз данных», «Автоматически подключиться к ADO», "
            "строка подключения («Создать...»), затем «Сохранить».\nШаблоны: вкладка "
            "«Запросы...».\nСоответствия полей ЛН и полей БД: вкладка «Соответствия...»."));
    }
}

void TfrmParamSet::setConnectionText(const QString& text) {
    // The real string is stored first; the edit only ever receives its shown form.
    ensureControls();
    connectionString_ = text;
    showConnectionText();
}

void TfrmParamSet::showConnectionText() {
    // The string is masked unless "Показать" is pressed.
    const QString shown = btnShowPassword->isChecked() ? connectionString_
                                                       : maskConnectionPassword(connectionString_);
    showingConnection_ = true;
    // The edit is written only when its text differs, so the user's own typing, already equal to
    // the shown form, keeps its cursor where it is.
    if (edConnectionString->text() != shown) {
        edConnectionString->setText(shown);
        // A string put in by the program is shown from its beginning, the driver first.
        if (!edConnectionString->hasFocus()) edConnectionString->setCursorPosition(0);
    }
    // A hidden password cannot be typed over: "Показать" opens the whole string for editing.
    edConnectionString->setReadOnly(shown != connectionString_);
    showingConnection_ = false;
}

// --- Tab "Настройка баз данных" ------------------------------------------------------------------

void TfrmParamSet::setStatus(QLabel* label, bool ok) {
    // Green means the last attempt with this way connected; red means it failed.
    if (ok) {
        label->setText(QStringLiteral("Подключение к БД выполнено успешно"));
        label->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    } else {
        label->setText(QStringLiteral("Подключение к БД не выполнено!"));
        label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
}

void TfrmParamSet::showConfig(const DbConfig& c) {
    // Fills the connection tab from a stored configuration, including the masked connection
    // string.
    edSQLDBDir->setText(c.localSqlPath);
    cbxDriver->setCurrentIndex(-1);
    setComboText(cbxDriver, c.localDriver);
    cbNetFile->setChecked(c.netFileDir);
    setConnectionText(c.connectionString);
    edDefaultDatabase->setText(c.defaultDatabase);
    // The three choices are one group: none is on when none is stored, else the last one on.
    QButtonGroup* group = rbDoNotConnect->group();
    // An exclusive group will not uncheck its checked button, so exclusivity is turned off to
    // clear all three and back on before the stored flags are applied. When several flags are
    // stored, the last one applied wins: BDE and ADO both true leaves ADO on.
    group->setExclusive(false);
    rbTryToConnectBDE->setChecked(false);
    rbTryToConnectADO->setChecked(false);
    rbDoNotConnect->setChecked(false);
    group->setExclusive(true);
    if (c.tryToConnectBDE) rbTryToConnectBDE->setChecked(true);
    if (c.tryToConnectADO) rbTryToConnectADO->setChecked(true);
    if (c.doNotConnect) rbDoNotConnect->setChecked(true);
    cbSpecDateTimeFormat->setChecked(c.specDateTimeFormat);
    // A stored type outside the combo's range selects nothing, which also hides the file path row.
    cbxSaveConfigType->setCurrentIndex(
        c.saveConfigType >= 0 && c.saveConfigType < cbxSaveConfigType->count() ? c.saveConfigType
                                                                               : -1);
    edConfigFile->setText(c.configFileLocation);
    // Programmatic changes do not emit clicked, and an unchanged index emits no change, so both
    // follow-up handlers are called directly.
    cbxSaveConfigTypeChange();
    EnableConnectClick();
}

void TfrmParamSet::showConnected(ConnectWay tried, bool connected) {
    // Any other way leaves both labels as they are.
    if (tried == ConnectWay::Bde) setStatus(lbBDEConnection, connected);
    if (tried == ConnectWay::Ado) setStatus(lbADOConnection, connected);
}

void TfrmParamSet::ReadConfig() {
    // The stored configuration is shown and its label turned green before connecting. If
    // connecting throws, the label turns red, the state line is updated and the exception goes on
    // to the caller.
    const DbConfig c = readDbConfig();
    showConfig(c);
    const ConnectWay way = connectWayOf(c);
    showConnected(way, true);
    try {
        connectAsConfigured(c);
    } catch (...) {
        showConnected(way, false);
        updateConfigState();
        throw;
    }
    updateConfigState();
}

void TfrmParamSet::SaveConfig() {
    // The mirror of showConfig: every control is read back into a DbConfig, using
    // connectionString_ rather than the masked edit text.
    DbConfig c;
    c.localSqlPath = edSQLDBDir->text();
    c.localDriver = cbxDriver->currentText();
    c.netFileDir = cbNetFile->isChecked();
    c.connectionString = connectionString_;
    c.defaultDatabase = edDefaultDatabase->text();
    c.tryToConnectADO = rbTryToConnectADO->isChecked();
    c.tryToConnectBDE = rbTryToConnectBDE->isChecked();
    c.doNotConnect = rbDoNotConnect->isChecked();
    c.specDateTimeFormat = cbSpecDateTimeFormat->isChecked();
    c.saveConfigType = cbxSaveConfigType->currentIndex();
    c.configFileLocation = edConfigFile->text();
    writeDbConfig(c);
}

void TfrmParamSet::OpenBDE() {
    // The data module must exist before local databases can be opened; the path and driver are
    // passed trimmed.
    TfrmData* data = frmData();
    if (!data) raiseError(QStringLiteral("Модуль данных не создан"));
    data->OpenBDE(edSQLDBDir->text().trimmed(), cbxDriver->currentText().trimmed(),
                  cbNetFile->isChecked());
}

void TfrmParamSet::ConnectToServer() {
    // The shared connection is closed before its default database changes and is opened again with
    // the edit's database.
    SharedConnection& connection = createSharedConnection();
    connection.close();
    connection.setDefaultDatabase(edDefaultDatabase->text());
    connection.open();
}

void TfrmParamSet::EnableGroup(QGroupBox* group, bool on) {
    // Children are switched one by one as well as the box itself, so each child's own enabled
    // state follows the choice.
    for (QWidget* w : group->findChildren<QWidget*>()) w->setEnabled(on);
    group->setEnabled(on);
}

void TfrmParamSet::EnableConnectClick() {
    EnableGroup(gbBDE, rbTryToConnectBDE->isChecked());
    EnableGroup(gbADO, rbTryToConnectADO->isChecked());
}

void TfrmParamSet::btnMakeConnectionStringClick() {
    // Cancelling the builder dialog changes nothing. Accepting it stores the new string and marks
    // the connection as touched, so a later cancel restores the stored connection.
    ensureControls();
    TfrmConnectionString dialog(this);
    dialog.setConnectionString(connectionString_);
    if (prompter().execModal(&dialog) != QDialog::Accepted) return;
    setConnectionText(dialog.connectionString());
    connectionTouched_ = true;
    SharedConnection& connection = createSharedConnection();
    // The state line is refreshed while the connection is closed, so it reads "not connected" if
    // opening then throws.
    connection.close();
    updateConfigState();
    connection.setConnectionString(connectionString_.trimmed());
    // A new string names its own database.
    connection.setDefaultDatabase(QString());
    connection.open();
    updateConfigState();
    // After opening, the edit shows the database the connection actually uses.
    edDefaultDatabase->setText(connection.currentDatabase());
    // With an empty list-reading template there is no query to take field names from, so an
    // information message replaces the field-list lookup.
    if (editors().at(tplSelectView)->toPlainText().trimmed().isEmpty()) {
        showMessage(windowTitle(),
                    QStringLiteral("Подключение к базе данных выполнено. Шаблон «Чтение списка ЛН» "
                                   "пока пуст, поэтому список имён полей БД не получен: впишите "
                                   "запрос на вкладке «Запросы...», затем выберите его в меню "
                                   "«Получить список имен полей из запроса» на вкладке "
                                   "«Соответствия...»."),
                    MsgIcon::Information);
        return;
    }
    FillFieldList(tplSelectView);
}

void TfrmParamSet::btnTurnOnServerClick() {
    // Marked as touched before connecting, so even a failed attempt lets cancel put the stored
    // connection back.
    connectionTouched_ = true;
    ConnectToServer();
    updateConfigState();
}

void TfrmParamSet::edSQLDBDirButtonClick() {
    const QString folder = prompter().folderDialog(
        QStringLiteral("Выберите каталог локальных баз данных"), edSQLDBDir->text());
    // An empty result means the dialog was cancelled; the path stays as it was.
    if (folder.isEmpty()) return;
    edSQLDBDir->setText(QDir::toNativeSeparators(folder));
    OpenBDE();
}

void TfrmParamSet::edConfigFileButtonClick() {
    FileDialogRequest r;
    r.mode = FileDialogRequest::Open;
    r.caption = QStringLiteral("Выберите файл конфигурации");
    // The dialog starts in the folder last chosen, or the program's folder the first time.
    r.directory = lastConfigFolder_.isEmpty() ? programFolder() : lastConfigFolder_;
    r.filter = QStringLiteral("Файлы конфигурации (*.cfg)");
    r.defaultSuffix = QStringLiteral("cfg");
    const QString path = prompter().fileDialog(r);
    if (path.isEmpty()) return;
    lastConfigFolder_ = QFileInfo(path).absolutePath();
    edConfigFile->setText(QDir::toNativeSeparators(path));
}

void TfrmParamSet::cbxSaveConfigTypeChange() {
    // Index 1 is the file option; any other index, -1 included, hides the path row.
    const bool file = cbxSaveConfigType->currentIndex() == 1;
    edConfigFile->setVisible(file);
    edConfigFileButton->setVisible(file);
}

// --- Tab "Запросы..." ----------------------------------------------------------------------------

void TfrmParamSet::LoadQueries() {
    // A stored template replaces the editor text. When none is stored, loadTemplate returns false
    // and the editor's current lines are kept. Either way the program's in-memory template is set
    // to what the editor then shows.
    for (int i = 0; i < kTemplateCount; ++i) {
        QStringList lines;
        if (!loadTemplate(i, &lines)) lines = editorLines(editors().at(i));
        editors().at(i)->setPlainText(lines.join(QLatin1Char('\n')));
        setTemplateLines(i, lines);
    }
}

void TfrmParamSet::SaveQueries() {
    // Each editor's lines are written to the store and also become the in-memory template at once,
    // before any batch commit.
    for (int i = 0; i < kTemplateCount; ++i) {
        const QStringList lines = editorLines(editors().at(i));
        saveTemplate(i, lines);
        setTemplateLines(i, lines);
    }
}

void TfrmParamSet::treeQueryChange() {
    // syncingPages_ stops the change this handler makes in the pages from calling
    // QueryPageControlChange back, and the reverse.
    if (syncingPages_) return;
    // The tree node's position equals its page's index because both were built in the same loop.
    QTreeWidgetItem* node = treeQuery->currentItem();
    if (!node) return;
    syncingPages_ = true;
    QueryPageControl->setCurrentIndex(treeQuery->indexOfTopLevelItem(node));
    syncingPages_ = false;
}

void TfrmParamSet::QueryPageControlChange() {
    if (syncingPages_) return;
    const int index = QueryPageControl->currentIndex();
    if (index < 0) return;
    syncingPages_ = true;
    treeQuery->setCurrentItem(treeQuery->topLevelItem(index));
    syncingPages_ = false;
}

void TfrmParamSet::btnCheckQueryClick() {
    // The query checked is the one on the visible page, reformed with the certificate shown in the
    // form, or with an empty Certificate when no shownCertificate callback is set.
    QWidget* page = QueryPageControl->currentWidget();
    if (!page) return;
    auto* editor = page->findChild<QPlainTextEdit*>();
    if (!editor) return;
    const QString sql =
        ReformQuery(textOfLines(editorLines(editor)), shownCertificate ? shownCertificate() : Certificate());
    // An existing check window is reused; otherwise one is created with this window as parent.
    TfrmCheckQuery* window = frmCheckQuery();
    if (!window) window = new TfrmCheckQuery(this);
    window->showQuery(sql, this);
}

void TfrmParamSet::BuildInsertionMenu() {
    // The loaded row's fields are those of the register's list, as the field-list lookup of
    // "Чтение списка ЛН" last found them.
    QStringList fields;
    // The button text equals that caption only after FillFieldList last ran for the list-reading
    // template. Otherwise the menu gets no field names for loaded-row placeholders.
    if (btnFieldListName->text() == templateDefs().at(tplSelectView).caption)
        for (int i = 0; i < cbxFieldName->count(); ++i) fields << cbxFieldName->itemText(i);
    popupMenu->setItems(placeholderMenuOrder(), fields);
}

void TfrmParamSet::showInsertionMenu(QPlainTextEdit* editor, const QPoint& globalPos) {
    // The editor is remembered so that the later menu choice goes into the editor that was
    // right-clicked.
    menuEditor_ = editor;
    BuildInsertionMenu();
    popupMenu->popup(globalPos);
}

void TfrmParamSet::PopupClick(const QString& placeholder) {
    // Nothing happens when no editor has asked for the menu yet; otherwise the text goes in at the
    // cursor and focus returns to the editor.
    if (!menuEditor_) return;
    menuEditor_->insertPlainText(placeholder);
    menuEditor_->setFocus();
}

// --- Tab "Соответствия..." -----------------------------------------------------------------------

void TfrmParamSet::LoadChoices(const QString& placeholder) {
    // The typed value is kept while the items are rebuilt. Suggestions appear only for
    // placeholders in choicePlaceholders with a known definition, and only when the form provides
    // shownItems for that field.
    const QString text = cbxParamValue->currentText();
    cbxParamValue->clear();
    if (choicePlaceholders().contains(placeholder)) {
        const PlaceholderDef* def = findPlaceholder(placeholder);
        if (def && shownItems) cbxParamValue->addItems(shownItems(def->fieldName));
    }
    cbxParamValue->setCurrentIndex(-1);
    cbxParamValue->setEditText(text);
}

void TfrmParamSet::FillFieldList(int templateIndex) {
    // Only templates of the field-list menu rename its button; BuildInsertionMenu later reads that
    // name.
    for (const FieldListItem& item : kFieldListItems)
        if (item.templateIndex == templateIndex)
            btnFieldListName->setText(templateDefs().at(templateIndex).caption);
    const QString fieldText = cbxFieldName->currentText();
    // The list is emptied before any check, so after an error it stays empty while the typed field
    // name remains.
    cbxFieldName->clear();
    cbxFieldName->setEditText(fieldText);
    requireConnection();
    // A template with no text raises an error naming it, before any query is sent.
    if (editors().value(templateIndex) &&
        editors().value(templateIndex)->toPlainText().trimmed().isEmpty())
        raiseError(QStringLiteral("Шаблон «%1» пуст, и список имён полей из него не получить: "
                                  "впишите запрос на вкладке «Запросы...».")
                       .arg(templateDefs().at(templateIndex).caption));
    QStringList names;
    // A server error is raised again with the template's caption and the server's own message.
    try {
        names = queryFieldNames(textOfLines(editorLines(editors().value(templateIndex))),
                                shownCertificate ? shownCertificate() : Certificate());
    } catch (const UserError& e) {
        raiseError(QStringLiteral("Список имён полей из шаблона «%1» не получен: сервер базы "
                                  "данных не выполнил его запрос. Проверьте текст шаблона на "
                                  "вкладке «Запросы...».\n\nСообщение сервера:\n%2")
                       .arg(templateDefs().at(templateIndex).caption, e.message()));
    }
    // Once the names are listed, the earlier field text is selected again when it is among them.
    cbxFieldName->addItems(names);
    setComboText(cbxFieldName, fieldText);
}

QTreeWidgetItem* TfrmParamSet::addRow(const MatchRow& row) {
    // Each row gets a check box in the placeholder column; the checks mark rows for "Удалить
    // соответствие".
    auto* item = new ParamItem(lvParams);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(colParam, Qt::Unchecked);
    setRow(item, row);
    return item;
}

void TfrmParamSet::setRow(QTreeWidgetItem* item, const MatchRow& row) {
    item->setText(colParam, row.caption);
    item->setText(colFieldName, row.fieldName);
    item->setText(colFieldTitle, row.fieldTitle);
    item->setText(colValue1, row.value1);
    item->setText(colValue2, row.value2Shown);
    item->setText(colQuote, row.quote);
}

void TfrmParamSet::sortRows() {
    lvParams->sortItems(colParam, Qt::AscendingOrder);
}

QList<MatchRow> TfrmParamSet::matchRows() const {
    // Rows are read in display order, the hidden quote column included, so they compare with
    // shown_ and can be saved as they are.
    QList<MatchRow> rows;
    for (int i = 0; i < lvParams->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvParams->topLevelItem(i);
        rows.append(MatchRow{item->text(colParam), item->text(colFieldName),
                             item->text(colFieldTitle), item->text(colValue1),
                             item->text(colValue2), item->text(colQuote)});
    }
    return rows;
}

void TfrmParamSet::setMatchRows(const QList<MatchRow>& rows) {
    // The table is rebuilt from scratch and sorted once after all rows are added.
    lvParams->clear();
    for (const MatchRow& r : rows) addRow(r);
    sortRows();
}

MatchRow TfrmParamSet::editorRow(bool trimCaption) const {
    // Update trims the placeholder text before makeMatchRow; Add passes it as typed.
    const QString caption = cbxParamName->currentText();
    return makeMatchRow(trimCaption ? caption.trimmed() : caption, cbxFieldName->currentText(),
                        edFieldTitle->text(), cbxParamValue->currentText(), edNewValue->text(),
                        cbxPrefixSuffix->currentText());
}

void TfrmParamSet::lvParamsSelectItem() {
    // The editors are filled from the selected row. LoadChoices runs before "Значение 1" is set,
    // so the suggestions belong to the row's placeholder. "Значение 2" is shown without its quote
    // text, and lbDescr names the kind of replacement.
    QTreeWidgetItem* item = lvParams->currentItem();
    if (!item) return;
    const MatchRow row{item->text(colParam),  item->text(colFieldName), item->text(colFieldTitle),
                       item->text(colValue1), item->text(colValue2),    item->text(colQuote)};
    setComboText(cbxParamName, row.caption);
    LoadChoices(row.caption);
    cbxParamValue->view()->setMinimumWidth(dropDownWidth(cbxParamValue));
    setComboText(cbxFieldName, row.fieldName);
    edFieldTitle->setText(row.fieldTitle);
    setComboText(cbxParamValue, row.value1);
    edNewValue->setText(rowReplacement(row));
    setComboText(cbxPrefixSuffix, row.quote);
    lbDescr->setText(replacementKind(row));
    for (QWidget* w : {static_cast<QWidget*>(cbxParamName), static_cast<QWidget*>(cbxParamValue),
                       static_cast<QWidget*>(edNewValue), static_cast<QWidget*>(cbxPrefixSuffix),
                       static_cast<QWidget*>(cbxFieldName), static_cast<QWidget*>(edFieldTitle)})
        showBeginning(w);
}

void TfrmParamSet::lvParamsColumnClick(int column) {
    // Only columns 1 to 4 copy: the placeholder column, which decides the sort, and the hidden
    // quote column are left out.
    if (column <= colParam || column >= colQuote) return;
    QTreeWidgetItem* item = lvParams->currentItem();
    if (!item || !item->isSelected()) return;
    const int index = lvParams->indexOfTopLevelItem(item);
    // The last row has no row below it, so a click there does nothing.
    if (index < 0 || index + 1 >= lvParams->topLevelItemCount()) return;
    QTreeWidgetItem* below = lvParams->topLevelItem(index + 1);
    // The cell goes to the row below, which then becomes current. Example: with row 3 selected,
    // two clicks on "Имя поля БД" copy its field name into rows 4 and 5. The placeholder column is
    // unchanged, so no new sort is needed.
    below->setText(column, item->text(column));
    lvParams->setCurrentItem(below);
}

void TfrmParamSet::btnAddParamClick() {
    const MatchRow row = editorRow(false);
    // A duplicate has the same placeholder and "Значение 1", trimmed and in any letter case; it is
    // refused with a message and nothing is added.
    if (hasMatchRow(matchRows(), row.caption, row.value1)) {
        showMessage(applicationTitle() + QStringLiteral(" - Ошибка"),
                    QStringLiteral("Такой параметр уже существует в списке!"), MsgIcon::Error);
        return;
    }
    QTreeWidgetItem* item = addRow(row);
    sortRows();
    lvParams->scrollToItem(item);
    // The list may have just stopped being empty, which changes the state line.
    updateConfigState();
}

void TfrmParamSet::btnUpdateParamClick() {
    // Needs a selected current row; the row is overwritten without a duplicate check and sorted
    // again, as its placeholder may have changed.
    QTreeWidgetItem* item = lvParams->currentItem();
    if (!item || !item->isSelected()) return;
    setRow(item, editorRow(true));
    sortRows();
    lvParams->scrollToItem(item);
}

void TfrmParamSet::btnDeleteParamClick() {
    QList<QTreeWidgetItem*> checked;
    for (int i = 0; i < lvParams->topLevelItemCount(); ++i)
        if (lvParams->topLevelItem(i)->checkState(colParam) == Qt::Checked)
            checked.append(lvParams->topLevelItem(i));
    // Deletion acts only on checked rows, not on the selected one.
    if (checked.isEmpty()) {
        showMessage(QStringLiteral("Подтверждение удаления"),
                    QStringLiteral("Не выбрано ни одного параметра"), MsgIcon::Warning);
        return;
    }
    // The question defaults to "Нет", so Enter alone deletes nothing.
    if (showMessage(QStringLiteral("Подтверждение удаления"),
                    QStringLiteral("Вы хотите удалить выбранные параметры?"), MsgIcon::Question,
                    mbYes | mbNo, mbNo) != mbYes)
        return;
    // Deleting a QTreeWidgetItem also removes it from lvParams.
    for (int i = checked.size() - 1; i >= 0; --i) delete checked.at(i);
}

// --- Save and Cancel ----------------------------------------------------------------------------

void TfrmParamSet::btnSaveClick() {
    {
        // One press is one write of the store: the matching list, the templates and the
        // connection are stored together or not at all.
        RegistryBatch batch;
        // saveMatchingList and SaveQueries also replace the in-memory list and templates before
        // the batch is committed.
        saveMatchingList(matchRows());
        SaveQueries();
        SaveConfig();
        // If the commit fails, the catch below reloads the in-memory list and templates from the
        // store before the exception goes on, and the editors are left as they are.
        try {
            batch.commit();
        } catch (...) {
            // The program goes on with what is stored; the window keeps what was typed.
            loadMatchingList();
            for (int i = 0; i < kTemplateCount; ++i) {
                QStringList lines;
                loadTemplate(i, &lines);
                setTemplateLines(i, lines);
            }
            throw;
        }
    }
    // The connection now follows the stored settings, so cancel has nothing to restore.
    connectionTouched_ = false;
    // Written: nothing is unsaved any more, also when connecting fails. An error of the
    // connection leaves the window open, with everything already written.
    try {
        // accept() is reached only when reconnecting succeeds. If it fails, shown_ is still
        // updated first, so a later cancel does not ask again about the values just written.
        ReadConfig();
    } catch (...) {
        shown_ = snapshot();
        throw;
    }
    shown_ = snapshot();
    accept();
}

void TfrmParamSet::btnCancelClick() {
    // Goes through reject(), so the unsaved-changes question also runs.
    reject();
}

void TfrmParamSet::reject() {
    // QDialog also calls reject() for Escape and for closing the window, so every way out passes
    // through this check.
    if (hasUnsavedChanges()) {
        const MsgButton answer =
            showMessage(windowTitle(),
                        QStringLiteral("Настройки базы данных изменены и не сохранены.\r\n\r\n"
                                       "Сохранить изменения?"),
                        MsgIcon::Question, mbYes | mbNo | mbCancel, mbCancel);
        if (answer == mbYes) {
            // "Да" saves; a successful save accepts the window, and after a failure it stays open
            // with its texts.
            runGuarded([this] { btnSaveClick(); });
            return;
        }
        // Any answer other than "Да" or "Нет", such as "Отмена" or closing the box, keeps the
        // window open.
        if (answer != mbNo) return;
        // Nothing unsaved stays in the window for the next opening either.
        for (int i = 0; i < editors().size() && i < shown_.templates.size(); ++i)
            editors().at(i)->setPlainText(shown_.templates.at(i));
        // "Нет" puts the templates and rows back to the last snapshot.
        setMatchRows(shown_.rows);
    }
    // Runs both when nothing was changed and after "Нет".
    restoreStoredConnection();
    QDialog::reject();
}

void TfrmParamSet::restoreStoredConnection() {
    // The connection tab and the shared connection go back to what is stored: a string built
    // or typed but not saved is neither kept in the window nor left connected.
    ensureControls();
    // Only the trimmed connection string, the trimmed default database and the ADO choice are
    // compared with the store. Example: a string built with "Создать..." and then cancelled
    // differs, so the shared connection is closed and ReadConfig shows and reopens the stored one.
    // With nothing different and nothing touched, the connection is left alone.
    const DbConfig stored = readDbConfig();
    const bool windowDiffers =
        connectionString_.trimmed() != stored.connectionString.trimmed() ||
        edDefaultDatabase->text().trimmed() != stored.defaultDatabase.trimmed() ||
        rbTryToConnectADO->isChecked() != stored.tryToConnectADO;
    if (!windowDiffers && !connectionTouched_) return;
    if (SharedConnection* shared = sharedConnection()) shared->close();
    runGuarded([this] { ReadConfig(); });
}
