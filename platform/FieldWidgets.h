#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <functional>

class QAbstractItemView;
class QCalendarWidget;
class QKeyEvent;
class QFrame;

// The controls a certificate is typed into, one class per kind of field. Each can show the
// warning mark of the logical check: a red frame on a background of RGB 240/202/166.

// Decides over one typed character: may replace it, or set it to QChar() to discard it.
using KeyFilter = std::function<void(QChar& key)>;

// True for a key press that types a character, as the window system delivers it: one character
// of text, Backspace ("\b") and Return ("\r") included, but not the Delete key ("\x7f") and not
// a shortcut (Ctrl or Meta held with a control character, such as Ctrl+C "\x03" or Ctrl+V
// "\x16"). Typing filters act on these only, so Delete and the standard shortcuts always work.
bool isTypedCharacter(const QKeyEvent* event);

// Marks or unmarks a control (edit, date edit, numeric edit or combo box).
void setWarningMark(QWidget* control, bool on);
bool hasWarningMark(const QWidget* control);
// Marks or unmarks an entry that is no value of its field (a date edit or numeric edit whose
// text is no date or number): the same red frame as the warning mark, and the message as the
// control's tool tip. Kept apart from the warning mark, so clearing the warnings keeps it.
void setInvalidEntryMark(QWidget* control, bool on, const QString& message = QString());
bool hasInvalidEntryMark(const QWidget* control);

// A typing limit: what the user types, pastes or drops into the edit is kept to at most `limit`
// characters (0: no limit), while text set by the program (a loaded file, a register row, a
// picked list item) is never cut, however long. An edit holding a longer text takes no further
// characters but can be shortened. Used instead of QLineEdit::setMaxLength, which also cuts
// text set by the program.
void setTypingLimit(QLineEdit* edit, int limit);
int typingLimit(const QLineEdit* edit);

// Line edit for text and digits fields: optional upper case (typed letters become capitals and
// text set by the program is shown in capitals too), a maximum length and a typing filter.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);
    void setUpperCase(bool on);
    bool upperCase() const { return upper_; }
    void setKeyFilter(KeyFilter filter) { filter_ = std::move(filter); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool upper_ = false;
    bool fixing_ = false;
    KeyFilter filter_;
};

// Date edit with an empty state: no date is day 0 and shows as empty text. Typed characters
// other than digits and the separators ".", "/", "-" are refused; the text is read in the short
// date format with any of these separators (parseTypedDate). date() is its day number, or 0
// when the text is empty or no possible date. Leaving the edit shows a date in the full short
// format; a text that is no date stays as typed and is marked (invalidEntry()), until it is
// corrected or replaced. A button opens a calendar. dateChanged() follows every change of the
// text, also by program.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    int date() const;
    void setDate(int day);
    void clearDate() { setDate(0); }
    // The text is neither empty nor a possible date (such as "31.02.2012").
    bool invalidEntry() const;
    // The message of an invalid entry, naming the text: "..." не является верной датой.
    QString invalidEntryMessage() const;
    // Marks the edit when its text is an invalid entry (as leaving it does).
    void markInvalidEntry();
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void dateChanged();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

// Numeric edit with a display format. While it has the focus it shows the plain number for
// editing; otherwise the formatted value. Zero shows as empty text after clear(); Years and
// Months show "0 лет" / "0 мес" for an entered zero, Money always shows zero as empty text.
// Millimetres keep their fraction and show as "1 234,5 мм", "- 2 мм", zero always as "(нет)".
// Typing takes digits, a minus sign where the minimum is negative and, except for Years and
// Months, "," or "." as the decimal separator; other typed characters are refused. A text that
// is no number within the range (pasted, say) is never read as 0: it stays as typed, is marked
// (invalidEntry()) and the value keeps what it was, until the text is corrected or replaced.
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Style { Plain, Years, Months, Money, Millimetres };
    explicit NumericEdit(Style style, double minimum, double maximum, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    // Value 0 with empty text.
    void clearValue();
    Style style() const { return style_; }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    // The display text of a value in this edit's format.
    QString formatValue(double value) const;
    // Takes over the text typed so far as the value (as leaving the edit does); a text that is
    // no number within the range leaves the previous value and marks the entry invalid. Returns
    // false for such a text.
    bool commitText();
    // The text is no number of this edit (no number, out of range, a fraction in whole years).
    bool invalidEntry() const { return invalid_; }
    // The user has typed or pasted since the text was last taken over as the value.
    bool uncommitted() const { return edited_; }
    // The message of an invalid entry, naming the text: "..." не является верным числом.
    QString invalidEntryMessage() const;

signals:
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFormatted();
    void setInvalid(bool on);
    bool wholeNumbers() const { return style_ == Style::Years || style_ == Style::Months; }
    Style style_;
    double min_;
    double max_;
    double value_ = 0;
    bool blank_ = true;
    bool invalid_ = false;
    bool edited_ = false;
};

// Formats a money amount as "1 234 руб, 56 коп" (grouping and decimal separator of the
// system); zero gives the empty text.
QString formatMoney(double value);
// Formats millimetres as ",0.##' мм';,'- '0.##' мм';'(нет)'": "1 234,5 мм", "- 2 мм",
// "(нет)" for zero (grouping and decimal separator of the system).
QString formatMillimetres(double value);

// A combo box whose drop-down list is settled when it first opens, not with the box: a window of
// many boxes starts without measuring every list.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // The least width of the drop-down list in pixels, set on the list as it next opens.
    void setDropDownMinimumWidth(int width);
    // The same, computed as the list next opens (from the list: its frame, say).
    void setDropDownMinimumWidth(std::function<int(QAbstractItemView*)> width);
    // True while the drop-down list is open (builds no list).
    bool dropDownOpen() const;
    // Sized as QComboBox sizes a box of the policy AdjustToMinimumContentsLengthWithIcon with
    // this minimum contents length (room for that many "X" and an icon, whatever the items),
    // without setting the policy: setting it makes QComboBox build the drop-down list at once.
    void sizeByContentsLength(int characters);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void showPopup() override;

protected:
    // The list once built, or nullptr.
    QAbstractItemView* builtView() const;
    // Whatever the list needs of the box, once, before it first opens.
    virtual void dropDownBuilt(QAbstractItemView*) {}
    // The least width set on the list at once when it is built already, otherwise as it opens;
    // either way in place of a width still waiting.
    void setDropDownMinimumWidthNow(const std::function<int(QAbstractItemView*)>& width);

private:
    std::function<int(QAbstractItemView*)> listWidth_;
    bool listWidthDue_ = false;
    bool sizedByLength_ = false;
    bool builtSeen_ = false;
};

// Drop-down list without free typing (a code list). No selected item shows as empty text.
// userChanged() is emitted only when the user picks an item.
class CodeListCombo : public DropDownCombo {
    Q_OBJECT
public:
    explicit CodeListCombo(QWidget* parent = nullptr);
    QString text() const { return currentIndex() < 0 ? QString() : currentText(); }

private:
    // The drop-down list is as wide as its longest item, however narrow the closed box.
    void fitDropDown();
    int widestItem(int enough) const;

signals:
    void userChanged();
};

// Drop-down with free text (an editable list): optional upper case and typing filter. What is
// typed stays as typed: there is no completion, and an item is taken only when the user picks
// it (in the open list, or with the arrow keys in the closed box). Enter in the closed box takes
// the item equal to the text in other letter case, as the list spells it.
// userChanged() is emitted only for the user's own changes (typing or picking an item); setting
// the text or the item by program emits nothing.
class EditableCombo : public DropDownCombo {
    Q_OBJECT
public:
    explicit EditableCombo(QWidget* parent = nullptr);
    void setUpperCase(bool on);
    bool upperCase() const { return upper_; }
    void setKeyFilter(KeyFilter filter) { filter_ = std::move(filter); }
    QString text() const { return currentText(); }
    // Sets the text without selecting an item.
    void setText(const QString& text);
    // Width of the widest item in the box's font plus 24 pixels.
    int dropDownWidth() const;

signals:
    void userChanged();
    // A key released while the box has the focus (the drop-down list open or not).
    void keyReleased(int key, bool dropDownOpen);

protected:
    // The box itself is the focus widget (its line edit has the box as focus proxy): keys
    // arrive here and the box passes them on to its line edit.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Keys in the open drop-down list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dropDownBuilt(QAbstractItemView* view) override;

private:
    bool upper_ = false;
    KeyFilter filter_;
    bool pickedWithEnter_ = false;  // Enter went down in the open drop-down
};
