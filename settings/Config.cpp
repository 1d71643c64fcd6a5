/*
 * Settings dialog for printing the blank: the test-page frame measurements and cell size, print
 * options, print font and printer, the medical organisation's requisites, the storage and filling
 * modes and the settings password. The constructor only keeps the loaded settings. buildControls
 * creates the widgets and fills them from settings_, and every showing the program starts runs
 * FormShow, which reloads the settings in effect and refills the window. OK commits the millimetre
 * edits, asks about doubtful values, saves through ::SaveSettings, reloads and accepts.
 * showCalibration and SaveSettings share shownCalibration_, so only calibration values the user
 * actually changed are stored as a measurement.
 */
#include "Config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "AppInfo.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "MillimetreEdit.h"
#include "PasswordCheck.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "SystemPrinter.h"
#include "TextUtils.h"

namespace {

// Placeholder put into the password edit whenever the window is filled or a password has been set.
const QString kTwelveAsterisks = QStringLiteral("************");

// The sheet with the frame of the test page: where the four calibration values are measured.
class FrameSketch : public QWidget {
public:
    // Fixed size, because the sheet and frame below are drawn at fixed pixel coordinates that fit
    // within 110 by 140.
    explicit FrameSketch(QWidget* parent) : QWidget(parent) { setFixedSize(110, 140); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // 90 by 128 is close to the A4 ratio: 90 / 128 ≈ 0.70 against 210 / 297 ≈ 0.71.
        const QRectF sheet(10, 5, 90, 128);
        p.fillRect(sheet, Qt::white);
        p.setPen(QPen(palette().color(QPalette::Dark), 1));
        p.drawRect(sheet);
        QPen frame(Qt::black, 1, Qt::DashLine);
        p.setPen(frame);
        // The dashed frame stands inside the sheet by 9 on the left, 10 at the top, 6 on the right
        // and 8 at the bottom, showing the margins the top and left values measure.
        p.drawRect(sheet.adjusted(9, 10, -6, -8));
    }
};

// The tooltip's first line also names the field in btnSaveClick's message when its text is no
// number.
MillimetreEdit* millimetreEdit(const char* name, const QString& hint, QWidget* parent) {
    auto* e = new MillimetreEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(80);
    return e;
}

// maxLength 0 leaves typing unlimited; any positive value goes to setTypingLimit.
FieldEdit* upperEdit(const char* name, int maxLength, QWidget* parent) {
    auto* e = new FieldEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setUpperCase(true);
    if (maxLength > 0) setTypingLimit(e, maxLength);
    return e;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so focusing a button does not take Enter away from OK, the dialog's
    // default button.
    b->setAutoDefault(false);
    return b;
}

// Display line for the font and the printer: a QLabel with a sunken panel frame, at least 24 px
// high, with 4 px side margins.
QLabel* panel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // A sunken panel line, visible in every style (a styled panel frame is not drawn by all).
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(24);
    l->setContentsMargins(4, 0, 4, 0);
    return l;
}

// The Windows colour value (0x00BBGGRR) of a colour.
int windowsColor(const QColor& c) {
    // Red goes into the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha is
    // dropped.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int roundPx(double v) {
    return int(std::nearbyint(v));
}

}  // namespace

// Builds no widgets. The loaded settings are only kept until buildControls or showLoaded fills the
// window.
TfrmConfig::TfrmConfig(ProgramSettings& settings, const LoadedSettings& loaded, QWidget* parent)
    : DialogOnDemand(parent), settings_(settings) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Настройка параметров..."));
    noteWindowCreated(QStringLiteral("TfrmConfig"));
    // The controls wait for the window to be shown or read.
    loaded_ = loaded;
    calibrationSource_ = loaded.calibration;
}

// Creates the widgets and then fills them from settings_. FillControls uses every control, so it
// must run after createControls.
void TfrmConfig::buildControls() {
    createControls();
    FillControls();
}

void TfrmConfig::createControls() {
    // --- Print set-up: the frame of the test page and its four measurements.
    auto* print = new QGroupBox(QStringLiteral("Настройка печати"), this);
    print->setObjectName(QStringLiteral("pnlPrintSetup"));
    edPrintArea_LeftMargin = millimetreEdit(
        "edPrintArea_LeftMargin",
        QStringLiteral("Отступ от левого края бумажного листа \nдо левой границы рамки, мм"),
        print);
    edPrintArea_TopMargin = millimetreEdit(
        "edPrintArea_TopMargin",
        QStringLiteral("Отступ от верхнего края бумажного листа \nдо верхней границы рамки, мм"),
        print);
    edTestBoxHeight = millimetreEdit(
        "edTestBoxHeight", QStringLiteral("Высота рамки вокруг тестовой страницы, мм"), print);
    edTestBoxWidth = millimetreEdit(
        "edTestBoxWidth", QStringLiteral("Ширина рамки вокруг тестовой страницы, мм"), print);
    auto* sketch = new FrameSketch(print);
    // A three-by-three grid mirrors the printed frame: the top value above the sketch, the left
    // value to its left, the height to its right and the width below it.
    auto* frameGrid = new QGridLayout;
    // Each measurement under its caption, placed where it is measured on the frame.
    const auto captioned = [print](MillimetreEdit* edit, const QString& caption) {
        auto* box = new QVBoxLayout;
        box->setSpacing(1);
        auto* label = new QLabel(caption, print);
        label->setObjectName(QStringLiteral("lbl_") + edit->objectName());
        label->setBuddy(edit);
        box->addWidget(label, 0, Qt::AlignHCenter);
        box->addWidget(edit, 0, Qt::AlignHCenter);
        return box;
    };
    frameGrid->addLayout(captioned(edPrintArea_TopMargin, QStringLiteral("Отступ сверху")), 0, 1,
                         Qt::AlignHCenter);
    frameGrid->addLayout(captioned(edPrintArea_LeftMargin, QStringLiteral("Отступ слева")), 1, 0,
                         Qt::AlignVCenter);
    frameGrid->addWidget(sketch, 1, 1, Qt::AlignCenter);
    frameGrid->addLayout(captioned(edTestBoxHeight, QStringLiteral("Высота рамки")), 1, 2,
                         Qt::AlignVCenter);
    frameGrid->addLayout(captioned(edTestBoxWidth, QStringLiteral("Ширина рамки")), 2, 1,
                         Qt::AlignHCenter);

    // The cell edits belong to millimetreEdits, so they are validated and compared like the frame
    // values.
    auto* cell = new QGroupBox(QStringLiteral(" Ячейка "), print);
    cell->setObjectName(QStringLiteral("gbCell"));
    edCellWidth = millimetreEdit("edCellWidth",
                                 QStringLiteral("Ширина ячейки бланка ЛН \n(всегда 4 мм)"), cell);
    edCellHeight = millimetreEdit("edCellHeight",
                                  QStringLiteral("Высота ячейки бланка ЛН\n(всегда 5 мм)"), cell);
    auto* cellGrid = new QGridLayout(cell);
    auto* lbCellWidth = new QLabel(QStringLiteral("Ширина"), cell);
    lbCellWidth->setObjectName(QStringLiteral("lbCellWidth"));
    lbCellWidth->setBuddy(edCellWidth);
    auto* lbCellHeight = new QLabel(QStringLiteral("Высота"), cell);
    lbCellHeight->setObjectName(QStringLiteral("lbCellHeight"));
    lbCellHeight->setBuddy(edCellHeight);
    cellGrid->addWidget(lbCellWidth, 0, 0);
    cellGrid->addWidget(edCellWidth, 0, 1);
    cellGrid->addWidget(lbCellHeight, 1, 0);
    cellGrid->addWidget(edCellHeight, 1, 1);

    cbNoMarksPrint = checkBox("cbNoMarksPrint", QStringLiteral("Не печатать \"галочки\""), print);
    cbNoLastLinePrint =
        checkBox("cbNoLastLinePrint", QStringLiteral("Не печатать последнюю строку"), print);
    cbPrintGrid = checkBox("cbPrintGrid", QStringLiteral("Печатать технологическую сетку "), print);
    cbNoCutOffCouponPrint =
        checkBox("cbNoCutOffCouponPrint", QStringLiteral("Не печатать отрезной талон"), print);

    btnFont = button("btnFont", QStringLiteral("Шрифт"), print);
    pnlFont = panel("pnlFont", print);
    // Colour swatch of the print font. ShowFontProperties sets its Window palette colour, which is
    // painted only because background auto-fill is on.
    pnlFontColor = new QFrame(print);
    pnlFontColor->setObjectName(QStringLiteral("pnlFontColor"));
    pnlFontColor->setFrameShape(QFrame::StyledPanel);
    pnlFontColor->setFixedSize(24, 24);
    pnlFontColor->setAutoFillBackground(true);
    btnPrinter = button("btnPrinter", QStringLiteral("Принтер"), print);
    pnlPrinter = panel("pnlPrinter", print);
    btnPrintTest = button("btnPrintTest", QStringLiteral("Тест"), print);

    auto* options = new QVBoxLayout;
    options->addWidget(cell);
    options->addWidget(cbNoMarksPrint);
    options->addWidget(cbNoLastLinePrint);
    options->addWidget(cbPrintGrid);
    options->addWidget(cbNoCutOffCouponPrint);
    options->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(frameGrid);
    top->addSpacing(12);
    top->addLayout(options, 1);
    auto* devices = new QGridLayout;
    devices->addWidget(btnFont, 0, 0);
    devices->addWidget(pnlFont, 0, 1);
    devices->addWidget(pnlFontColor, 0, 2);
    devices->addWidget(btnPrinter, 1, 0);
    devices->addWidget(pnlPrinter, 1, 1, 1, 2);
    devices->addWidget(btnPrintTest, 1, 3);
    devices->setColumnStretch(1, 1);
    // States where the shown calibration comes from; showCalibrationSource fills it.
    lbCalibrationPrinter = new QLabel(print);
    lbCalibrationPrinter->setObjectName(QStringLiteral("lbCalibrationPrinter"));
    lbCalibrationPrinter->setWordWrap(true);
    // Lists every invalid millimetre value in red and stays hidden while all values are valid.
    lbMillimetreProblem = new QLabel(print);
    lbMillimetreProblem->setObjectName(QStringLiteral("lbMillimetreProblem"));
    lbMillimetreProblem->setWordWrap(true);
    lbMillimetreProblem->setStyleSheet(QStringLiteral("QLabel { color: rgb(192, 0, 0); }"));
    lbMillimetreProblem->hide();
    auto* printLayout = new QVBoxLayout(print);
    printLayout->addLayout(top);
    printLayout->addWidget(lbMillimetreProblem);
    printLayout->addWidget(lbCalibrationPrinter);
    printLayout->addLayout(devices);
    // Any edit whose validity changes rebuilds the whole list, so fixing one value does not hide
    // another's problem.
    for (MillimetreEdit* e : millimetreEdits())
        connect(e, &MillimetreEdit::validityChanged, this, [this] { showMillimetreProblem(); });
    // The frame's measurements are read from the top down: top, left, height, width.
    QWidget::setTabOrder(edPrintArea_TopMargin, edPrintArea_LeftMargin);
    QWidget::setTabOrder(edPrintArea_LeftMargin, edTestBoxHeight);
    QWidget::setTabOrder(edTestBoxHeight, edTestBoxWidth);

    // --- The medical organisation.
    auto* org = new QGroupBox(QStringLiteral("Медицинское учреждение:"), this);
    org->setObjectName(QStringLiteral("pnlMedOrg"));
    edMedOrgName = upperEdit("edMedOrgName", 0, org);
    edMedOrgAddress = upperEdit("edMedOrgAddress", 0, org);
    edLpuOGRN = upperEdit("edLpuOGRN", 15, org);
    edPrefix = upperEdit("edPrefix", SettingsDefaults::CardPrefixMaxLength, org);
    edForbiddenSymbols = new FieldEdit(org);
    edForbiddenSymbols->setObjectName(QStringLiteral("edForbiddenSymbols"));
    setTypingLimit(edForbiddenSymbols, 256);
    // "@" is the half-cell separator of printed values; it can never be forbidden.
    edForbiddenSymbols->setKeyFilter([](QChar& key) {
        if (key == QLatin1Char('@')) key = QChar();
    });
    auto* orgGrid = new QGridLayout(org);
    int row = 0;
    // row is captured by reference and counts up, so each call adds the next grid row: the caption
    // right-aligned in column 0 and the edit in column 1.
    auto addRow = [&](const QString& caption, QWidget* edit) {
        auto* label = new QLabel(caption, org);
        label->setObjectName(QStringLiteral("lbl_") + edit->objectName());
        label->setBuddy(edit);
        orgGrid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        orgGrid->addWidget(edit, row, 1);
        ++row;
    };
    addRow(QStringLiteral("Название:"), edMedOrgName);
    addRow(QStringLiteral("Адрес:"), edMedOrgAddress);
    addRow(QStringLiteral("ОГРН:"), edLpuOGRN);
    addRow(QStringLiteral("Префикс номера истории болезни / амб.карты:"), edPrefix);
    addRow(QStringLiteral("Символы, запрещенные ФСС к печати:"), edForbiddenSymbols);
    orgGrid->setColumnStretch(1, 1);

    // --- Storage, filling, database, password.
    cbxSaveType = new QComboBox(this);
    cbxSaveType->setObjectName(QStringLiteral("cbxSaveType"));
    cbxSaveType->addItems(saveTypeItems());
    cbxFillType = new QComboBox(this);
    cbxFillType->setObjectName(QStringLiteral("cbxFillType"));
    cbxFillType->addItems(fillTypeItems());
    btnDBConfig = button("btnDBConfig", QStringLiteral("Настройка БД"), this);
    // An upper-case edit with no length limit that echoes in password mode.
    edPassword = upperEdit("edPassword", 0, this);
    edPassword->setEchoMode(QLineEdit::Password);
    // 42 is the code of '*', the same character as the placeholder's, so the placeholder and a
    // typed password look alike.
    edPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    btnSetPassword = button("btnSetPassword", QString(), this);
    btnSetPassword->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnSetPassword->setToolTip(QStringLiteral("Установить / изменить пароль"));
    auto* data = new QGridLayout;
    auto* lbSaveType = new QLabel(QStringLiteral("Сохранение и чтение данных:"), this);
    lbSaveType->setObjectName(QStringLiteral("lbSaveType"));
    lbSaveType->setBuddy(cbxSaveType);
    auto* lbFillType = new QLabel(QStringLiteral("Заполнение листа нетрудоспособности:"), this);
    lbFillType->setObjectName(QStringLiteral("lbFillType"));
    lbFillType->setBuddy(cbxFillType);
    auto* lbPassword = new QLabel(QStringLiteral("Пароль для настроек:"), this);
    lbPassword->setObjectName(QStringLiteral("lbPassword"));
    lbPassword->setBuddy(edPassword);
    data->addWidget(lbSaveType, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    data->addWidget(cbxSaveType, 0, 1);
    data->addWidget(btnDBConfig, 0, 2);
    data->addWidget(lbFillType, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    data->addWidget(cbxFillType, 1, 1);
    data->addWidget(lbPassword, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* password = new QHBoxLayout;
    password->addWidget(edPassword, 1);
    password->addWidget(btnSetPassword);
    data->addLayout(password, 2, 1);
    data->setColumnStretch(1, 1);

    btnSave = button("btnSave", QStringLiteral("OK"), this);
    // OK is the default button, so Enter in a line edit runs btnSaveClick with all its checks.
    btnSave->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(print);
    layout->addWidget(org);
    layout->addLayout(data);
    layout->addLayout(buttons);

    // Backspace and Delete in the password edit are handled in eventFilter.
    edPassword->installEventFilter(this);
    connect(btnFont, &QPushButton::clicked, this, guarded([this] { btnFontClick(); }));
    connect(btnPrinter, &QPushButton::clicked, this, guarded([this] { btnPrinterClick(); }));
    connect(btnPrintTest, &QPushButton::clicked, this, guarded([this] { btnPrintTestClick(); }));
    connect(btnDBConfig, &QPushButton::clicked, this, guarded([this] { btnDBConfigClick(); }));
    // "Настройка БД" stands in the storage row: Tab reaches it before the filling.
    QWidget::setTabOrder(cbxSaveType, btnDBConfig);
    QWidget::setTabOrder(btnDBConfig, cbxFillType);
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    // Cancel stores nothing. A print font changed through btnFontClick is already in effect and
    // stays so.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnSetPassword, &QPushButton::clicked, this,
            guarded([this] { btnSetPasswordClick(); }));
    // QCheckBox::clicked comes only from the user, not from setChecked, so FillControls calls the
    // handler itself.
    connect(cbNoCutOffCouponPrint, &QCheckBox::clicked, this,
            guarded([this] { cbNoCutOffCouponPrintClick(); }));
    // textChanged fires for setText as well as for typing, so pendingPassword_ follows every
    // change of the edit.
    connect(edPassword, &QLineEdit::textChanged, this, guarded([this] { edPasswordChange(); }));
}

// Stores the loaded settings and their calibration source, refills the window, and then hands the
// loaded data to the handler if one is set.
void TfrmConfig::showLoaded(const LoadedSettings& loaded) {
    loaded_ = loaded;
    calibrationSource_ = loaded.calibration;
    FillControls();
    if (loadedHandler_) loadedHandler_(loaded.data);
}

// Reloads what is in effect at each showing, so edits left unsaved from an earlier showing are
// dropped.
void TfrmConfig::FormShow() {
    showLoaded(loadSettingsInEffect(settings_));
    showLoadNotices();
}

// noticesShown_ keeps the last list shown. An empty list, or the same list again, shows nothing.
void TfrmConfig::showLoadNotices() {
    // Said once for what is stored: again only when the store holds other faults.
    const QStringList& notices = settingsLoadNotices();
    if (notices.isEmpty() || notices == noticesShown_) return;
    noticesShown_ = notices;
    showMessage(applicationTitle(), loadNoticesText(notices), MsgIcon::Warning);
}

// Joins the notices one per line, with \r\n line ends as the window's other messages use.
QString TfrmConfig::loadNoticesText(const QStringList& notices) {
    return QStringLiteral(
               "Некоторые сохраненные настройки неверны и заменены значениями по "
               "умолчанию:\r\n\r\n") +
           notices.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n\r\nПроверьте настройки и сохраните их кнопкой \"OK\".");
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Only showings the program starts reload the settings.
void TfrmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown by the program, not merely restored by the window system.
    if (!event->spontaneous()) runGuarded([this] { FormShow(); });
}

// Fills every control from settings_ and loaded_. The checkboxes must be set before
// cbNoCutOffCouponPrintClick, which reads the coupon box to lock the last-line box.
void TfrmConfig::FillControls() {
    edPassword->setText(kTwelveAsterisks);
    const TPrintSettings& print = settings_.PrintSettings;
    const TOrganisationRequisites& requisites = settings_.OrganisationRequisites;
    edPrefix->setText(print.CardPrefix);
    edForbiddenSymbols->setText(settings_.ForbiddenSymbols);
    showCalibration();
    edMedOrgName->setText(requisites.MedOrgName);
    edMedOrgAddress->setText(requisites.MedOrgAddress);
    edLpuOGRN->setText(requisites.LpuOGRN);
    cbPrintGrid->setChecked(print.PrintGrid);
    cbNoMarksPrint->setChecked(print.NoMarksPrint);
    cbNoLastLinePrint->setChecked(print.NoLastLinePrint);
    cbNoCutOffCouponPrint->setChecked(print.NoCutOffCouponPrint);
    cbNoCutOffCouponPrintClick();
    // The storage and filling modes are taken from loaded_.data, not from settings_.
    cbxSaveType->setCurrentIndex(loaded_.data.SaveType);
    cbxFillType->setCurrentIndex(loaded_.data.FillType);
    // The printer's lines wait for the printer: the window is filled again when it is shown.
    if (!systemPrinter().selectionPending()) {
        showPrinter();
        // false gives the wording of a measured, saved calibration rather than one just applied.
        showCalibrationSource(false);
    }
    ShowFontProperties();
}

// Shows the six stored millimetre values and then records them as the edits report them back, in
// millimetreEdits order. Reading value() rather than the settings makes the comparison in
// SaveSettings use exactly what the edits hold.
void TfrmConfig::showCalibration() {
    const TPrintSettings& print = settings_.PrintSettings;
    edPrintArea_LeftMargin->setValue(print.PrintArea_LeftMargin);
    edPrintArea_TopMargin->setValue(print.PrintArea_TopMargin);
    edTestBoxHeight->setValue(print.TestBoxHeight);
    edTestBoxWidth->setValue(print.TestBoxWidth);
    edCellWidth->setValue(print.mmCellWidth);
    edCellHeight->setValue(print.mmCellHeight);
    shownCalibration_.clear();
    for (MillimetreEdit* e : millimetreEdits()) shownCalibration_ << e->value();
}

// The order is fixed: shownCalibration_ and the list built in SaveSettings are compared element by
// element.
QList<MillimetreEdit*> TfrmConfig::millimetreEdits() const {
    return {edPrintArea_LeftMargin, edPrintArea_TopMargin, edTestBoxHeight,
            edTestBoxWidth,         edCellWidth,           edCellHeight};
}

// Collects the problem of each invalid edit, one per line; the label is shown only when there is
// at least one.
void TfrmConfig::showMillimetreProblem() {
    QStringList problems;
    for (MillimetreEdit* e : millimetreEdits())
        if (!e->isValid()) problems << e->problem();
    lbMillimetreProblem->setText(problems.join(QLatin1Char('\n')));
    lbMillimetreProblem->setVisible(!problems.isEmpty());
}

// Runs after a printer has been chosen. It refreshes the printer line, takes the destination's
// calibration source and shows the calibration values again. That also resets shownCalibration_,
// so values that came with the printer count as unchanged.
void TfrmConfig::printerChosen() {
    showPrinter();
    // The choice put the destination's calibration into effect: the edits show it.
    PrinterCalibration inEffect;
    calibrationSource_ =
        calibrationFor(systemPrinter().target(), settings_.PrintSettings, &inEffect);
    showCalibration();
    // Only a saved calibration gets the "applied" wording; the other sources have lines of their
    // own.
    showCalibrationSource(calibrationSource_ == CalibrationSource::Saved);
}

// The checks run in a fixed order: a missing printer, then exact PDF output, then no printer or no
// source, then a saved calibration. Last come the driver's area or the older shared values, and
// only those two also get the steps for calibrating.
void TfrmConfig::showCalibrationSource(bool justApplied) {
    SystemPrinter& sp = systemPrinter();
    const QString name = sp.printerName();
    QString text;
    if (!sp.missingPrinter().isEmpty()) {
        text = QStringLiteral(
                   "Калибровка принтера \"%1\", которого нет в системе. Выберите "
                   "принтер и проверьте его калибровку.")
                   .arg(sp.missingPrinter());
    } else if (calibrationSource_ == CalibrationSource::Exact) {
        text = QStringLiteral(
            "Печать в файл PDF: лист A4 без полей, бланк печатается в точных размерах. "
            "Калибровка не нужна.");
    } else if (name.isEmpty() || calibrationSource_ == CalibrationSource::None) {
        text = QStringLiteral(
            "Принтер не выбран. Печать в файл PDF идет в точных размерах листа и калибровки не "
            "требует; для печати на бланках выберите принтер кнопкой \"Принтер\" и "
            "откалибруйте его.");
    } else if (calibrationSource_ == CalibrationSource::Saved) {
        text = justApplied
                   ? QStringLiteral("Применена сохраненная калибровка принтера \"%1\".").arg(name)
                   : QStringLiteral("Калибровка принтера \"%1\" измерена и сохранена.").arg(name);
    } else {
        text = calibrationSource_ == CalibrationSource::Driver
                   ? QStringLiteral(
                         "Принтер \"%1\" еще не откалиброван: показана область печати, которую "
                         "сообщает его драйвер (значения не измерены).")
                         .arg(name)
                   : QStringLiteral(
                         "Для принтера \"%1\" своя калибровка еще не сохранена: показаны общие "
                         "значения из прежних настроек.")
                         .arg(name);
        text += QStringLiteral(
            " Чтобы бланк печатался точно, нажмите \"Тест\", приложите линейку к "
            "напечатанной рамке, введите четыре числа (отступ сверху, отступ слева, высоту и "
            "ширину рамки, например 5,5) и нажмите \"OK\".");
    }
    lbCalibrationPrinter->setText(text);
}

void TfrmConfig::showPrinter() {
    SystemPrinter& sp = systemPrinter();
    if (!sp.missingPrinter().isEmpty()) {
        pnlPrinter->setText(QStringLiteral("Принтер \"%1\" из настроек в системе не найден")
                                .arg(sp.missingPrinter()));
        return;
    }
    // The name falls back to the printer object's own name. Only when both pixel sizes are
    // positive is it shown with them, for instance "name (4960x7016 px)".
    const PrintTarget target = sp.target();
    QString name = target.displayName();
    if (name.isEmpty()) name = sp.printer().printerName();
    // A destination without a page of its own (printing into a PDF file) has no pixels to show.
    if (name.isEmpty()) {
        pnlPrinter->setText(QStringLiteral("Принтер не выбран"));
        return;
    }
    if (target.pageWidthPx() <= 0 || target.pageHeightPx() <= 0) {
        pnlPrinter->setText(name);
        return;
    }
    pnlPrinter->setText(QStringLiteral("%1 (%2x%3 px)")
                            .arg(name)
                            .arg(target.pageWidthPx())
                            .arg(target.pageHeightPx()));
}

// Updates the swatch colour and the panel's font and caption from the printer's font. The caption
// reads, for instance, "name, 10 пт, Жирный, Курсив".
void TfrmConfig::ShowFontProperties() {
    const PrintFontState& font = systemPrinter().font();
    QPalette swatch = pnlFontColor->palette();
    swatch.setColor(QPalette::Window, font.toColor());
    pnlFontColor->setPalette(swatch);
    pnlFont->setFont(font.toFont());
    QString caption =
        font.name + QStringLiteral(", ") + QString::number(font.size) + QStringLiteral(" пт");
    if (font.hasStyle(PrintFontState::Bold)) caption += QStringLiteral(", Жирный");
    if (font.hasStyle(PrintFontState::Italic)) caption += QStringLiteral(", Курсив");
    if (font.hasStyle(PrintFontState::Underline)) caption += QStringLiteral(", Подчеркнутый");
    if (font.hasStyle(PrintFontState::StrikeOut)) caption += QStringLiteral(", Зачеркнутый");
    pnlFont->setText(caption);
}

// Opens the font dialog on the panel's font and the print colour. On confirmation the choice is
// written into the printer's font at once, so Cancel does not undo it.
void TfrmConfig::btnFontClick() {
    FontChoice choice;
    choice.font = pnlFont->font();
    choice.color = systemPrinter().font().toColor();
    if (!prompter().fontDialog(choice)) return;
    pnlFont->setFont(choice.font);
    // The print font takes effect at once, before any save.
    PrintFontState& font = systemPrinter().font();
    if (!choice.font.family().isEmpty()) font.name = choice.font.family();
    // pointSize is -1 for a font sized in pixels, so pointSizeF then gives the size, rounded. A
    // size outside 1..1638 keeps the previous size, an empty family keeps the previous name and an
    // invalid colour keeps the previous colour.
    int size = choice.font.pointSize();
    if (size <= 0) size = roundPx(choice.font.pointSizeF());
    if (size >= 1 && size <= 1638) font.size = size;
    font.setStyle(PrintFontState::Bold, choice.font.bold());
    font.setStyle(PrintFontState::Italic, choice.font.italic());
    font.setStyle(PrintFontState::Underline, choice.font.underline());
    font.setStyle(PrintFontState::StrikeOut, choice.font.strikeOut());
    // Stored as a Windows colour value through windowsColor.
    if (choice.color.isValid()) font.color = windowsColor(choice.color);
    ShowFontProperties();
}

// A cancelled choice changes nothing. After a choice the calibration is shown again and the font
// panel is refreshed from the printer's font.
void TfrmConfig::btnPrinterClick() {
    if (!printing_.choosePrinter()) return;
    printerChosen();
    pnlFont->setFont(systemPrinter().font().toFont());
    ShowFontProperties();
}

// A checked coupon box forces the last-line box on and locks it. Unchecking unlocks the last-line
// box but leaves it checked.
void TfrmConfig::cbNoCutOffCouponPrintClick() {
    if (cbNoCutOffCouponPrint->isChecked()) {
        cbNoLastLinePrint->setEnabled(false);
        cbNoLastLinePrint->setChecked(true);
    } else {
        cbNoLastLinePrint->setEnabled(true);
    }
    // The settings in effect change on "OK" only.
}

// Uses databaseWindow_ when it is set, and otherwise the first dialog among all widgets named
// "frmParamSet". When neither exists, it raises an error.
void TfrmConfig::btnDBConfigClick() {
    QDialog* window = databaseWindow_;
    if (!window)
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("frmParamSet"))
                if ((window = qobject_cast<QDialog*>(w))) break;
    if (!window) raiseError(QStringLiteral("Окно настройки базы данных недоступно."));
    prompter().execModal(window);
}

// No is the default button, so Enter declines and the caller abandons the save.
bool TfrmConfig::confirmWarning(const QString& caption, const QString& text) {
    return showMessage(caption, text, MsgIcon::Warning, mbYes | mbNo, mbNo) == mbYes;
}

// Commits every millimetre edit first. The first text that is no number gets a message naming its
// field, takes the focus, and nothing is saved. Each doubtful value then asks for confirmation in
// turn, and any No ends the save. Only after all of them do the save, reload and accept run.
void TfrmConfig::btnSaveClick() {
    // A number still being typed counts as entered; a text that is no number saves nothing.
    for (MillimetreEdit* e : millimetreEdits()) {
        if (e->commitText()) continue;
        showMessage(QStringLiteral("Неверное значение"),
                    QStringLiteral("%1: %2.\r\n\r\nНастройки не сохранены.")
                        .arg(e->toolTip().section(QLatin1Char('\n'), 0, 0).trimmed(), e->problem()),
                    MsgIcon::Warning);
        e->setFocus();
        return;
    }

    const QString wrong = QStringLiteral("Предупреждение: Неправильная настройка!");
    const QString doubtful = QStringLiteral("Предупреждение: Возможна неправильная настройка!");
    const QString question = QStringLiteral("\r\n\r\nВы все равно хотите сохранить настройки?");
    const QString blankSheet =
        QStringLiteral("\r\nИз-за этого печать бланка будет неверной или напечатается ПУСТОЙ ЛИСТ");
    const QString shifted = QStringLiteral(
        "\r\nИз-за этого печать бланка на многих принтерах может происходить СО "
        "СМЕЩЕНИЕМ");

    if (trimControl(edForbiddenSymbols->text()).isEmpty() &&
        !confirmWarning(QStringLiteral("Предупреждение: Не введены символы"),
                        QStringLiteral("Не введены символы, запрещенные ФСС к печати!\r\nИз-за "
                                       "этого бланк листа нетрудоспособности может быть признан "
                                       "ИСПОРЧЕННЫМ") +
                            question))
        return;
    // Read after commitText, so text still being typed is included.
    const double height = edTestBoxHeight->value();
    const double width = edTestBoxWidth->value();
    const double cell = edCellWidth->value();
    if (height == 0 &&
        !confirmWarning(wrong, QStringLiteral("Не введена ВЫСОТА рамки тестовой страницы!") +
                                   blankSheet + question))
        return;
    // 297 and 210 mm are the A4 height and width. A frame of that size or more is only doubtful,
    // hence the milder caption.
    if (height >= 297 &&
        !confirmWarning(doubtful, QStringLiteral("ВЫСОТА рамки тестовой страницы равна или "
                                                 "превышает 297 мм!") +
                                      shifted + question))
        return;
    if (width == 0 &&
        !confirmWarning(wrong, QStringLiteral("Не введена ШИРИНА рамки тестовой страницы!") +
                                   blankSheet + question))
        return;
    if (width >= 210 &&
        !confirmWarning(doubtful, QStringLiteral("ШИРИНА рамки тестовой страницы равна или "
                                                 "превышает 210 мм!") +
                                      shifted + question))
        return;
    // A cell width of 0 asks twice, here and again below, because 0 is not 4 either.
    if (cell == 0 && !confirmWarning(wrong, QStringLiteral("Не введена ШИРИНА ячейки бланка!") +
                                                blankSheet + question))
        return;
    // Only exactly 4 passes, since the comparison is on the double value the edit holds.
    if (cell != 4 &&
        !confirmWarning(wrong, QStringLiteral("ШИРИНА ячейки бланка меньше или превышает 4 мм!\r\n"
                                              "Из-за этого печать бланка листа нетрудоспособности "
                                              "будет происходить со смещением") +
                                   question))
        return;
    // Any one of the name, address and OGRN being blank after trimControl asks once for all three.
    if ((trimControl(edMedOrgName->text()).isEmpty() ||
         trimControl(edMedOrgAddress->text()).isEmpty() ||
         trimControl(edLpuOGRN->text()).isEmpty()) &&
        !confirmWarning(wrong, QStringLiteral("Не введены один или более реквизитов медицинской "
                                              "организации!\r\nИз-за этого соответствующие поля "
                                              "бланка листа нетрудоспособности будут ПУСТЫМИ") +
                                   question))
        return;

    // After saving, the settings in effect are read back and shown, which also resets
    // shownCalibration_, before the handler and accept run.
    SaveSettings();
    showLoaded(loadSettingsInEffect(settings_));
    if (savedHandler_) savedHandler_();
    accept();
}

// Copies every control into SettingsWindowValues and hands them to the global ::SaveSettings.
void TfrmConfig::SaveSettings() {
    SettingsWindowValues v;
    v.PrintArea_LeftMargin = edPrintArea_LeftMargin->value();
    v.PrintArea_TopMargin = edPrintArea_TopMargin->value();
    v.TestBoxHeight = edTestBoxHeight->value();
    v.TestBoxWidth = edTestBoxWidth->value();
    v.CellWidth = edCellWidth->value();
    v.CellHeight = edCellHeight->value();
    v.PrintGrid = cbPrintGrid->isChecked();
    v.NoMarksPrint = cbNoMarksPrint->isChecked();
    v.NoLastLinePrint = cbNoLastLinePrint->isChecked();
    v.NoCutOffCouponPrint = cbNoCutOffCouponPrint->isChecked();
    v.MedOrgName = edMedOrgName->text();
    v.MedOrgAddress = edMedOrgAddress->text();
    v.LpuOGRN = edLpuOGRN->text();
    v.CardPrefix = edPrefix->text();
    v.ForbiddenSymbols = edForbiddenSymbols->text();
    // currentIndex is -1 when a combo box has no current item; that is stored as 0.
    v.SaveType = qMax(0, cbxSaveType->currentIndex());
    v.FillType = qMax(0, cbxFillType->currentIndex());
    // The values as the window showed them (the driver's printable area, say) are no
    // measurement: only what the user changed is stored as a calibration.
    QList<double> now;
    for (MillimetreEdit* e : millimetreEdits()) now << e->value();
    // Compares the six values, in millimetreEdits order, with those recorded by showCalibration.
    // If the driver's area is shown and OK is pressed without changes, the result is false.
    v.CalibrationChanged = now != shownCalibration_;
    ::SaveSettings(v);
}

// Asks first, and only a No answer stops here. A cancelled printer choice also prints nothing.
void TfrmConfig::btnPrintTestClick() {
    if (showMessage(applicationTitle(),
                    QStringLiteral("Распечатать тестовую страницу для настройки принтера?"),
                    MsgIcon::Question, mbYes | mbNo) == mbNo)
        return;
    if (!printing_.choosePrinter()) return;
    // The test page goes to the printer just chosen: the window shows it, with its calibration.
    printerChosen();
    PrintTestPage();
}

void TfrmConfig::PrintTestPage() {
    // The dialog's own QWidget font is handed on with the request.
    printing_.printTestPage(font());
}

// pendingPassword_ holds the edit's current text and is what btnSetPasswordClick sets.
void TfrmConfig::edPasswordChange() {
    pendingPassword_ = edPassword->text();
}

// Returning true swallows the key so the edit never sees it. Every other event goes on to
// QDialog's filter.
bool TfrmConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Backspace and Delete take the whole password away, not one hidden character.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            edPassword->clear();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ConfirmPassword decides whether the pending password is set, and a refusal writes nothing. After
// writing, the edit goes back to the placeholder.
void TfrmConfig::btnSetPasswordClick() {
    if (!ConfirmPassword(pendingPassword_)) return;
    writeSettingsLock(pendingPassword_);
    showMessage(QStringLiteral("Подтверждение смены пароля"),
                QStringLiteral("Пароль успешно установлен!"), MsgIcon::Information, mbOk, mbOk);
    edPassword->setText(kTwelveAsterisks);
}
