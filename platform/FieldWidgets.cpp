#include "FieldWidgets.h"

#include <climits>

#include "Icons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <QtMath>
#include <cmath>

#include "LocaleFormats.h"

namespace {

const char* kWarningProperty = "quendralWarning";

// Turns typed text into capitals before it reaches the edit.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Applies a key filter to a typed character; returns true when the key was discarded.
bool filterKey(const KeyFilter& filter, QKeyEvent* event, QWidget* target) {
    if (!filter || !isTypedCharacter(event)) return false;
    QChar key = event->text().at(0);
    const QChar before = key;
    filter(key);
    if (key.isNull()) return true;
    if (key != before) {
        QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key));
        QCoreApplication::sendEvent(target, &replaced);
        return true;
    }
    return false;
}

const char* kInvalidProperty = "quendralInvalidEntry";

// The look of a control from its two marks: the warning of the check and an invalid entry.
void applyMarks(QWidget* control) {
    if (control->property(kWarningProperty).toBool() ||
        control->property(kInvalidProperty).toBool()) {
        const char* cls = qobject_cast<QComboBox*>(control) ? "QComboBox" : "QLineEdit";
        control->setStyleSheet(QStringLiteral("%1 { border: 1px solid rgb(255, 0, 0); "
                                              "background-color: rgb(240, 202, 166); }")
                                   .arg(QLatin1String(cls)));
    } else {
        // The system look: window colour when enabled, the disabled colour otherwise.
        control->setStyleSheet(QString());
    }
}

}  // namespace

bool isTypedCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() != 1 || event->key() == Qt::Key_Delete) return false;
    const bool control = text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f;
    if (control && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    return text.at(0).unicode() != 0x7f;
}

void setWarningMark(QWidget* control, bool on) {
    if (!control) return;
    // Already so: the look set then stays (restyling every control of the window on each
    // check is slow).
    const QVariant was = control->property(kWarningProperty);
    if (was.isValid() && was.toBool() == on) return;
    control->setProperty(kWarningProperty, on);
    applyMarks(control);
}

bool hasWarningMark(const QWidget* control) {
    return control && control->property(kWarningProperty).toBool();
}

void setInvalidEntryMark(QWidget* control, bool on, const QString& message) {
    if (!control) return;
    // The control's own tool tip (a hint) comes back when the entry is corrected.
    static const char* kOwnToolTip = "quendralOwnToolTip";
    const bool was = control->property(kInvalidProperty).toBool();
    if (on && !was) control->setProperty(kOwnToolTip, control->toolTip());
    if (on) control->setToolTip(message);
    if (!on && was) control->setToolTip(control->property(kOwnToolTip).toString());
    control->setProperty(kInvalidProperty, on);
    if (was != on) applyMarks(control);
}

bool hasInvalidEntryMark(const QWidget* control) {
    return control && control->property(kInvalidProperty).toBool();
}

// ---------------------------------------------------------------------------------------------

namespace {

const char* kTypingLimitName = "quendralTypingLimit";

// Holds an edit's typing limit and the text before the latest change. QLineEdit emits
// textChanged before textEdited, so when textEdited arrives, before_ is the text the user
// changed.
class TypingLimit : public QObject {
public:
    TypingLimit(QLineEdit* edit, int limit) : QObject(edit), limit_(limit), last_(edit->text()) {
        setObjectName(QLatin1String(kTypingLimitName));
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            before_ = last_;
            last_ = text;
        });
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            if (limit_ <= 0) return;
            const int bound = qMax(limit_, int(before_.size()));
            const int excess = int(text.size()) - bound;
            if (excess <= 0) return;
            // The user's insertion ends at the cursor: its end is what does not fit.
            const int start = qMax(0, edit->cursorPosition() - excess);
            QString kept = text;
            kept.remove(start, excess);
            edit->setText(kept);
            edit->setCursorPosition(start);
        });
    }
    int limit_;

private:
    QString before_;
    QString last_;
};

TypingLimit* typingLimitOf(const QLineEdit* edit) {
    return edit->findChild<TypingLimit*>(QLatin1String(kTypingLimitName),
                                         Qt::FindDirectChildrenOnly);
}

}  // namespace

void setTypingLimit(QLineEdit* edit, int limit) {
    if (TypingLimit* t = typingLimitOf(edit))
        t->limit_ = limit;
    else
        new TypingLimit(edit, limit);
}

int typingLimit(const QLineEdit* edit) {
    const TypingLimit* t = typingLimitOf(edit);
    return t ? t->limit_ : 0;
}

// ---------------------------------------------------------------------------------------------

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text set by the program is shown in capitals too.
        if (!upper_ || fixing_) return;
        const QString upper = text.toUpper();
        if (upper == text) return;
        fixing_ = true;
        const int pos = cursorPosition();
        setText(upper);
        setCursorPosition(pos);
        fixing_ = false;
    });
}

void FieldEdit::setUpperCase(bool on) {
    upper_ = on;
    setValidator(on ? new UpperCaseValidator(this) : nullptr);
    if (on) setText(text());
}

void FieldEdit::keyPressEvent(QKeyEvent* event) {
    if (filterKey(filter_, event, this)) return;
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // The calendar button's picture, drawn once for all date edits.
    QAction* drop = addAction(icons::calendar(), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Календарь (Alt+Стрелка вниз)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] {
        // A corrected or replaced entry loses its mark at once; a wrong one is marked only
        // when the clerk leaves it (or saves or prints), not while it is being typed.
        if (hasInvalidEntryMark(this) && !invalidEntry()) setInvalidEntryMark(this, false);
        emit dateChanged();
    });
    // A date is typed in at most ten characters; a longer text set by the program stays whole
    // and shows as an invalid entry.
    setTypingLimit(this, 10);
}

int DateEdit::date() const {
    int day = 0;
    return parseTypedDate(text(), &day) ? day : 0;
}

bool DateEdit::invalidEntry() const {
    int day = 0;
    return !text().trimmed().isEmpty() && !parseTypedDate(text(), &day);
}

QString DateEdit::invalidEntryMessage() const {
    return QLatin1Char('"') + text() + QStringLiteral("\" не является верной датой");
}

void DateEdit::markInvalidEntry() {
    // The short date format as a clerk reads it: дд.мм.гггг.
    QString pattern = LocaleFormats::shortDateFormat().toLower();
    pattern.replace(QLatin1Char('d'), QChar(0x434)).replace(QLatin1Char('m'), QChar(0x43C));
    pattern.replace(QLatin1Char('y'), QChar(0x433));
    setInvalidEntryMark(this, invalidEntry(),
                        invalidEntryMessage() + QStringLiteral(" (введите дату в виде ") + pattern +
                            QLatin1Char(')'));
}

void DateEdit::setDate(int day) {
    setText(formatShortDate(day));
}

void DateEdit::showCalendar() {
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setGridVisible(true);
        calendar_->setLocale(LocaleFormats::effectiveLocale());
        layout->addWidget(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            setDate(dayNumberFromDate(d));
            popup_->hide();
            setFocus();
        });
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            setDate(dayNumberFromDate(d));
            popup_->hide();
            setFocus();
        });
    }
    const int day = date();
    calendar_->setSelectedDate(day ? dateFromDayNumber(day) : QDate::currentDate());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->setVisible(true);
    calendar_->setFocus();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    // A complete date typed in a short form is shown in the full short date format; a text
    // that is no date stays as typed and is marked, with the reason beside it.
    int day = 0;
    if (text().trimmed().isEmpty()) {
        if (!text().isEmpty()) clear();
    } else if (parseTypedDate(text(), &day)) {
        const QString full = formatShortDate(day);
        if (full != text()) setText(full);
    } else {
        markInvalidEntry();
        // Not when the focus went to a popup or another window (the calendar, a message box).
        if (event->reason() != Qt::PopupFocusReason &&
            event->reason() != Qt::ActiveWindowFocusReason)
            QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    }
    QLineEdit::focusOutEvent(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
        event->key() == Qt::Key_F4) {
        showCalendar();
        return;
    }
    // Typed letters and other signs are refused: a date is digits and separators.
    if (isTypedCharacter(event)) {
        const QChar c = event->text().at(0);
        const bool printable = c.unicode() >= 0x20;
        if (printable && !c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('/') &&
            c != QLatin1Char('-') && c != LocaleFormats::dateSeparator())
            return;
        if (c.isDigit() && c.unicode() >= 128) return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

namespace {
// Digits in groups of three, separated by the system's group separator.
QString groupDigits(qint64 number) {
    const QString digits = QString::number(number);
    QString grouped;
    const QChar group = LocaleFormats::groupSeparator();
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += group;
        grouped += digits.at(i);
    }
    return grouped;
}
}  // namespace

QString formatMoney(double value) {
    if (value == 0 || !std::isfinite(value)) return QString();
    const bool negative = value < 0;
    const qint64 cents = qint64(std::llround(std::fabs(value) * 100.0));
    const qint64 rubles = cents / 100;
    const int kopecks = int(cents % 100);
    const QString grouped = groupDigits(rubles);
    return (negative ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" руб") +
           LocaleFormats::decimalSeparator() + QLatin1Char(' ') +
           QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0')) + QStringLiteral(" коп");
}

QString formatMillimetres(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("(нет)");
    const qint64 hundredths = qint64(std::llround(std::fabs(value) * 100.0));
    QString text = groupDigits(hundredths / 100);
    const int fraction = int(hundredths % 100);
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += LocaleFormats::decimalSeparator() + digits;
    }
    return (value < 0 ? QStringLiteral("- ") : QString()) + text + QStringLiteral(" мм");
}

NumericEdit::NumericEdit(Style style, double minimum, double maximum, QWidget* parent)
    : QLineEdit(parent), style_(style), min_(minimum), max_(maximum) {
    if (style_ == Style::Money) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (style_ == Style::Millimetres) showFormatted();
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
}

QString NumericEdit::formatValue(double value) const {
    switch (style_) {
        case Style::Years:
            return QString::number(qint64(value)) + QStringLiteral(" лет");
        case Style::Months:
            return QString::number(qint64(value)) + QStringLiteral(" мес");
        case Style::Money:
            return formatMoney(value);
        case Style::Millimetres:
            return formatMillimetres(value);
        case Style::Plain:
            break;
    }
    return value == 0 ? QString() : formatGeneral(value);
}

void NumericEdit::setValue(double value) {
    if (!std::isfinite(value)) value = 0;
    if (wholeNumbers()) value = std::trunc(value);
    value = std::clamp(value, min_, max_);
    const bool changed = value != value_ || blank_;
    value_ = value;
    blank_ = false;
    setInvalid(false);
    if (hasFocus())
        setText(value_ == 0 && style_ == Style::Money ? QString() : formatGeneral(value_));
    else
        showFormatted();
    if (changed) emit valueChanged(value_);
}

void NumericEdit::clearValue() {
    const bool changed = value_ != 0;
    value_ = 0;
    blank_ = true;
    setInvalid(false);
    if (hasFocus())
        setText(QString());
    else
        showFormatted();
    if (changed) emit valueChanged(value_);
}

void NumericEdit::showFormatted() {
    // Millimetres have no empty state of their own: no value is zero, "(нет)".
    setText(blank_ && style_ != Style::Millimetres ? QString() : formatValue(value_));
}

void NumericEdit::setInvalid(bool on) {
    invalid_ = on;
    setInvalidEntryMark(this, on, on ? invalidEntryMessage() : QString());
}

QString NumericEdit::invalidEntryMessage() const {
    QString message =
        QLatin1Char('"') + text().trimmed() + QStringLiteral("\" не является верным числом");
    if (wholeNumbers())
        message += QStringLiteral(" (целое число от %1 до %2)")
                       .arg(formatGeneral(min_), formatGeneral(max_));
    return message;
}

void NumericEdit::focusInEvent(QFocusEvent* event) {
    // A wrong entry stays as typed, for the clerk to correct.
    if (!invalid_)
        setText(blank_ || (value_ == 0 && style_ == Style::Money) ? QString()
                                                                  : formatGeneral(value_));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    if (!commitText() && event->reason() != Qt::PopupFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    QLineEdit::focusOutEvent(event);
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    // Typed letters and other signs are refused: digits, a minus sign where the value may be
    // negative, and a decimal separator (a point or a comma) where it may have a fraction.
    if (isTypedCharacter(event)) {
        const QChar c = event->text().at(0);
        const bool accepted = c.unicode() < 0x20 ||
                              (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              (c == QLatin1Char('-') && min_ < 0) ||
                              ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !wholeNumbers());
        if (!accepted) return;
    }
    QLineEdit::keyPressEvent(event);
}

bool NumericEdit::commitText() {
    edited_ = false;
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        clearValue();
        return true;
    }
    double v = 0;
    const bool number = parseTypedNumber(t, &v);
    if (!number || v < min_ || v > max_ || (wholeNumbers() && v != std::trunc(v))) {
        // Not a number of this field: the text stays, marked, and the value keeps what it
        // was; nothing becomes 0 behind the clerk's back.
        setInvalid(true);
        return false;
    }
    setValue(v);
    return true;
}

// ---------------------------------------------------------------------------------------------

QAbstractItemView* DropDownCombo::builtView() const {
    // The list lives in its popup frame, a child of the box; view() would build it.
    return findChild<QAbstractItemView*>();
}

bool DropDownCombo::dropDownOpen() const {
    const QAbstractItemView* list = builtView();
    return list && list->isVisible();
}

void DropDownCombo::setDropDownMinimumWidth(int width) {
    setDropDownMinimumWidth([width](QAbstractItemView*) { return width; });
}

void DropDownCombo::setDropDownMinimumWidth(std::function<int(QAbstractItemView*)> width) {
    listWidth_ = std::move(width);
    listWidthDue_ = true;
}

void DropDownCombo::sizeByContentsLength(int characters) {
    sizedByLength_ = true;
    setMinimumContentsLength(characters);
    updateGeometry();
}

QSize DropDownCombo::sizeHint() const {
    if (!sizedByLength_) return QComboBox::sizeHint();
    // QComboBox's own measure for AdjustToMinimumContentsLengthWithIcon.
    const QFontMetrics& fm = fontMetrics();
    const QSize icon = iconSize();
    QSize size(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
               qMax(qMax(qCeil(QFontMetricsF(fm).height()), 14) + 2, icon.height() + 2));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, size, this);
}

QSize DropDownCombo::minimumSizeHint() const {
    return sizedByLength_ ? sizeHint() : QComboBox::minimumSizeHint();
}

void DropDownCombo::setDropDownMinimumWidthNow(
    const std::function<int(QAbstractItemView*)>& width) {
    QAbstractItemView* list = builtView();
    if (!list) {
        setDropDownMinimumWidth(width);
        return;
    }
    listWidth_ = nullptr;
    listWidthDue_ = false;
    list->setMinimumWidth(width(list));
}

void DropDownCombo::showPopup() {
    QAbstractItemView* list = view();
    if (!builtSeen_) {
        builtSeen_ = true;
        dropDownBuilt(list);
    }
    if (listWidthDue_) {
        listWidthDue_ = false;
        list->setMinimumWidth(listWidth_(list));
    }
    QComboBox::showPopup();
}

CodeListCombo::CodeListCombo(QWidget* parent) : DropDownCombo(parent) {
    connect(this, qOverload<int>(&QComboBox::activated), this, &CodeListCombo::userChanged);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &CodeListCombo::fitDropDown);
    connect(model(), &QAbstractItemModel::modelReset, this, &CodeListCombo::fitDropDown);
}

// The widest of the items in the box's font, or the first one wider than `enough`.
int CodeListCombo::widestItem(int enough) const {
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (int i = 0; i < count() && widest <= enough; ++i)
        widest = qMax(widest, fm.horizontalAdvance(itemText(i)));
    return widest;
}

void CodeListCombo::fitDropDown() {
    // The list shows the items in the box's font (QComboBox gives the list the box's font); the
    // widest item is measured for it when the list is opened.
    setDropDownMinimumWidthNow([this](QAbstractItemView* list) {
        return widestItem(INT_MAX) + 2 * list->frameWidth() +
               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 12;
    });
    // A short list (a word or two an item) is read whole in the closed box too; long
    // descriptions are read in the drop-down list. One long item tells a long list.
    const int longText = fontMetrics().averageCharWidth() * 40;
    const int text = widestItem(longText);
    if (text > longText) return;
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, 400, 24);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    setMinimumWidth(qMax(minimumWidth(), text + (opt.rect.width() - field.width()) + 2));
}

EditableCombo::EditableCombo(QWidget* parent) : DropDownCombo(parent) {
    // Editable as setEditable(true) makes a box, but without building its drop-down list now
    // and without the completer QComboBox would build on the list only to be dropped below: the
    // line edit comes with a completer already (one for all boxes, taken off again below),
    // which keeps QComboBox from making one.
    static QPointer<QCompleter> placeholder;
    if (!placeholder) placeholder = new QCompleter(QCoreApplication::instance());
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(placeholder);
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: what is typed stays as typed. An item is taken only when the clerk picks
    // it in the open list (arrow keys and Enter, or a click) or steps to it with the arrow keys.
    setCompleter(nullptr);
    connect(this, qOverload<int>(&QComboBox::activated), this, &EditableCombo::userChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, &EditableCombo::userChanged);
}

void EditableCombo::setUpperCase(bool on) {
    upper_ = on;
    lineEdit()->setValidator(on ? new UpperCaseValidator(lineEdit()) : nullptr);
}

void EditableCombo::setText(const QString& text) {
    const QString shown = upper_ ? text.toUpper() : text;
    if (currentIndex() >= 0 && itemText(currentIndex()) != shown) setCurrentIndex(-1);
    lineEdit()->setText(shown);
}

int EditableCombo::dropDownWidth() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    return widest + 24;
}

namespace {
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

void EditableCombo::keyPressEvent(QKeyEvent* event) {
    pickedWithEnter_ = false;
    if (filterKey(filter_, event, this)) return;
    // Enter in the closed box takes the list's own spelling of an item typed in other letter
    // case (an item that only begins with the text is not taken).
    if (isEnterKey(event->key()) && !dropDownOpen()) {
        const QString typed = currentText();
        if (!typed.isEmpty()) {
            const int index = findText(typed, Qt::MatchFixedString);
            if (index >= 0 && itemText(index) != typed) {
                setCurrentIndex(index);
                emit userChanged();
            }
        }
    }
    QComboBox::keyPressEvent(event);
}

void EditableCombo::keyReleaseEvent(QKeyEvent* event) {
    QComboBox::keyReleaseEvent(event);
    if (event->isAutoRepeat()) return;
    // Enter pressed in the open drop-down picked an entry and closed the list; its release
    // reaches the box afterwards and is no Enter typed into the box.
    if (pickedWithEnter_ && isEnterKey(event->key())) {
        pickedWithEnter_ = false;
        return;
    }
    emit keyReleased(event->key(), dropDownOpen());
}

void EditableCombo::dropDownBuilt(QAbstractItemView* view) {
    view->installEventFilter(this);
}

bool EditableCombo::eventFilter(QObject* watched, QEvent* event) {
    // Keys of the list alone (the box filters its line edit and popup frame as well).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        qobject_cast<QAbstractItemView*>(watched) && watched == builtView()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress)
            pickedWithEnter_ = isEnterKey(key->key());
        else if (!key->isAutoRepeat() && !(pickedWithEnter_ && isEnterKey(key->key())))
            emit keyReleased(key->key(), dropDownOpen());
        else if (isEnterKey(key->key()))
            pickedWithEnter_ = false;
    }
    return QComboBox::eventFilter(watched, event);
}
