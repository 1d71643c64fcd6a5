// The rules that keep the main window's fields consistent while the user types: tabs by fill
// type, typing filters, sex from the patronymic, the case-history prefix, the employer name
// mirror, the register target, page cycling, drop-down widths and the day counts of the periods
// of release from work.

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <cmath>

#include "CertificateRules.h"
#include "CertificateStore.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "Prompts.h"
#include "Registry.h"
#include "StoredLists.h"

namespace {

const char* const kTextEdits[] = {"edPatientName",        "edPatientSecondName",
                                  "edPatientSurName",     "edCarePatient_1_Name",
                                  "edCarePatient_2_Name", "edHistoryNumber"};

const char* const kDigitEdits[] = {"edIsContinuationOfList",
                                   "edListNumber",
                                   "edListAdditionalNumber",
                                   "edSanitDirection",
                                   "edSanitOGRN",
                                   "edListGiven",
                                   "edEmployerRegNum1",
                                   "edEmployerRegNum2",
                                   "edEmployerSubCode",
                                   "edINN",
                                   "edSNILS"};

// Editable lists whose typing discards "@" and whose entering makes them the register target.
QStringList singleFieldLists() {
    QStringList l{QStringLiteral("cbxPatientWorkPlaceName")};
    for (int p = 1; p <= 3; ++p)
        for (int d = 1; d <= 2; ++d) {
            l << QStringLiteral("cbxWorkFree_%1_DoctorSpec_%2").arg(p).arg(d);
            l << QStringLiteral("cbxWorkFree_%1_Doctor_%2").arg(p).arg(d);
        }
    l << QStringLiteral("cbxDoctor_Name") << QStringLiteral("cbxEmployer")
      << QStringLiteral("cbxDirector") << QStringLiteral("cbxAccountantGeneral");
    return l;
}

const QString kSickDaysSection = QStringLiteral("MedOrgSettings");
const QString kSickDaysValue = QStringLiteral("SickDays");

}  // namespace

void TfrmMain::connectEntryRules() {
    // Code lists react to the user only; edits and date edits to every change.
    connect(fieldAs<CodeListCombo>(QStringLiteral("cbxListType")), &CodeListCombo::userChanged,
            this, guarded([this] { cbxListTypeChange(); }));
    connect(fieldAs<CodeListCombo>(QStringLiteral("cbxPatientWorkplace")),
            &CodeListCombo::userChanged, this, guarded([this] { cbxPatientWorkplaceChange(); }));
    connect(fieldAs<CodeListCombo>(QStringLiteral("cbxDisabilityCode1")),
            &CodeListCombo::userChanged, this, guarded([this] { cbxDisabilityCode1Change(); }));
    connect(fieldAs<CodeListCombo>(QStringLiteral("cbxDisabilityCode3")),
            &CodeListCombo::userChanged, this, guarded([this] { cbxDisabilityCode3Change(); }));
    connect(fieldAs<QLineEdit>(QStringLiteral("edPatientSecondName")), &QLineEdit::textChanged,
            this, guarded([this] { edPatientSecondNameChange(); }));
    connect(fieldAs<QLineEdit>(QStringLiteral("edHistoryNumber")), &QLineEdit::textChanged, this,
            guarded([this] { edHistoryNumberChange(); }));
    connect(fieldAs<EditableCombo>(QStringLiteral("cbxPatientWorkPlaceName")),
            &EditableCombo::userChanged, this,
            guarded([this] { cbxPatientWorkPlaceNameChange(); }));
    connect(fieldAs<EditableCombo>(QStringLiteral("cbxEmployer")), &EditableCombo::userChanged,
            this, guarded([this] { cbxEmployerChange(); }));

    for (const char* n : kTextEdits)
        fieldAs<FieldEdit>(QLatin1String(n))->setKeyFilter([this](QChar& k) {
            TextEditKeyPress(k);
        });
    for (const char* n : kDigitEdits)
        fieldAs<FieldEdit>(QLatin1String(n))->setKeyFilter([this](QChar& k) {
            edIsContinuationOfListKeyPress(k);
        });
    for (const QString& n : singleFieldLists()) {
        auto* list = fieldAs<EditableCombo>(n);
        list->setKeyFilter([this](QChar& k) { CommonComboBoxKeyPress(k); });
    }

    for (int period = 1; period <= 3; ++period) {
        auto* days = fieldAs<EditableCombo>(QStringLiteral("cbxSickDays_%1").arg(period));
        auto* start = fieldAs<DateEdit>(QStringLiteral("dtWorkFree_%1_StartDate").arg(period));
        auto recompute = guarded([this, period] { cbxSickDaysChange(period); });
        connect(days, &EditableCombo::userChanged, this, recompute);
        connect(start, &DateEdit::dateChanged, this, recompute);
        connect(days, &EditableCombo::keyReleased, this, [this, period](int key, bool open) {
            runGuarded([&] { cbxSickDays_1KeyUp(period, key, open); });
        });
    }

    // Ctrl+Tab anywhere in the window moves to the next page.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TfrmMain::focusMoved);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != this) break;
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            const bool press = event->type() == QEvent::KeyPress;
            // Ctrl+Tab (on its release) goes to the next page; with Shift, to the one before.
            if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                if (!press && !key->isAutoRepeat())
                    cyclePages(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
                return true;  // the key is consumed
            }
            // Ctrl+PgDn and Ctrl+PgUp, as in other tabbed windows.
            if (ctrl && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
                if (press) cyclePages(key->key() == Qt::Key_PageDown);
                return true;
            }
            // The certificate changes: the status line no longer speaks of it.
            if (press && !statusFull_.isEmpty() &&
                (isTypedCharacter(key) || key->key() == Qt::Key_Delete))
                showStatus(QString());
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TfrmMain::fieldOf(QWidget* w) const {
    for (; w && w != this; w = w->parentWidget())
        if (fields_.value(w->objectName().toLower()) == w) return w;
    return nullptr;
}

void TfrmMain::focusMoved(QWidget* from, QWidget* to) {
    QWidget* left = fieldOf(from);
    QWidget* entered = fieldOf(to);
    if (left == entered) return;
    // Leaving a period's day count or its start date recomputes its end date.
    if (left)
        for (int period = 1; period <= 3; ++period)
            if (left == fieldWidget(QStringLiteral("cbxSickDays_%1").arg(period)) ||
                left == fieldWidget(QStringLiteral("dtWorkFree_%1_StartDate").arg(period)))
                runGuarded([&] { cbxSickDaysChange(period); });
    if (entered && singleFieldLists().contains(entered->objectName())) SingleFieldEnter(entered);
}

void TfrmMain::applyLoadedCertificateRules() {
    cbxListTypeChange();
    cbxPatientWorkplaceChange();
    cbxDisabilityCode1Change();
}

// --- Tabs by fill type -------------------------------------------------------------------------

void TfrmMain::ActivateTabs() {
    const int type = dataSettings().FillType;
    const int current = pageControl_->currentIndex();
    const bool medical = type == 0 || type == 2;
    const bool employer = type == 1 || type == 2;
    for (FieldTab t : {FieldTab::Patient, FieldTab::Disability, FieldTab::WorkFree,
                       FieldTab::Regimen, FieldTab::Expert})
        pageControl_->setTabVisible(int(t), medical);
    pageControl_->setTabVisible(int(FieldTab::Employer), employer);
    if (medical)
        pageControl_->setCurrentIndex(int(FieldTab::Patient));
    else if (employer)
        pageControl_->setCurrentIndex(int(FieldTab::Employer));
    else
        pageControl_->setCurrentIndex(current);  // hiding every tab changes no page
    // The settings window calls this after saving: "Обновить" replaces a stored certificate,
    // which only the register can.
    btnUpdate->setEnabled(store().updates());
}

void TfrmMain::cyclePages(bool forward) {
    // The next page in page order, wrapping around; pages hidden by the fill type are skipped.
    const int count = pageControl_->count();
    int index = pageControl_->currentIndex();
    for (int step = 0; step < count; ++step) {
        index = (index + (forward ? 1 : count - 1)) % count;
        if (pageControl_->isTabVisible(index)) {
            enterPage(index);
            return;
        }
    }
}

namespace {

// A field Tab stops at on its page.
bool takesTab(const QWidget* w, const QWidget* page) {
    return page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

QWidget* TfrmMain::pageStop(int index, bool last) const {
    QWidget* page = pageControl_->widget(index);
    for (int i = 0; i < tabChain_.size(); ++i) {
        QWidget* w = tabChain_.at(last ? tabChain_.size() - 1 - i : i);
        if (takesTab(w, page)) return w;
    }
    return nullptr;
}

void TfrmMain::enterPage(int index, bool atEnd) {
    pageControl_->setCurrentIndex(index);
    if (QWidget* w = pageStop(index, atEnd))
        w->setFocus(atEnd ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

int TfrmMain::shownPage(int from, bool forward) const {
    for (int t = from + (forward ? 1 : -1); t >= 0 && t < pageControl_->count();
         t += forward ? 1 : -1)
        if (pageControl_->isTabVisible(t)) return t;
    return -1;
}

QWidget* TfrmMain::tabTarget(QWidget* from, bool next) const {
    QWidget* own = fieldOf(from);
    const qsizetype at = tabChain_.indexOf(own);
    const int page = pageControl_->currentIndex();
    QWidget* pageWidget = pageControl_->widget(page);
    if (at < 0 || !pageWidget || !pageWidget->isAncestorOf(own)) return nullptr;
    // A further period is left empty from its start date on, and nothing after it in the table
    // is filled: Tab leaves the table for the date of return to work.
    if (next)
        for (const char* start : {"dtWorkFree_2_StartDate", "dtWorkFree_3_StartDate"}) {
            if (own != fieldWidget(QLatin1String(start))) continue;
            QWidget* after = fieldWidget(QStringLiteral("dtWorkStartDate"));
            const qsizetype end = tabChain_.indexOf(after);
            bool empty = true;
            for (qsizetype i = at; i < end && empty; ++i)
                empty = fieldText(tabChain_.at(i)->objectName()).isEmpty();
            if (empty && takesTab(after, pageWidget)) return after;
        }
    // Within the page the window's focus chain goes on.
    for (qsizetype i = at + (next ? 1 : -1); i >= 0 && i < tabChain_.size(); i += next ? 1 : -1)
        if (takesTab(tabChain_.at(i), pageWidget)) return nullptr;
    // From the page's last field (first, going back) to the next shown page; after the last
    // page the chain goes on to the print option and the button bar.
    const int to = shownPage(page, next);
    return to < 0 ? nullptr : pageStop(to, !next);
}

bool TfrmMain::focusNextPrevChild(bool next) {
    // The window's own focus widget: the keys reach it also while the window system has not
    // made the window the active one (a display without a window manager).
    QWidget* target = tabTarget(focusWidget(), next);
    if (!target) return QWidget::focusNextPrevChild(next);
    for (int t = 0; t < pageControl_->count(); ++t)
        if (pageControl_->widget(t)->isAncestorOf(target) && t != pageControl_->currentIndex()) {
            enterPage(t, !next);
            return true;
        }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TfrmMain::ArrangeDropDownWidth() {
    // The boxes of the certificate's pages: the other windows' boxes are their own.
    for (QComboBox* box : pageControl_->findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        auto widthOf = [font = box->font(), items](QAbstractItemView*) {
            const QFontMetrics fm(font);
            int widest = 0;
            for (const QString& item : items) widest = std::max(widest, fm.horizontalAdvance(item));
            return widest + 24;
        };
        // The list of the program's boxes is built when it first opens: the width of the items
        // as they are now is measured then.
        if (auto* dropDown = qobject_cast<DropDownCombo*>(box))
            dropDown->setDropDownMinimumWidth(widthOf);
        else
            box->view()->setMinimumWidth(widthOf(nullptr));
    }
}

// --- Field rules -------------------------------------------------------------------------------

void TfrmMain::edPatientSecondNameChange() {
    const int sex = sexOfPatronymic(fieldText(QStringLiteral("edPatientSecondName")));
    if (sex >= 0) setFieldItemIndex(QStringLiteral("cbxSex"), sex);
}

void TfrmMain::edHistoryNumberChange() {
    const QString prefix = settings_.PrintSettings.CardPrefix;
    // Setting the text below changes it again, and so calls this rule from within itself; that
    // call has nothing to do. (A prefix the field would change, such as a small letter, must
    // not prefix the number over and over.)
    if (prefix.isEmpty() || resetting_ || prefixingHistoryNumber_) return;
    auto* edit = fieldAs<QLineEdit>(QStringLiteral("edHistoryNumber"));
    const QString prefixed = historyNumberWithPrefix(edit->text(), prefix);
    if (prefixed == edit->text()) return;
    const QScopedValueRollback<bool> inRule(prefixingHistoryNumber_, true);
    edit->setText(prefixed);
    edit->setCursorPosition(edit->text().size());
}

void TfrmMain::cbxPatientWorkPlaceNameChange() {
    const QString text = fieldText(QStringLiteral("cbxPatientWorkPlaceName"));
    if (fieldText(QStringLiteral("cbxEmployer")) != text)
        setFieldText(QStringLiteral("cbxEmployer"), text);
}

void TfrmMain::cbxEmployerChange() {
    const QString text = fieldText(QStringLiteral("cbxEmployer"));
    if (fieldText(QStringLiteral("cbxPatientWorkPlaceName")) != text)
        setFieldText(QStringLiteral("cbxPatientWorkPlaceName"), text);
}

void TfrmMain::TextEditKeyPress(QChar& key) {
    // "@" is the renderer's half-cell separator and never part of a typed value.
    if (key == QLatin1Char('@')) key = QChar();
}

void TfrmMain::CommonComboBoxKeyPress(QChar& key) {
    if (key == QLatin1Char('@')) key = QChar();
}

void TfrmMain::edIsContinuationOfListKeyPress(QChar& key) {
    if (key < QLatin1Char('0') || key > QLatin1Char('9')) key = QChar();
}

void TfrmMain::SingleFieldEnter(QObject* list) {
    RegisterTarget = list;
}

// --- Day counts --------------------------------------------------------------------------------

void TfrmMain::LoadSickDays() {
    RegistryIni reg;
    const QStringList items =
        splitStoredLines(reg.readString(kSickDaysSection, kSickDaysValue, {}));
    for (int period = 1; period <= 3; ++period) {
        auto* box = fieldAs<EditableCombo>(QStringLiteral("cbxSickDays_%1").arg(period));
        // The typed day count stays when the list changes under it.
        const QString text = box->text();
        box->blockSignals(true);
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
        box->setText(text);
        box->blockSignals(false);
    }
}

void TfrmMain::cbxSickDays_1KeyUp(int period, int key, bool dropDownOpen) {
    auto* box = fieldAs<EditableCombo>(QStringLiteral("cbxSickDays_%1").arg(period));
    QStringList items = fieldItems(box->objectName());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        items << box->text();
        items = sortedWithoutDuplicates(items);
    } else if (key == Qt::Key_Delete && dropDownOpen) {
        const int selected = box->view()->currentIndex().row();
        if (selected < 0 || selected >= items.size()) return;
        items.removeAt(selected);
    } else {
        return;
    }
    {
        RegistryIni reg;
        reg.writeString(kSickDaysSection, kSickDaysValue, joinStoredLines(items));
    }
    LoadSickDays();
}

bool TfrmMain::sickDaysFromText(const QString& text, double* days, QString* message) {
    return ::sickDaysFromText(text, days, message);
}

double TfrmMain::ExtractSickDaysFromText(const QString& text) {
    double days = 1;
    QString message;
    if (!sickDaysFromText(text, &days, &message))
        showMessage(QStringLiteral("Ошибка!"), message, MsgIcon::Error, mbOk, mbOk);
    return days;
}

void TfrmMain::cbxSickDaysChange(int period) {
    const QString p = QString::number(period);
    auto* box = fieldAs<EditableCombo>(QStringLiteral("cbxSickDays_") + p);
    const QString text = box->text();
    // A day count that is no number is said once for what was typed, not again each time the
    // focus leaves the box (to the next field, or to the message box itself); the box stays
    // marked until it is corrected, and the clerk is taken back to it.
    QString& reported = sickDaysReported_[period - 1];
    double days = 1;
    QString message;
    if (!sickDaysFromText(text, &days, &message)) {
        setInvalidEntryMark(box, true, message);
        if (reported != text) {
            reported = text;
            showMessage(QStringLiteral("Ошибка!"), message, MsgIcon::Error, mbOk, mbOk);
            for (int t = 0; t < kTabCount; ++t)
                if (pages_[t]->isAncestorOf(box) && pageControl_->isTabVisible(t))
                    pageControl_->setCurrentIndex(t);
            activateWindow();
            box->setFocus(Qt::OtherFocusReason);
        }
    } else {
        reported.clear();
        setInvalidEntryMark(box, false);
    }
    const int start = fieldDate(QStringLiteral("dtWorkFree_%1_StartDate").arg(p));
    setFieldDate(QStringLiteral("dtWorkFree_%1_EndDate").arg(p), workFreeEndDay(start, days));
}

// --- Entries that are no value ------------------------------------------------------------------

namespace {

// The name of a field as the clerk sees it: its label on one line without the colon, its
// period for the release-from-work dates, and its tab.
QString fieldCaption(const FieldDef& def) {
    QString label = def.label;
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    label = label.simplified();
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    if (def.name == QLatin1String("edInsuredPeriodMonths"))
        label = QStringLiteral("Страховой стаж, мес");
    if (def.name == QLatin1String("edUninsuredPeriodMonths"))
        label = QStringLiteral("в т.ч. нестраховые периоды, мес");
    if (def.name.startsWith(QLatin1String("dtWorkFree_")))
        label += QStringLiteral(", период ") + def.name.at(11);
    return QLatin1Char('"') + label + QStringLiteral("\" (вкладка \"") +
           FieldCatalogue::tabs().at(int(def.tab)).caption + QStringLiteral("\")");
}

}  // namespace

bool TfrmMain::entriesAreValid() {
    // A number still being typed counts as entered (also where the focus left it without the
    // window knowing, as when it was not the active window).
    for (const FieldDef& def : FieldCatalogue::fields())
        if (auto* n = fieldAs<NumericEdit>(def.name); n && n->uncommitted()) n->commitText();
    QStringList lines;
    QWidget* first = nullptr;
    for (const FieldDef& def : FieldCatalogue::fields()) {
        QWidget* w = fieldWidget(def.name);
        QString message;
        if (auto* d = qobject_cast<DateEdit*>(w); d && d->invalidEntry()) {
            d->markInvalidEntry();
            message = d->invalidEntryMessage();
        } else if (auto* n = qobject_cast<NumericEdit*>(w); n && n->invalidEntry()) {
            message = n->invalidEntryMessage();
        } else {
            continue;
        }
        lines << fieldCaption(def) + QStringLiteral(": ") + message;
        if (!first) first = w;
    }
    if (!first) return true;
    showMessage(QStringLiteral("Ошибка!"),
                QStringLiteral("Ошибка при вводе данных:\r\n") +
                    lines.join(QStringLiteral(";\r\n")) +
                    QStringLiteral(".\r\n\r\nИсправьте значения и повторите."),
                MsgIcon::Error, mbOk, mbOk);
    for (int t = 0; t < kTabCount; ++t)
        if (pages_[t]->isAncestorOf(first) && pageControl_->isTabVisible(t))
            pageControl_->setCurrentIndex(t);
    activateWindow();
    first->setFocus(Qt::OtherFocusReason);
    return false;
}

// --- Window show -------------------------------------------------------------------------------

void TfrmMain::FormShow() {
    ActivateTabs();
    LoadLookupLists();
    try {
        LoadSickDays();
    } catch (...) {
        // The day counts are a convenience; the window opens without them.
    }
    ArrangeDropDownWidth();
    ResetFields();
    // The clerk types from the first field of the first page on.
    if (const int first = shownPage(-1, true); first >= 0) enterPage(first);
}

// --- A certificate shown, the window shown, a new certificate -----------------------------------

void TfrmMain::show(const Certificate& c) {
    ResetFields();
    SetWarningOff();
    // The rules of entry and load as the model has them; the fields' own rules, run as the
    // values are set, leave such a certificate as it is (and say what is wrong in it).
    showFields(loadedCertificate(c, settings_.PrintSettings.CardPrefix));
}

void TfrmMain::showFields(const Certificate& c) {
    for (const QString& name : c.setOrder()) {
        const FieldDef& def = *FieldCatalogue::find(name);
        switch (def.kind) {
            case FieldKind::Number:
                setFieldNumber(def.name, c.number(def.name));
                break;
            case FieldKind::Date:
                if (c.date(def.name) || c.text(def.name).isEmpty())
                    setFieldDate(def.name, c.date(def.name));
                else
                    setFieldText(def.name, c.text(def.name));
                break;
            case FieldKind::Text:
            case FieldKind::Digits:
                setFieldText(def.name, c.text(def.name));
                break;
            case FieldKind::CodeList:
                setFieldItemIndex(def.name, c.item(def.name));
                if (c.item(def.name) < 0) setFieldText(def.name, QString());
                break;
            case FieldKind::EditableList: {
                // The item spelled exactly as the stored text, else the text as it stands.
                const QString& value = c.text(def.name);
                setFieldItemIndex(def.name, -1);
                const int found =
                    value.isEmpty() ? -1 : storedItemIndex(fieldItems(def.name), value, false);
                if (found >= 0)
                    setFieldItemIndex(def.name, found);
                else
                    setFieldText(def.name, value);
                break;
            }
        }
    }
    applyLoadedCertificateRules();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        runGuarded([this] { FormShow(); });
    }
}

void TfrmMain::btnResetClick() {
    // The marks of the last check belong to the certificate that is gone.
    SetWarningOff();
    ResetFields();
    showStatus(QString());
    // The next certificate is typed from its first page and first field.
    if (const int first = shownPage(-1, true); first >= 0) enterPage(first);
}
