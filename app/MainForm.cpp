/*
 * Builds and drives the main certificate window: tab pages of fields made from the field
 * catalogue, a painted left strip, an option strip with a status line, and a button bar.
 * FormCreate is the entry point. It creates the pages, then createFields makes one widget per
 * catalogue field, kept under its lower-case name. The build steps for each tab place the fields
 * into per-page grids and append them to tabChain_, and setUpTabOrder links that chain. Each
 * page's grid waits in pageLayouts_ until the page first comes to the front. Fields are read and
 * written by name through fieldWidget. certificate() gathers every field, plus the organisation
 * texts from the settings window, into a Certificate. ResetFields clears all fields and runs the
 * change handlers again to restore the dependent states.
 */
#include "MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "About.h"
#include "AppInfo.h"
#include "CertificateRules.h"
#include "CertificateStore.h"
#include "Config.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "Guide.h"
#include "Icons.h"
#include "LocaleFormats.h"
#include "LogicalCheck.h"
#include "MatchingList.h"
#include "Prompts.h"
#include "Support.h"
#include "Version.h"

namespace {

// Hints of the program appear at once.
class ImmediateHintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the tooltip wake-up delay is changed, to 0, so hints appear without the usual wait;
    // every other hint is answered by the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Appended only to the window caption; the application title set beside it stays without this
// suffix, so windows that show applicationTitle() get the bare name and version.
const char* const kCaptionSuffix = " (печать ЛН по приказу 347-н)";

// The decorative picture of the left strip: stretched to the strip's height.
QPixmap stripPicture() {
    // Painted once at 45 by 480 pixels and stretched by the strip label, so every coordinate below
    // is in this picture's space, not the window's.
    QPixmap pix(45, 480);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 45, 480);
    g.setColorAt(0.0, QColor(22, 64, 120));
    g.setColorAt(1.0, QColor(80, 140, 200));
    p.fillRect(pix.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 30, 40));
    p.setPen(Qt::NoPen);
    // Two red bars, 15 by 5 and 5 by 15, both centred on (22.5, 22.5), cross to form a plus sign
    // near the top.
    p.drawRect(15, 20, 15, 5);
    p.drawRect(20, 15, 5, 15);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    // The origin moves near the bottom centre and turns by -90 degrees, so the caption runs
    // upwards from y 460 along the strip.
    p.translate(30, 460);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("ЛИСТ НЕТРУДОСПОСОБНОСТИ"));
    return pix;
}

// The widest label of a page's first column.
int labelColumnWidth(QGridLayout* grid) {
    // A null grid gives 0, and so does a grid with no single-column item in column 0.
    int width = 0;
    for (int i = 0; grid && i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        // Only items that start in column 0 and span one column count; a label spanning several
        // columns, like the wrapped label of the disability page, would otherwise set the shared
        // label width.
        if (column == 0 && columns == 1) width = qMax(width, grid->itemAt(i)->sizeHint().width());
    }
    return width;
}

// The families from the first one installed on: the one Qt takes too, but Qt first asks
// fontconfig for the substitutes of each family missing before it, for every size and weight
// the window uses. With none installed the list stays whole (Qt's own substitutes then).
QStringList fromInstalledFamily(const QStringList& families) {
    // The first installed family and all after it are kept; e.g. with only Arial and DejaVu Sans
    // installed, the main window's list becomes {Arial, DejaVu Sans}.
    for (int i = 0; i < families.size(); ++i)
        if (QFontDatabase::hasFamily(families.at(i))) return families.mid(i);
    return families;
}

void setWidthInChars(QWidget* w, int chars) {
    // The width is `chars` digit zeros plus 16 pixels for frame and padding; e.g. 12 characters
    // with a 6-pixel zero give a minimum of 88 pixels. Only the minimum is set, so the layout may
    // still widen the box.
    const int px = w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 16;
    w->setMinimumWidth(px);
}

}  // namespace

namespace {
void setDateLabel(QLabel* label, const QString& text, bool bold) {
    label->setText(text);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

// The date labels change their text and weight with the reason codes: each keeps from the start
// the room of its largest form, so the page does not move when one turns bold on two lines.
void reserveDateLabel(QLabel* label, const QStringList& forms) {
    // Each form is measured in the label's current font and in bold, and the sizes are merged, so
    // the widest and the tallest of all combinations decide the room.
    QFont bold = label->font();
    bold.setBold(true);
    QSize room;
    for (const QString& text : forms)
        for (const QFont& font : {label->font(), bold})
            room = room.expandedTo(QFontMetrics(font).size(0, text));
    const QMargins m = label->contentsMargins();
    // The label's contents margins and its margin() on both sides are added, since QLabel draws
    // its text inside both.
    label->setMinimumSize(room.grownBy(m) + QSize(2 * label->margin(), 2 * label->margin()));
}
}  // namespace

TfrmMain::~TfrmMain() {
    // The windows this one owns are destroyed after this body: no rule may run on them.
    qApp->removeEventFilter(this);
    // Removing the application-wide event filter and every connection from qApp first keeps
    // application events and signals from reaching this window while its children are torn down.
    disconnect(qApp, nullptr, this, nullptr);
    // Grids still held here were never set on a page, so nothing else owns them; layOutPage clears
    // each slot it hands over, so no grid is deleted twice.
    for (QGridLayout* grid : pageLayouts_) delete grid;  // pages never brought to the front
}

void TfrmMain::FormCreate() {
    // Custom hints with title, system menu and close button only: the window has no minimise or
    // maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font;
    // The window font is 8 points in the first installed family of the list; every field and label
    // inherits it unless given a font of its own.
    font.setFamilies(
        fromInstalledFamily({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")}));
    font.setPointSize(8);
    setFont(font);

    // Title from the program file's version: internal name and file version.
    const QString title = QStringLiteral(QUENDRAL_INTERNAL_NAME) + QLatin1Char(' ') +
                          QStringLiteral(QUENDRAL_FILE_VERSION);
    // The bare title replaces the one set before, and it is what the information window shows as
    // its version line.
    setApplicationTitle(title);
    setWindowTitle(title + QString::fromUtf8(kCaptionSuffix));

    // Hint delay 0.
    if (!dynamic_cast<ImmediateHintStyle*>(QApplication::style()))
        QApplication::setStyle(new ImmediateHintStyle(QApplication::style()->name()));

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl"));
    pageControl_->setDocumentMode(false);
    // On the tab bar alone: a style sheet on the page control would restyle every field.
    pageControl_->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid palette(mid); border-bottom: none; "
        "border-top-left-radius: 5px; border-top-right-radius: 5px; padding: 3px 9px; "
        "margin-right: 1px; background: palette(button); }"
        "QTabBar::tab:selected { font-weight: bold; background: palette(window); }"));
    // Page t is added as tab t and stored at pages_[t]; createFields and layOutPage index pages_
    // and pageLayouts_ by the FieldTab value, so the catalogue's tab list has to follow FieldTab
    // order.
    for (int t = 0; t < kTabCount; ++t) {
        const TabDef& def = FieldCatalogue::tabs().at(t);
        pages_[t] = new QWidget;
        pages_[t]->setObjectName(def.name);
        pageControl_->addTab(pages_[t], def.caption);
    }

    // Fields are created first because every build step after this looks them up by name, and
    // fieldWidget gives null for a field not yet created.
    createFields();
    buildPatientTab();
    buildDisabilityTab();
    buildWorkFreeTab();
    buildRegimenTab();
    buildExpertTab();
    buildEmployerTab();
    // The page in front is laid out now, each other one when it is first brought to the front.
    connect(pageControl_, &QTabWidget::currentChanged, this,
            [this](int index) { layOutPage(index); });
    // The first addTab made its page current before this connection existed, so the page in front
    // is laid out directly.
    layOutPage(pageControl_->currentIndex());

    // Print option strip under the pages.
    cbNoRequisites = new QCheckBox(
        QStringLiteral("Не печатать реквизиты ЛПУ (для продолжения / закрытия ЛН)"), this);
    cbNoRequisites->setObjectName(QStringLiteral("cbNoRequisites"));
    QFont strong = cbNoRequisites->font();
    strong.setBold(true);
    cbNoRequisites->setFont(strong);
    QPalette blue = cbNoRequisites->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    cbNoRequisites->setPalette(blue);
    connect(cbNoRequisites, &QCheckBox::clicked, this, guarded([this] { cbNoRequisitesClick(); }));
    auto* optionStrip = new QWidget(this);
    optionStrip->setObjectName(QStringLiteral("pnlOptions"));
    // At least 18 pixels high, or the bold check box's own height if that is larger.
    optionStrip->setFixedHeight(qMax(18, cbNoRequisites->sizeHint().height()));
    auto* optionLayout = new QHBoxLayout(optionStrip);
    optionLayout->setContentsMargins(4, 0, 4, 0);
    lbStatus = new QLabel(optionStrip);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    // A long file name never widens the window: the line shows what fits, the hint the whole.
    lbStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbStatus->setMinimumWidth(0);
    optionLayout->addWidget(lbStatus, 1);
    optionLayout->addSpacing(8);
    optionLayout->addWidget(cbNoRequisites);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(pageControl_, 1);
    right->addWidget(optionStrip);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The left strip comes first at its fixed width; the column of pages and option strip takes
    // all spare width through stretch 1, and the button bar runs across the whole bottom.
    body->addWidget(buildLeftStrip());
    body->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(body, 1);
    outer->addWidget(buildButtonBar());

    // Called after the button bar exists, as the chain ends with its buttons.
    setUpTabOrder();

    setMinimumSize(673, 534);
    // The start size is also used for the centring offset, so the window's centre lands on the
    // centre of the primary screen's free area; with no primary screen the window stays where it
    // is.
    resize(733, 550);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(733 / 2, 550 / 2));
}

void TfrmMain::createFields() {
    // Controls are created in the order of the record; the reset walks them in that order.
    for (const FieldDef& def : FieldCatalogue::fields()) {
        // Each field's parent is the page of its catalogue tab, so it belongs to that page before
        // any grid exists.
        QWidget* page = pages_[int(def.tab)];
        QWidget* w = nullptr;
        switch (def.kind) {
            case FieldKind::Text:
            case FieldKind::Digits: {
                auto* e = new FieldEdit(page);
                e->setUpperCase(def.upperCase);
                // A maxLength of 0 or less sets no typing limit.
                if (def.maxLength > 0) setTypingLimit(e, def.maxLength);
                w = e;
                break;
            }
            case FieldKind::Date: {
                auto* d = new DateEdit(page);
                setWidthInChars(d, 12);
                // A date box may grow at most 20 pixels beyond its 12-character minimum.
                d->setMaximumWidth(d->minimumWidth() + 20);
                w = d;
                break;
            }
            case FieldKind::Number: {
                // Any number style other than Years, Months and Money gives a plain numeric field.
                NumericEdit::Style style = NumericEdit::Style::Plain;
                if (def.numberStyle == NumberStyle::Years) style = NumericEdit::Style::Years;
                if (def.numberStyle == NumberStyle::Months) style = NumericEdit::Style::Months;
                if (def.numberStyle == NumberStyle::Money) style = NumericEdit::Style::Money;
                w = new NumericEdit(style, def.minValue, def.maxValue, page);
                break;
            }
            case FieldKind::CodeList: {
                auto* c = new CodeListCombo(page);
                c->sizeByContentsLength(6);
                c->addItems(def.items);
                w = c;
                break;
            }
            case FieldKind::EditableList: {
                auto* c = new EditableCombo(page);
                c->setUpperCase(def.upperCase);
                c->addItems(def.items);
                c->sizeByContentsLength(4);
                w = c;
                break;
            }
        }
        // Kept under the lower-case name, and fieldWidget lowers its argument too, so lookups
        // ignore case; a second catalogue entry with the same name would replace the first in the
        // map.
        w->setObjectName(def.name);
        fields_.insert(def.name.toLower(), w);
    }

    // The certificate number in a fixed-pitch font, as it stands on the blank.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(16);
    // Set on this field alone, so it keeps 16 pixels of the fixed-pitch font instead of the
    // window's 8-point font.
    fieldWidget(QStringLiteral("edListNumber"))->setFont(courier);
    // Hidden, but still created and mapped, so certificate() and ResetFields read and clear it
    // like any other field.
    fieldWidget(QStringLiteral("cbxHistoryYear"))->hide();
}

QLabel* TfrmMain::labelFor(const QString& fieldName, QWidget* parent) {
    // A name missing from the catalogue gives an empty label; the buddy is set only when the field
    // exists, so a mnemonic in the label moves focus to that field.
    const FieldDef* def = FieldCatalogue::find(fieldName);
    auto* label = new QLabel(def ? def->label : QString(), parent);
    label->setObjectName(QStringLiteral("lbl_") + fieldName);
    if (QWidget* buddy = fieldWidget(fieldName)) label->setBuddy(buddy);
    return label;
}

QGridLayout* TfrmMain::pageGrid(FieldTab tab) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The grid is only recorded here: layOutPage sets it on its page when the page first comes to
    // the front, and the destructor deletes any grid still held.
    pageLayouts_[int(tab)] = grid;
    return grid;
}

void TfrmMain::layOutPage(int index) {
    // Each slot is cleared once its grid is set, so a page brought to the front again, or an index
    // outside the tabs such as -1, does nothing.
    if (index < 0 || index >= kTabCount || !pageLayouts_[index]) return;
    // The two employer boxes (on the disability and the employer tab) are one value shown
    // twice: their label columns share one width, so the boxes are equally wide. The two
    // pages are laid out together.
    const int disability = int(FieldTab::Disability), employer = int(FieldTab::Employer);
    QList<int> pages{index};
    // Example: label columns of 140 and 170 pixels give both pages a first column of at least 170,
    // so the fields starting in column 1 begin at the same offset on both.
    if (index == disability || index == employer) {
        pages = {disability, employer};
        const int labels = qMax(labelColumnWidth(pageLayouts_[disability]),
                                labelColumnWidth(pageLayouts_[employer]));
        for (int t : pages) pageLayouts_[t]->setColumnMinimumWidth(0, labels);
    }
    for (int t : pages) {
        // setLayout gives the page ownership of the grid; clearing the slot afterwards keeps the
        // destructor from deleting it.
        pages_[t]->setLayout(pageLayouts_[t]);
        // Placed at once: whoever brought the page to the front finds its controls in place.
        pageLayouts_[t]->activate();
        pageLayouts_[t] = nullptr;
    }
}

namespace {

QGroupBox* groupBox(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    return box;
}

}  // namespace

void TfrmMain::buildPatientTab() {
    QWidget* page = tabPage(FieldTab::Patient);
    auto* grid = pageGrid(FieldTab::Patient);
    // Looks a field up by catalogue name; a name that is not a created field gives null.
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    // At least 16 characters wide and at most 40 pixels more, so the number box does not stretch
    // with the two columns it spans.
    setWidthInChars(f("edListNumber"), 16);
    f("edListNumber")->setMaximumWidth(f("edListNumber")->minimumWidth() + 40);
    grid->addWidget(labelFor(QStringLiteral("edListNumber"), page), 0, 0, right);
    grid->addWidget(f("edListNumber"), 0, 1, 1, 2, Qt::AlignLeft);

    auto* listType = new QHBoxLayout;
    listType->setSpacing(6);
    f("cbxListType")->setMinimumWidth(170);
    setWidthInChars(f("edIsContinuationOfList"), 13);
    listType->addWidget(f("cbxListType"));
    listType->addWidget(f("edIsContinuationOfList"));
    listType->addStretch();
    grid->addWidget(labelFor(QStringLiteral("cbxListType"), page), 1, 0, right);
    // The list type row reaches column 3, the page's stretching column, so the stretch after the
    // two boxes takes the spare width.
    grid->addLayout(listType, 1, 1, 1, 3);

    grid->addWidget(labelFor(QStringLiteral("dtGivingDate"), page), 2, 0, right);
    grid->addWidget(f("dtGivingDate"), 2, 1, Qt::AlignLeft);

    auto* patient = groupBox(QStringLiteral(" Пациент "), page);
    auto* pg = new QGridLayout(patient);
    pg->setHorizontalSpacing(8);
    int row = 0;
    // The three name fields span columns 1 to 3 of the group grid, which the birthday and sex
    // pairs share below them.
    for (const char* n : {"edPatientSurName", "edPatientName", "edPatientSecondName"}) {
        pg->addWidget(labelFor(QLatin1String(n), patient), row, 0, right);
        pg->addWidget(f(n), row, 1, 1, 3);
        ++row;
    }
    f("cbxSex")->setMinimumWidth(110);
    pg->addWidget(labelFor(QStringLiteral("dtPatientBirthDay"), patient), row, 0, right);
    pg->addWidget(f("dtPatientBirthDay"), row, 1, Qt::AlignLeft);
    pg->addWidget(labelFor(QStringLiteral("cbxSex"), patient), row, 2, right);
    pg->addWidget(f("cbxSex"), row, 3, Qt::AlignLeft);
    pg->setColumnStretch(3, 1);
    grid->addWidget(patient, 3, 0, 1, 4);

    setWidthInChars(f("edHistoryNumber"), 14);
    f("edHistoryNumber")->setMaximumWidth(f("edHistoryNumber")->minimumWidth() + 40);
    grid->addWidget(labelFor(QStringLiteral("edHistoryNumber"), page), 4, 0, right);
    grid->addWidget(f("edHistoryNumber"), 4, 1, Qt::AlignLeft);

    // Spare width goes to column 3 and spare height to the empty row 5, so the fields stay at the
    // top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    // Appended in the order of the paper blank; later build steps append behind these, and
    // setUpTabOrder links the whole list.
    tabChain_ << f("edListNumber") << f("cbxListType") << f("edIsContinuationOfList")
              << f("dtGivingDate") << f("edPatientSurName") << f("edPatientName")
              << f("edPatientSecondName") << f("dtPatientBirthDay") << f("cbxSex")
              << f("edHistoryNumber");
}

void TfrmMain::buildDisabilityTab() {
    QWidget* page = tabPage(FieldTab::Disability);
    auto* grid = pageGrid(FieldTab::Disability);
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    int row = 0;
    for (const char* n : {"cbxDisabilityCode1", "cbxDisabilityCode2", "cbxDisabilityCode3"}) {
        grid->addWidget(labelFor(QLatin1String(n), page), row, 0, right);
        grid->addWidget(f(n), row, 1, 1, 3);
        ++row;
    }
    grid->addWidget(labelFor(QStringLiteral("cbxPatientWorkPlaceName"), page), row, 0, right);
    btnEmployerDB =
        makePickButton("btnEmployerDB", QStringLiteral("Открыть базу данных предприятий"), page);
    auto* workPlace = new QHBoxLayout;
    workPlace->setSpacing(2);
    workPlace->addWidget(f("cbxPatientWorkPlaceName"), 1);
    workPlace->addWidget(btnEmployerDB);
    grid->addLayout(workPlace, row, 1, 1, 3);
    ++row;
    grid->addWidget(labelFor(QStringLiteral("cbxPatientWorkplace"), page), row, 0, right);
    grid->addWidget(f("cbxPatientWorkplace"), row, 1);
    grid->addWidget(labelFor(QStringLiteral("edListAdditionalNumber"), page), row, 2, right);
    setWidthInChars(f("edListAdditionalNumber"), 13);
    grid->addWidget(f("edListAdditionalNumber"), row, 3, Qt::AlignLeft);
    ++row;
    // The wrapped label spans columns 0 to 2, and its box stands alone in column 3.
    QLabel* registered = labelFor(QStringLiteral("cbxIsRegistered"), page);
    registered->setWordWrap(true);
    // Aligned inside its own rectangle, so the grid gives it the height of its lines.
    registered->setAlignment(right);
    grid->addWidget(registered, row, 0, 1, 3);
    grid->addWidget(f("cbxIsRegistered"), row, 3, Qt::AlignLeft);
    f("cbxIsRegistered")->setMinimumWidth(70);
    ++row;

    // labelFor named it lbl_dtDate1; it is renamed, so the two date labels are found as lbDate1
    // and lbDate2.
    lbDate1 = labelFor(QStringLiteral("dtDate1"), page);
    lbDate1->setObjectName(QStringLiteral("lbDate1"));
    lbDate2 = labelFor(QStringLiteral("dtDate2"), page);
    lbDate2->setObjectName(QStringLiteral("lbDate2"));
    // Reserved while each label still shows its catalogue text, which is listed as the first form;
    // the other forms are the ones the reason-code handlers below set.
    reserveDateLabel(lbDate1, {lbDate1->text(), QStringLiteral("Предполагаемая\nдата родов"),
                               QStringLiteral("Дата начала\nпутевки"),
                               QStringLiteral("Дата изменения\nпричины нетруд-ти")});
    reserveDateLabel(lbDate2, {lbDate2->text(), QStringLiteral("Дата окончания\nпутевки")});
    grid->addWidget(lbDate1, row, 0, right);
    grid->addWidget(f("dtDate1"), row, 1, Qt::AlignLeft);
    grid->addWidget(lbDate2, row, 2, right);
    grid->addWidget(f("dtDate2"), row, 3, Qt::AlignLeft);
    ++row;
    grid->addWidget(labelFor(QStringLiteral("edSanitDirection"), page), row, 0, right);
    setWidthInChars(f("edSanitDirection"), 8);
    grid->addWidget(f("edSanitDirection"), row, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("edSanitOGRN"), page), row, 2, right);
    setWidthInChars(f("edSanitOGRN"), 16);
    grid->addWidget(f("edSanitOGRN"), row, 3, Qt::AlignLeft);
    ++row;

    auto* care = groupBox(QStringLiteral(" Уход "), page);
    care->setObjectName(QStringLiteral("grpCare"));
    auto* cg = new QGridLayout(care);
    cg->setHorizontalSpacing(6);
    int col = 1;
    // Column headers over the care rows go into columns 1 to 4; column 0 holds the row numbers.
    for (const char* n : {"cbxCarePatient_1_Years", "cbxCarePatient_1_Months",
                          "cbxCarePatient_1_Code", "edCarePatient_1_Name"}) {
        QLabel* header = labelFor(QLatin1String(n), care);
        header->setWordWrap(true);
        // Aligned inside its own rectangle, so the grid gives it the height of its lines.
        header->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        cg->addWidget(header, 0, col++);
    }
    // Two care rows; their four fields each go into tabChain_ now, eight in all, before the other
    // fields of this page.
    for (int person = 1; person <= 2; ++person) {
        const QString p = QString::number(person);
        auto* number = new QLabel(p + QLatin1Char('.'), care);
        cg->addWidget(number, person, 0);
        QWidget* years = fieldWidget(QStringLiteral("cbxCarePatient_%1_Years").arg(p));
        QWidget* months = fieldWidget(QStringLiteral("cbxCarePatient_%1_Months").arg(p));
        QWidget* code = fieldWidget(QStringLiteral("cbxCarePatient_%1_Code").arg(p));
        QWidget* name = fieldWidget(QStringLiteral("edCarePatient_%1_Name").arg(p));
        setWidthInChars(years, 5);
        setWidthInChars(months, 5);
        code->setMinimumWidth(120);
        cg->addWidget(years, person, 1);
        cg->addWidget(months, person, 2);
        cg->addWidget(code, person, 3);
        cg->addWidget(name, person, 4);
        tabChain_ << years << months << code << name;
    }
    cg->setColumnStretch(4, 1);
    grid->addWidget(care, row, 0, 1, 4);
    ++row;
    grid->setColumnStretch(3, 1);
    // row is now the one below the care box, so spare height collects there and the page stays at
    // the top.
    grid->setRowStretch(row, 1);

    // Tab order: the care persons come last on the blank.
    const QList<QWidget*> careChain = tabChain_.mid(tabChain_.size() - 8);
    tabChain_.erase(tabChain_.end() - 8, tabChain_.end());
    tabChain_ << f("cbxDisabilityCode1") << f("cbxDisabilityCode2") << f("cbxDisabilityCode3")
              << f("cbxPatientWorkPlaceName") << f("cbxPatientWorkplace")
              << f("edListAdditionalNumber") << f("cbxIsRegistered") << f("dtDate1") << f("dtDate2")
              << f("edSanitDirection") << f("edSanitOGRN");
    tabChain_ << careChain;
}

void TfrmMain::buildWorkFreeTab() {
    QWidget* page = tabPage(FieldTab::WorkFree);
    auto* grid = pageGrid(FieldTab::WorkFree);
    grid->setVerticalSpacing(4);
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    auto* table = groupBox(QStringLiteral(" Освобождение от работы "), page);
    table->setObjectName(QStringLiteral("grpWorkFree"));
    auto* tg = new QGridLayout(table);
    tg->setHorizontalSpacing(6);
    tg->setVerticalSpacing(3);
    const QStringList headers{QStringLiteral("С какого числа:"), QStringLiteral("На:"),
                              QStringLiteral("По какое число:"), QStringLiteral("Должность врача"),
                              QStringLiteral("ФИО врача")};
    // Both pick buttons are made before the header loop, which places them beside headers 3 and 4.
    btnPostsDB =
        makePickButton("btnPostsDB", QStringLiteral("Открыть базу данных должностей"), table);
    btnDoctorsDB =
        makePickButton("btnDoctorsDB", QStringLiteral("Открыть базу данных врачей"), table);
    // Header c goes to grid column c + 1, because column 0 holds the period numbers.
    for (int c = 0; c < headers.size(); ++c) {
        auto* h = new QLabel(headers.at(c), table);
        h->setObjectName(QStringLiteral("lbWorkFreeHeader%1").arg(c + 1));
        QToolButton* pick = c == 3 ? btnPostsDB : c == 4 ? btnDoctorsDB : nullptr;
        if (!pick) {
            tg->addWidget(h, 0, c + 1, Qt::AlignLeft | Qt::AlignBottom);
            continue;
        }
        // The posts' and doctors' pick buttons head their columns.
        auto* header = new QHBoxLayout;
        header->setSpacing(4);
        header->addWidget(h, 0, Qt::AlignBottom);
        header->addWidget(pick);
        header->addStretch();
        // The button is 4 pixels taller than its header label's size hint.
        pick->setFixedHeight(h->sizeHint().height() + 4);
        tg->addLayout(header, 0, c + 1);
    }
    for (int period = 1; period <= 3; ++period) {
        const QString p = QString::number(period);
        // Each period takes two grid rows: r is 1, 3 and 5 for periods 1 to 3. Row r holds the
        // dates, the days and the first doctor, and row r + 1 holds the second doctor under the
        // first.
        const int r = period * 2 - 1;
        tg->addWidget(new QLabel(p + QLatin1Char('.'), table), r, 0);
        QWidget* start = fieldWidget(QStringLiteral("dtWorkFree_%1_StartDate").arg(p));
        QWidget* days = fieldWidget(QStringLiteral("cbxSickDays_%1").arg(p));
        QWidget* end = fieldWidget(QStringLiteral("dtWorkFree_%1_EndDate").arg(p));
        QWidget* spec1 = fieldWidget(QStringLiteral("cbxWorkFree_%1_DoctorSpec_1").arg(p));
        QWidget* doc1 = fieldWidget(QStringLiteral("cbxWorkFree_%1_Doctor_1").arg(p));
        QWidget* spec2 = fieldWidget(QStringLiteral("cbxWorkFree_%1_DoctorSpec_2").arg(p));
        QWidget* doc2 = fieldWidget(QStringLiteral("cbxWorkFree_%1_Doctor_2").arg(p));
        setWidthInChars(days, 8);
        days->setMaximumWidth(days->minimumWidth() + 20);
        spec1->setMinimumWidth(110);
        spec2->setMinimumWidth(110);
        doc1->setMinimumWidth(150);
        doc2->setMinimumWidth(150);
        tg->addWidget(start, r, 1);
        tg->addWidget(days, r, 2);
        tg->addWidget(end, r, 3);
        tg->addWidget(spec1, r, 4);
        tg->addWidget(doc1, r, 5);
        tg->addWidget(spec2, r + 1, 4);
        tg->addWidget(doc2, r + 1, 5);
        tabChain_ << start << days << end << spec1 << doc1 << spec2 << doc2;
    }
    // Spare width is split 2 to 3 between the posts and the doctors columns.
    tg->setColumnStretch(4, 2);
    tg->setColumnStretch(5, 3);
    grid->addWidget(table, 0, 0, 1, 4);

    grid->addWidget(labelFor(QStringLiteral("dtWorkStartDate"), page), 1, 0, right);
    grid->addWidget(f("dtWorkStartDate"), 1, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("cbxOtherCode"), page), 2, 0, right);
    grid->addWidget(f("cbxOtherCode"), 2, 1);
    grid->addWidget(labelFor(QStringLiteral("dtOtherDate"), page), 2, 2, right);
    grid->addWidget(f("dtOtherDate"), 2, 3, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("edListGiven"), page), 3, 0, right);
    setWidthInChars(f("edListGiven"), 13);
    grid->addWidget(f("edListGiven"), 3, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("cbxDoctor_Name"), page), 4, 0, right);
    // A second doctors' pick button sits beside the doctor's name box, which spans columns 1 to 3
    // with it.
    btnDoctor = makePickButton("btnDoctor", QStringLiteral("Открыть базу данных врачей"), page);
    auto* doctor = new QHBoxLayout;
    doctor->setSpacing(2);
    doctor->addWidget(f("cbxDoctor_Name"), 1);
    doctor->addWidget(btnDoctor);
    grid->addLayout(doctor, 4, 1, 1, 3);

    auto* help = new QLabel(page);
    help->setObjectName(QStringLiteral("lbListHelp"));
    help->setWordWrap(true);
    QPalette blue = help->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    help->setPalette(blue);
    help->setText(QStringLiteral(
        "1. Чтобы добавить запись в списки \"Должность врача\" и \"ФИО врача\", введите текст в "
        "поле списка и нажмите Enter.\n"
        "2. Чтобы удалить запись, откройте список (мышью или \"Alt + Стрелка вниз\"), выделите "
        "ненужную запись и нажмите \"Alt + Delete\"."));
    grid->addWidget(help, 5, 0, 1, 4);
    // Columns 1 and 3 share spare width, and row 6, below the help text, takes spare height.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);

    tabChain_ << f("dtWorkStartDate") << f("cbxOtherCode") << f("dtOtherDate") << f("edListGiven")
              << f("cbxDoctor_Name");
}

void TfrmMain::buildRegimenTab() {
    QWidget* page = tabPage(FieldTab::Regimen);
    auto* grid = pageGrid(FieldTab::Regimen);
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    QLabel* pregnancy = labelFor(QStringLiteral("cbxPregnancyAccount"), page);
    // This label spans columns 0 to 2 so its text fits, and its box stands in column 3.
    grid->addWidget(pregnancy, 0, 0, 1, 3, right);
    grid->addWidget(f("cbxPregnancyAccount"), 0, 3, Qt::AlignLeft);
    f("cbxPregnancyAccount")->setMinimumWidth(70);
    grid->addWidget(labelFor(QStringLiteral("cbxRegimenViolationCode"), page), 1, 0, right);
    grid->addWidget(f("cbxRegimenViolationCode"), 1, 1);
    grid->addWidget(labelFor(QStringLiteral("dtRegimenViolationDate"), page), 1, 2, right);
    grid->addWidget(f("dtRegimenViolationDate"), 1, 3, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("dtStationeryStartDate"), page), 2, 0, right);
    grid->addWidget(f("dtStationeryStartDate"), 2, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("dtStationeryEndDate"), page), 2, 2, right);
    grid->addWidget(f("dtStationeryEndDate"), 2, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);

    tabChain_ << f("cbxPregnancyAccount") << f("cbxRegimenViolationCode")
              << f("dtRegimenViolationDate") << f("dtStationeryStartDate")
              << f("dtStationeryEndDate");
}

void TfrmMain::buildExpertTab() {
    QWidget* page = tabPage(FieldTab::Expert);
    auto* grid = pageGrid(FieldTab::Expert);
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    int row = 0;
    // One label and field per row, appended to the Tab order as they are placed; the row after the
    // last takes spare height.
    for (const char* n : {"dtMedExpertDirectionDate", "dtMedExpertRegDate", "dtMedExpertExamDate",
                          "cbxIsInvalid"}) {
        grid->addWidget(labelFor(QLatin1String(n), page), row, 0, right);
        grid->addWidget(f(n), row, 1, Qt::AlignLeft);
        tabChain_ << f(n);
        ++row;
    }
    f("cbxIsInvalid")->setMinimumWidth(120);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void TfrmMain::buildEmployerTab() {
    QWidget* page = tabPage(FieldTab::Employer);
    auto* grid = pageGrid(FieldTab::Employer);
    grid->setVerticalSpacing(4);
    auto f = [this](const char* n) { return fieldWidget(QLatin1String(n)); };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Two label/field pairs per row; "span" widens a field over the right pair.
    auto label = [&](const char* n, int row, int col) {
        grid->addWidget(labelFor(QLatin1String(n), page), row, col, right);
    };
    // put places the label at (row, col) and the field at col + 1 over `span` columns; at col 0 a
    // span of 3 runs the field up to column 3.
    auto put = [&](const char* n, int row, int col, int span = 1) {
        label(n, row, col);
        grid->addWidget(f(n), row, col + 1, 1, span);
    };
    // pair sets two widgets side by side, with a label between them only when `middle` is not
    // empty.
    auto pair = [&](QWidget* a, const QString& middle, QWidget* b) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(a);
        if (!middle.isEmpty()) box->addWidget(new QLabel(middle, page));
        box->addWidget(b);
        return box;
    };

    // The employer row spans columns 1 to 3 with its pick button, like the employer box on the
    // disability page.
    label("cbxEmployer", 0, 0);
    btnEmployerDB2 =
        makePickButton("btnEmployerDB2", QStringLiteral("Открыть базу данных предприятий"), page);
    auto* employer = new QHBoxLayout;
    employer->setSpacing(2);
    employer->addWidget(f("cbxEmployer"), 1);
    employer->addWidget(btnEmployerDB2);
    grid->addLayout(employer, 0, 1, 1, 3);
    // The rows follow the blank's order of filling, which is also the Tab order below: each
    // row is read left to right, then the next.
    put("cbxEmployerType", 1, 0);
    // The two registration number parts share cell (1, 3), with the second part's label between
    // them and a stretch after.
    label("edEmployerRegNum1", 1, 2);
    auto* regNum = new QHBoxLayout;
    regNum->setSpacing(4);
    regNum->addWidget(f("edEmployerRegNum1"));
    regNum->addWidget(labelFor(QStringLiteral("edEmployerRegNum2"), page));
    regNum->addWidget(f("edEmployerRegNum2"));
    regNum->addStretch();
    grid->addLayout(regNum, 1, 3);
    put("edEmployerSubCode", 2, 0);
    put("edINN", 2, 2);
    put("edSNILS", 3, 0);

    put("cbxCondition1", 4, 0, 3);
    put("cbxCondition2", 5, 0, 3);
    put("cbxCondition3", 6, 0, 3);

    put("dtFormA1ActDate", 7, 0);
    put("dtEmpWorkStartDate", 7, 2);
    label("edInsuredPeriodYears", 8, 0);
    grid->addLayout(pair(f("edInsuredPeriodYears"), QString(), f("edInsuredPeriodMonths")), 8, 1);
    label("edUninsuredPeriodYears", 8, 2);
    grid->addLayout(pair(f("edUninsuredPeriodYears"), QString(), f("edUninsuredPeriodMonths")), 8,
                    3);
    label("dtPaymentStartDate", 9, 0);
    auto* payment = pair(f("dtPaymentStartDate"), QString(), f("dtPaymentEndDate"));
    // pair was given no middle text, so the end date's own catalogue label is inserted at index 1,
    // between the two dates.
    payment->insertWidget(1, labelFor(QStringLiteral("dtPaymentEndDate"), page));
    payment->addStretch();
    grid->addLayout(payment, 9, 1, 1, 3);

    put("edMeanEarnings", 10, 0);
    put("edMeanDailyEarnings", 10, 2);
    put("edEmployerPayment", 11, 0);
    put("edFSSPayment", 11, 2);
    put("edTotalPayment", 12, 0);
    // Found through the object name labelFor gave it; if there is no such label, nothing changes.
    if (auto* total = page->findChild<QLabel*>(QStringLiteral("lbl_edTotalPayment"))) {
        QFont bold = total->font();
        bold.setBold(true);
        total->setFont(bold);
    }
    put("cbxDirector", 13, 0);
    put("cbxAccountantGeneral", 13, 2);

    for (const char* n : {"edEmployerRegNum1", "edEmployerRegNum2"}) setWidthInChars(f(n), 10);
    for (const char* n : {"edInsuredPeriodYears", "edInsuredPeriodMonths", "edUninsuredPeriodYears",
                          "edUninsuredPeriodMonths"})
        setWidthInChars(f(n), 6);
    for (const char* n : {"dtPaymentStartDate", "dtPaymentEndDate"}) setWidthInChars(f(n), 10);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 14, below the last row of fields, takes spare height.
    grid->setRowStretch(14, 1);

    tabChain_ << f("cbxEmployer") << f("cbxEmployerType") << f("edEmployerRegNum1")
              << f("edEmployerRegNum2") << f("edEmployerSubCode") << f("edINN") << f("edSNILS")
              << f("cbxCondition1") << f("cbxCondition2") << f("cbxCondition3")
              << f("dtFormA1ActDate") << f("dtEmpWorkStartDate") << f("edInsuredPeriodYears")
              << f("edInsuredPeriodMonths") << f("edUninsuredPeriodYears")
              << f("edUninsuredPeriodMonths") << f("dtPaymentStartDate") << f("dtPaymentEndDate")
              << f("edMeanEarnings") << f("edMeanDailyEarnings") << f("edEmployerPayment")
              << f("edFSSPayment") << f("edTotalPayment") << f("cbxDirector")
              << f("cbxAccountantGeneral");
}

QWidget* TfrmMain::buildLeftStrip() {
    auto* strip = new QLabel(this);
    strip->setObjectName(QStringLiteral("imgLeftStrip"));
    // The width is fixed at 45 pixels like the picture, and the height is ignored in size hints,
    // so the stretched picture never sets the window's minimum height.
    strip->setFixedWidth(45);
    strip->setPixmap(stripPicture());
    strip->setScaledContents(true);
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return strip;
}

QWidget* TfrmMain::buildButtonBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedHeight(41);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // button creates a push button with the given name and caption, sets a hint only when one is
    // given, and appends it to the bar in call order.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption,
                      const QString& hint) {
        b = new QPushButton(caption, bar);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) b->setToolTip(hint);
        // With auto-default off, a focused bar button does not become the default button that
        // Enter would press.
        b->setAutoDefault(false);
        layout->addWidget(b);
    };
    auto iconButton = [&](QPushButton*& b, const char* name, const QIcon& icon,
                          const QString& hint) {
        button(b, name, QString(), hint);
        b->setIcon(icon);
        // Icon buttons have no caption and a fixed width of 32 pixels.
        b->setFixedWidth(32);
    };
    button(btnSave, "btnSave", QStringLiteral("Сохранить"), QString());
    button(btnUpdate, "btnUpdate", QStringLiteral("Обновить"), QString());
    button(btnLoad, "btnLoad", QStringLiteral("Реестр ЛН"), QString());
    button(btnReset, "btnReset", QStringLiteral("Новый ЛН"), QString());
    layout->addSpacing(8);
    iconButton(btnConfig, "btnConfig", icons::settings(), QStringLiteral("Настройка программы"));
    iconButton(btnAbout, "btnAbout", icons::about(), QStringLiteral("О программе..."));
    iconButton(btnSupport, "btnSupport", icons::support(), QStringLiteral("Служба поддержки"));
    iconButton(btnHelp, "btnHelp", icons::guide(), QStringLiteral("Руководство пользователя (F1)"));
    iconButton(btnPreview, "btnPreview", icons::preview(),
               QStringLiteral("Предварительный просмотр"));
    // The stretch pushes Печать... and Выход to the right end of the bar.
    layout->addStretch();
    button(btnPrint, "btnPrint", QStringLiteral("Печать..."), QString());
    button(btnClose, "btnClose", QStringLiteral("Выход"), QString());

    connect(btnAbout, &QPushButton::clicked, this, guarded([this] { btnAboutClick(); }));
    connect(btnSupport, &QPushButton::clicked, this, guarded([this] { btnSupportClick(); }));
    connect(btnHelp, &QPushButton::clicked, this, guarded([this] { btnHelpClick(); }));
    // F1 opens the guide at once (a button's own shortcut clicks it only after a delay).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, guarded([this] { btnHelpClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { btnCloseClick(); }));
    // Every action of the bar replaces what the status line said of the last one.
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        connect(b, &QPushButton::pressed, this, [this] { showStatus(QString()); });
    // The usual keys of the two most frequent actions.
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // click() also emits pressed, so a shortcut clears the status line just as a mouse click does;
    // on a disabled button, click() does nothing.
    connect(save, &QShortcut::activated, btnSave, &QPushButton::click);
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, btnPrint, &QPushButton::click);
    return bar;
}

void TfrmMain::setUpTabOrder() {
    // Fields in the order of the paper blank, then the option strip, then the button bar in
    // its own order: Сохранить, Реестр ЛН, Новый ЛН, the five icon buttons, Печать..., Выход,
    // Обновить.
    QList<QWidget*> chain = tabChain_;
    // Tab stops come in this order; the pick buttons take no focus and are left out.
    chain << cbNoRequisites << btnSave << btnLoad << btnReset << btnConfig << btnAbout << btnSupport
          << btnHelp << btnPreview << btnPrint << btnClose << btnUpdate;
    // Each adjacent pair is linked; e.g. a, b, c gives a to b and b to c, so the chain's order
    // wins over creation order.
    for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// A pick button beside a lookup list's combo box.
QToolButton* TfrmMain::makePickButton(const char* name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    // The buttons stand outside the order of the paper blank: the mouse reaches them, Tab does
    // not stop on them.
    button->setFocusPolicy(Qt::NoFocus);
    // Fixed at 24 pixels wide; the height follows its row.
    button->setFixedWidth(24);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return button;
}

// --- Fields by name ----------------------------------------------------------------------------

QWidget* TfrmMain::fieldWidget(const QString& name) const {
    // Case-insensitive lookup; null for a name that was not created.
    return fields_.value(name.toLower());
}

QString TfrmMain::fieldText(const QString& name) const {
    QWidget* w = fieldWidget(name);
    // CodeListCombo is tested before the general combo box case, so it answers with its own text()
    // rather than currentText().
    if (auto* c = qobject_cast<CodeListCombo*>(w)) return c->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    // A date typed with another separator ("26/04/2011") is the date in the short format.
    if (auto* d = qobject_cast<DateEdit*>(w); d && d->date() != 0)
        return formatShortDate(d->date());
    // A date box with no date (0) falls to the cases below; any other widget, or an unknown name,
    // gives an empty string.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return QString();
}

int TfrmMain::fieldItemIndex(const QString& name) const {
    auto* c = qobject_cast<QComboBox*>(fieldWidget(name));
    // -1 when the field is not a combo box or does not exist.
    return c ? c->currentIndex() : -1;
}

QStringList TfrmMain::fieldItems(const QString& name) const {
    QStringList items;
    if (auto* c = qobject_cast<QComboBox*>(fieldWidget(name)))
        for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
    return items;
}

double TfrmMain::fieldNumber(const QString& name) const {
    auto* n = qobject_cast<NumericEdit*>(fieldWidget(name));
    // 0 when the field is not a numeric box or does not exist.
    return n ? n->value() : 0;
}

int TfrmMain::fieldDate(const QString& name) const {
    auto* d = qobject_cast<DateEdit*>(fieldWidget(name));
    return d ? d->date() : 0;
}

void TfrmMain::setFieldText(const QString& name, const QString& text) {
    QWidget* w = fieldWidget(name);
    // Blank text clears a numeric box; text that does not parse as a number leaves its value
    // unchanged.
    if (auto* n = qobject_cast<NumericEdit*>(w)) {
        double v = 0;
        if (text.trimmed().isEmpty())
            n->clearValue();
        else if (parseNumber(text, &v))
            n->setValue(v);
    } else if (auto* c = qobject_cast<EditableCombo*>(w)) {
        // EditableCombo is tested before QComboBox, so free text goes into an editable list.
        c->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A drop-down list without free text keeps no text of its own.
        c->setCurrentIndex(-1);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    }
}

void TfrmMain::setFieldNumber(const QString& name, double value) {
    // Ignored for a field that is not a numeric box; the date and index setters below likewise
    // ignore other kinds.
    if (auto* n = qobject_cast<NumericEdit*>(fieldWidget(name))) n->setValue(value);
}

void TfrmMain::setFieldDate(const QString& name, int day) {
    if (auto* d = qobject_cast<DateEdit*>(fieldWidget(name))) d->setDate(day);
}

void TfrmMain::setFieldItemIndex(const QString& name, int index) {
    // An index outside -1 to count - 1 clears the choice; e.g. 7 in a five-item list gives -1.
    if (auto* c = qobject_cast<QComboBox*>(fieldWidget(name)))
        c->setCurrentIndex(index >= -1 && index < c->count() ? index : -1);
}

Certificate TfrmMain::certificate() const {
    Certificate c;
    // Each catalogue field goes in by its kind: numbers as values, dates as days, texts as text,
    // and lists as index and text.
    for (const FieldDef& def : FieldCatalogue::fields()) {
        switch (def.kind) {
            case FieldKind::Number:
                c.setNumber(def.name, fieldNumber(def.name));
                break;
            case FieldKind::Date:
                // A date of 0 means none; the field then goes in as whatever text fieldText gives
                // for it.
                if (const int day = fieldDate(def.name))
                    c.setDate(def.name, day);
                else
                    c.setText(def.name, fieldText(def.name));
                break;
            case FieldKind::Text:
            case FieldKind::Digits:
                c.setText(def.name, fieldText(def.name));
                break;
            case FieldKind::CodeList:
            case FieldKind::EditableList:
                // Lists pass both the chosen index and the shown text.
                c.setItem(def.name, fieldItemIndex(def.name), fieldText(def.name));
                break;
        }
    }
    // The organisation fields live in the settings window and are copied in by placeholder.
    for (const OrganisationField& o : FieldCatalogue::organisationFields())
        c.setOrganisation(o.placeholder, organisationText(o.placeholder));
    // The two flags are copied from the state that the option box handler and the list type
    // handler keep.
    c.setNoRequisites(NoRequisitesFlag);
    c.setListType(ListTypeIndex);
    return c;
}

QString TfrmMain::organisationText(const QString& placeholder) const {
    // The result is empty when there is no settings window, no such placeholder or no line edit of
    // that name.
    TfrmConfig* settings = windows_->config;
    if (!settings) return QString();
    // ensureControls is called first, so the line edits exist before findChild looks for them.
    settings->ensureControls();
    for (const OrganisationField& o : FieldCatalogue::organisationFields())
        if (o.placeholder == placeholder)
            if (auto* edit = settings->findChild<QLineEdit*>(o.editName)) return edit->text();
    return QString();
}

// --- Warning marks of the logical check -------------------------------------------------------

void TfrmMain::warningsOn(const QStringList& controlNames) {
    // For each name, the first child of this window whose object name matches, ignoring case, gets
    // the mark if it is a line edit or combo box; a name that matches nothing, or another kind of
    // control, is skipped.
    for (const QString& name : controlNames) {
        QWidget* control = nullptr;
        for (QWidget* w : findChildren<QWidget*>())
            if (w->window() == this && w->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                control = w;
                break;
            }
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control))
            setWarningMark(control, true);
    }
}

void TfrmMain::SetWarningOn(const TLogicalErrorList* list) {
    // A null list changes nothing.
    if (list) warningsOn(list->controlNames());
}

void TfrmMain::SetWarningOff() {
    for (QWidget* w : findChildren<QWidget*>()) {
        // Controls of this window only (the other windows are its children too); the line edit
        // inside a combo box is part of the box, not a control of its own.
        if (w->window() != this || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        // Marks are cleared on every line edit and combo box of this window, whether or not they
        // were marked.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) setWarningMark(w, false);
    }
}

// --- Reset and dependent states ---------------------------------------------------------------

void TfrmMain::ResetFields() {
    // A cleared form holds no row of the register any more.
    clearLoadedRow();
    // resetting_ is true only while fields are cleared and set to their first items; the dependent
    // states are recomputed after it is lowered.
    resetting_ = true;
    for (const FieldDef& def : FieldCatalogue::fields()) {
        QWidget* w = fieldWidget(def.name);
        if (auto* d = qobject_cast<DateEdit*>(w)) {
            d->clearDate();
        } else if (auto* n = qobject_cast<NumericEdit*>(w)) {
            n->clearValue();
        } else if (auto* c = qobject_cast<EditableCombo*>(w)) {
            // An editable list first takes item 0 if it has any, then its text is cleared.
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
            c->setText(QString());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Passing through item 0 makes the box report a change to -1 even when it held no item
            // before.
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
            c->setCurrentIndex(-1);  // the text cleared: no item of a drop-down list
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
        }
    }
    // Fields the catalogue marks to start on their first item are set to item 0 only after every
    // field is cleared.
    for (const FieldDef& def : FieldCatalogue::fields())
        if (FieldCatalogue::startsOnFirstItem(def)) setFieldItemIndex(def.name, 0);
    resetting_ = false;
    // For each of the three periods, the reported sick-days state is dropped and the days box
    // loses its invalid-entry mark.
    for (int period = 1; period <= 3; ++period) {
        sickDaysReported_[period - 1].clear();
        setInvalidEntryMark(fieldWidget(QStringLiteral("cbxSickDays_%1").arg(period)), false);
    }
    // The handlers run once on the cleared values: list type, workplace, then first disability
    // code. After that the option box is unchecked and its flag copied.
    cbxListTypeChange();
    cbxPatientWorkplaceChange();
    cbxDisabilityCode1Change();
    cbNoRequisites->setChecked(false);
    cbNoRequisitesClick();
}

void TfrmMain::cbxListTypeChange() {
    const int index = fieldItemIndex(QStringLiteral("cbxListType"));
    QWidget* continuation = fieldWidget(QStringLiteral("edIsContinuationOfList"));
    // Only item 3 enables the continuation field; any other index, including -1, disables and
    // empties it.
    if (index == 3) {
        continuation->setEnabled(true);
    } else {
        continuation->setEnabled(false);
        setFieldText(QStringLiteral("edIsContinuationOfList"), QString());
    }
    // Kept for certificate(); -1 when nothing is chosen.
    ListTypeIndex = index;
}

void TfrmMain::cbxPatientWorkplaceChange() {
    // Enabled only while item 2 is chosen.
    fieldWidget(QStringLiteral("edListAdditionalNumber"))
        ->setEnabled(fieldItemIndex(QStringLiteral("cbxPatientWorkplace")) == 2);
}

void TfrmMain::cbxDisabilityCode1Change() {
    // Both labels and both edSanit fields go back to their plain state first; only item 5 or 8
    // turns them on again, and any other index leaves them plain.
    setDateLabel(lbDate1, QStringLiteral("Дата 1"), false);
    setDateLabel(lbDate2, QStringLiteral("Дата 2"), false);
    fieldWidget(QStringLiteral("edSanitDirection"))->setEnabled(false);
    fieldWidget(QStringLiteral("edSanitOGRN"))->setEnabled(false);
    const int index = fieldItemIndex(QStringLiteral("cbxDisabilityCode1"));
    if (index == 5) setDateLabel(lbDate1, QStringLiteral("Предполагаемая\nдата родов"), true);
    if (index == 8) {
        setDateLabel(lbDate1, QStringLiteral("Дата начала\nпутевки"), true);
        setDateLabel(lbDate2, QStringLiteral("Дата окончания\nпутевки"), true);
        fieldWidget(QStringLiteral("edSanitDirection"))->setEnabled(true);
        fieldWidget(QStringLiteral("edSanitOGRN"))->setEnabled(true);
    }
}

void TfrmMain::cbxDisabilityCode3Change() {
    // Only lbDate1 is touched: any text in the third code makes it bold. Whichever of this and
    // cbxDisabilityCode1Change runs last decides its text.
    setDateLabel(lbDate1, QStringLiteral("Дата 1"), false);
    if (!fieldText(QStringLiteral("cbxDisabilityCode3")).isEmpty())
        setDateLabel(lbDate1, QStringLiteral("Дата изменения\nпричины нетруд-ти"), true);
}

void TfrmMain::cbNoRequisitesClick() {
    // NoRequisitesFlag follows the box, and certificate() copies it.
    NoRequisitesFlag = cbNoRequisites->isChecked();
}

// --- Window show and close --------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Passed straight to QWidget; closing is not intercepted here.
    QWidget::closeEvent(event);
}

// --- Button bar -------------------------------------------------------------------------------

void TfrmMain::showStatus(const QString& text) {
    // The whole text is kept for statusText and the hint. The label shows it elided in the middle
    // to its own width, or to 400 pixels while it has no width yet.
    statusFull_ = text;
    const int room = lbStatus->width() > 0 ? lbStatus->width() : 400;
    lbStatus->setText(lbStatus->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    lbStatus->setToolTip(text);
}

QString TfrmMain::statusText() const {
    return statusFull_;
}

void TfrmMain::btnAboutClick() {
    // Nothing opens when the information window was not created.
    if (windows_->about) prompter().execModal(windows_->about);
}

void TfrmMain::btnSupportClick() {
    if (windows_->support) prompter().execModal(windows_->support);
}

void TfrmMain::btnHelpClick() {
    // A new guide window is made each time and destroyed on return; load runs first, so a missing
    // file raises its error before any window opens.
    TfrmGuide guide(this);
    guide.load();
    prompter().execModal(&guide);
}

void TfrmMain::btnCloseClick() {
    close();
}

const DataSettings& TfrmMain::dataSettings() const {
    // Forwards to the shared StorageInUse, so the store returned is the one chosen by the latest
    // data settings it was given.
    return storage_.settings();
}

CertificateStore& TfrmMain::store() const {
    return storage_.store();
}
