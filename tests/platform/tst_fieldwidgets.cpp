/*
 * Qt Test cases for the field widgets: FieldEdit, DateEdit, NumericEdit, CodeListCombo and
 * EditableCombo, along with the shared typing-limit, warning-mark and money and millimetre format
 * helpers. Each case builds its widgets, drives them with simulated keys, clipboard pastes or
 * direct program calls, and compares the resulting text, value and signal counts. Some cases
 * depend on focus leaving a field, because leaving is what commits typed text and switches the
 * field to its display format. Those cases place the widget and a second FieldEdit in a shown,
 * exposed host window and move focus between the two. The sizing cases compare the boxes against a
 * plain QComboBox set up with the same policy and items.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "TestMain.h"
#include "Typing.h"

namespace {
// No-break space, which the money and millimetre formats use between thousands groups; the
// expected strings concatenate it so they hold this character rather than an ordinary space.
const QChar nbsp(0x00A0);
}

class TestFieldWidgets : public QObject {
    Q_OBJECT
private slots:
    void upperCaseEditTurnsTypedAndSetTextIntoCapitals() {
        FieldEdit e;
        e.setUpperCase(true);
        e.show();
        // Typed Cyrillic letters are upper-cased as they arrive, and text given through setText is
        // converted too, hyphen kept.
        typeText(&e, QStringLiteral("иванов"));
        QCOMPARE(e.text(), QStringLiteral("ИВАНОВ"));
        e.setText(QStringLiteral("петров-водкин"));
        QCOMPARE(e.text(), QStringLiteral("ПЕТРОВ-ВОДКИН"));
    }

    // The limit holds for typing and pasting; text set by the program is never cut, takes no
    // more typed characters and can still be shortened.
    void typingLimitHoldsForTypingOnly() {
        FieldEdit e;
        // The limit is 11 characters, so only the first 11 of the 14 typed characters remain:
        // "12345678901".
        setTypingLimit(&e, 11);
        QCOMPARE(typingLimit(&e), 11);
        e.show();
        typeText(&e, QStringLiteral("12345678901234"));
        QCOMPARE(e.text(), QStringLiteral("12345678901"));

        e.clear();
        typeText(&e, QStringLiteral("123"));
        QApplication::clipboard()->setText(QStringLiteral("abcdefghijk"));
        // With 3 characters already present there is room for 8 more, so the paste at the start
        // inserts only "abcdefgh" of the 11 copied characters and leaves the cursor after them at
        // 8.
        pressKey(&e, Qt::Key_Home);
        pressKey(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("abcdefgh123"));
        QCOMPARE(e.cursorPosition(), 8);

        // Text set by the program is 14 characters, over the limit, yet it stays whole; a typed
        // "5" is refused, while Backspace still shortens the text to 13 characters.
        e.setText(QStringLiteral("123-456-789 01"));
        QCOMPARE(e.text(), QStringLiteral("123-456-789 01"));
        typeText(&e, QStringLiteral("5"));
        QCOMPARE(e.text(), QStringLiteral("123-456-789 01"));
        pressKey(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("123-456-789 0"));

        DateEdit d;
        // Text set on a DateEdit is kept exactly as given, time part included, but because it is
        // no short date the entry is flagged invalid.
        d.setText(QStringLiteral("26.04.2011 0:00:00"));
        QCOMPARE(d.text(), QStringLiteral("26.04.2011 0:00:00"));
        QVERIFY(d.invalidEntry());
    }

    void keyFilterDiscardsAndReplaces() {
        FieldEdit e;
        // The filter gets each typed character by reference: making it a null QChar drops it and
        // assigning another character replaces it, so "a@bx" becomes "aby".
        e.setKeyFilter([](QChar& c) {
            if (c == QChar('@')) c = QChar();
            if (c == QChar('x')) c = QChar('y');
        });
        e.show();
        typeText(&e, QStringLiteral("a@bx"));
        QCOMPARE(e.text(), QStringLiteral("aby"));
    }

    void dateEditHasAnEmptyState() {
        DateEdit d;
        // Day number 0 means no date, and that state shows as empty text.
        QCOMPARE(d.date(), 0);
        QCOMPARE(d.text(), QString());
        QSignalSpy changed(&d, &DateEdit::dateChanged);
        // setDate takes a day number rather than a QDate; each change, including clearDate, emits
        // dateChanged once, giving a count of 2 here.
        d.setDate(dayNumberFromDate(QDate(2012, 3, 1)));
        QCOMPARE(d.text(), QStringLiteral("01.03.2012"));
        QCOMPARE(changed.count(), 1);
        d.clearDate();
        QCOMPARE(d.text(), QString());
        QCOMPARE(d.date(), 0);
        QCOMPARE(changed.count(), 2);
        d.setText(QStringLiteral("07/12/2026"));  // slashes stand for the separator
        // The day comes first, so "07/12/2026" is 7 December 2026; parseShortDate alone refuses
        // slashes (see the locale tests), so the separator is substituted inside DateEdit.
        QCOMPARE(d.date(), dayNumberFromDate(QDate(2026, 12, 7)));
        QVERIFY(!d.invalidEntry());
        d.setText(QStringLiteral("31.02.2012"));  // held as typed, no date
        QCOMPARE(d.date(), 0);
        QVERIFY(d.invalidEntry());
        // The message quotes the rejected text exactly as entered.
        QCOMPARE(d.invalidEntryMessage(),
                 QStringLiteral("\"31.02.2012\" не является верной датой"));
        d.setText(QStringLiteral("  "));  // blanks are no date and no wrong entry
        QVERIFY(!d.invalidEntry());
    }

    void dateEditTypingAndCalendar() {
        QWidget host;
        // Both fields are children of host, which deletes them; other is moved down so the two do
        // not overlap.
        auto* d = new DateEdit(&host);
        auto* other = new FieldEdit(&host);
        other->move(0, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        d->setFocus();
        // The short form is read while still typing: day 1, month 3, and the two-digit year 12
        // widens to 2012.
        typeText(d, QStringLiteral("1.3.12"));
        QCOMPARE(d->date(), dayNumberFromDate(QDate(2012, 3, 1)));
        other->setFocus();  // leaving the field shows the full format
        QCOMPARE(d->text(), QStringLiteral("01.03.2012"));
        // The calendar exists once showCalendar has run, and it opens on the field's current date.
        d->showCalendar();
        QVERIFY(d->calendar());
        QCOMPARE(d->calendar()->selectedDate(), QDate(2012, 3, 1));
        // Emitting clicked stands in for a user click; the field takes the clicked date and shows
        // it in full format.
        emit d->calendar()->clicked(QDate(2013, 5, 9));
        QCOMPARE(d->text(), QStringLiteral("09.05.2013"));
    }

    void moneyFormat() {
        // Amounts show whole roubles grouped with no-break spaces and always two kopeck digits.
        QCOMPARE(formatMoney(1234.56),
                 QStringLiteral("1") + nbsp + QStringLiteral("234 руб, 56 коп"));
        QCOMPARE(formatMoney(-1000000),
                 QStringLiteral("-1") + nbsp + "000" + nbsp + QStringLiteral("000 руб, 00 коп"));
        QCOMPARE(formatMoney(0.5), QStringLiteral("0 руб, 50 коп"));
        // Zero formats as empty text rather than "0 руб, 00 коп".
        QCOMPARE(formatMoney(0), QString());
        // 999.999 rounds to 1000.00 and carries into a new thousands group.
        QCOMPARE(formatMoney(999.999),
                 QStringLiteral("1") + nbsp + QStringLiteral("000 руб, 00 коп"));
    }

    void numericEditFormats() {
        // Years style with range 0..99; the edit shows nothing until a value is set.
        NumericEdit years(NumericEdit::Style::Years, 0, 99);
        QCOMPARE(years.text(), QString());
        years.setValue(5);
        QCOMPARE(years.text(), QStringLiteral("5 лет"));
        years.setValue(0);
        // Unlike money, zero in years style is shown as "0 лет".
        QCOMPARE(years.text(), QStringLiteral("0 лет"));
        years.clearValue();
        QCOMPARE(years.text(), QString());
        QCOMPARE(years.value(), 0.0);
        // Values outside the range are clamped: 150 becomes the maximum 99. Fractions are cut
        // rather than rounded, so 7.8 gives 7.
        years.setValue(150);
        QCOMPARE(years.value(), 99.0);
        years.setValue(7.8);
        QCOMPARE(years.value(), 7.0);

        NumericEdit months(NumericEdit::Style::Months, 0, 11);
        // Months style clamps too: 12 becomes 11 and -3 becomes the minimum 0.
        months.setValue(12);
        QCOMPARE(months.text(), QStringLiteral("11 мес"));
        months.setValue(-3);
        QCOMPARE(months.value(), 0.0);

        NumericEdit money(NumericEdit::Style::Money, -1e12, 1e12);
        money.setValue(1234.56);
        // Money style shows formatMoney's text, so zero is empty here as well.
        QCOMPARE(money.text(), QStringLiteral("1") + nbsp + QStringLiteral("234 руб, 56 коп"));
        money.setValue(0);
        QCOMPARE(money.text(), QString());
    }

    void millimetreFormat() {
        // ",0.##' мм';,'- '0.##' мм';'(нет)'"
        QCOMPARE(formatMillimetres(4), QStringLiteral("4 мм"));
        // Up to two decimals with a comma separator and trailing zeros dropped: 4 gives "4 мм" and
        // 202.456 rounds to "202,46 мм".
        QCOMPARE(formatMillimetres(3.9), QStringLiteral("3,9 мм"));
        QCOMPARE(formatMillimetres(202.456), QStringLiteral("202,46 мм"));
        QCOMPARE(formatMillimetres(4.05), QStringLiteral("4,05 мм"));
        QCOMPARE(formatMillimetres(1234.5),
                 QStringLiteral("1") + nbsp + QStringLiteral("234,5 мм"));
        // Negative values take the second section, a minus followed by a space.
        QCOMPARE(formatMillimetres(-2), QStringLiteral("- 2 мм"));
        QCOMPARE(formatMillimetres(-0.25), QStringLiteral("- 0,25 мм"));
        // Only an exact zero gives "(нет)"; 0.001 rounds to "0 мм" through the first section.
        QCOMPARE(formatMillimetres(0), QStringLiteral("(нет)"));
        QCOMPARE(formatMillimetres(0.001), QStringLiteral("0 мм"));
    }

    void millimetreEditKeepsTheFractionAndShowsNoneForZero() {
        QWidget host;
        auto* mm = new NumericEdit(NumericEdit::Style::Millimetres, -10000, 10000, &host);
        auto* other = new FieldEdit(&host);
        other->move(0, 40);
        // Even before it is shown, an edit with no value displays the none text.
        QCOMPARE(mm->text(), QStringLiteral("(нет)"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Focus is kept on the other field so that setValue and clearValue show the display
        // format.
        other->setFocus();
        mm->setValue(3.9);
        QCOMPARE(mm->value(), 3.9);
        QCOMPARE(mm->text(), QStringLiteral("3,9 мм"));
        mm->clearValue();
        QCOMPARE(mm->text(), QStringLiteral("(нет)"));
        mm->setFocus();
        // Taking focus swaps the none text for an empty field to type into.
        QCOMPARE(mm->text(), QString());
        typeText(mm, QStringLiteral("289,5"));
        other->setFocus();
        // The typed comma number becomes the value when focus leaves, and the unit is then added
        // back.
        QCOMPARE(mm->value(), 289.5);
        QCOMPARE(mm->text(), QStringLiteral("289,5 мм"));

        // Text typed and not yet left is taken over on request (a button pressed with Enter).
        mm->setFocus();
        // While focused, the field shows the plain number without its unit.
        QCOMPARE(mm->text(), QStringLiteral("289,5"));
        mm->selectAll();
        typeText(mm, QStringLiteral("297"));
        // Typed text does not change the value until focus leaves or commitText is called.
        QCOMPARE(mm->value(), 289.5);
        mm->commitText();
        QCOMPARE(mm->value(), 297.0);
        mm->selectAll();
        typeText(mm, QStringLiteral("мм"));
        mm->commitText();
        QCOMPARE(mm->value(), 297.0);
    }

    void numericEditEditsThePlainNumber() {
        QWidget host;
        auto* money = new NumericEdit(NumericEdit::Style::Money, -1e12, 1e12, &host);
        auto* other = new FieldEdit(&host);
        other->move(0, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        money->setValue(1234.5);
        money->setFocus();
        // Once focused, money shows as a plain number with a comma decimal and no groups or unit.
        QCOMPARE(money->text(), QStringLiteral("1234,5"));
        // The spy is created after setValue, so it counts only the change made by typing.
        QSignalSpy changed(money, &NumericEdit::valueChanged);
        money->selectAll();
        typeText(money, QStringLiteral("99,95"));
        other->setFocus();
        QCOMPARE(money->value(), 99.95);
        QCOMPARE(money->text(), QStringLiteral("99 руб, 95 коп"));
        // Leaving the field commits 99.95 and emits valueChanged exactly once.
        QCOMPARE(changed.count(), 1);
        money->setFocus();
        money->selectAll();
        typeText(money, QStringLiteral("abc"));  // letters are refused as typed
        QCOMPARE(money->text(), QStringLiteral("99,95"));
        typeText(money, QStringLiteral("1234.5"));  // a point is a decimal separator too
        other->setFocus();
        QCOMPARE(money->value(), 1234.5);
        // Pasted text is not filtered: what is no number stays, marked, and is not read as 0.
        money->setFocus();
        money->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("12abc"));
        pressKey(money, Qt::Key_V, Qt::ControlModifier);
        other->setFocus();
        QCOMPARE(money->text(), QStringLiteral("12abc"));
        // A paste that is no number keeps its text, gets the invalid-entry mark, and leaves the
        // value at the last good 1234.5.
        QVERIFY(money->invalidEntry() && hasInvalidEntryMark(money));
        QCOMPARE(money->value(), 1234.5);
        money->setFocus();
        QCOMPARE(money->text(), QStringLiteral("12abc"));  // kept for correcting
        money->setFocus();
        money->selectAll();
        // Clearing the whole text and leaving sets the value to 0, which money shows as empty
        // text.
        pressKey(money, Qt::Key_Delete);
        other->setFocus();
        QCOMPARE(money->value(), 0.0);
        QCOMPARE(money->text(), QString());
    }

    void codeListShowsNoItemAsEmpty() {
        CodeListCombo c;
        // The first item is empty text and stands for no choice.
        c.addItems({QString(), "Мужской", "Женский"});
        QSignalSpy user(&c, &CodeListCombo::userChanged);
        // setCurrentIndex is a program change, so it never emits userChanged, not even at index
        // -1.
        c.setCurrentIndex(2);
        QCOMPARE(c.text(), QStringLiteral("Женский"));
        c.setCurrentIndex(-1);
        QCOMPARE(c.text(), QString());
        QCOMPARE(user.count(), 0);  // changes by program start no rule
        // Emitting activated stands in for a user choice and emits userChanged once.
        emit c.activated(1);
        QCOMPARE(user.count(), 1);
    }

    void editableListUpperCaseAndUserChanges() {
        EditableCombo c;
        c.setUpperCase(true);
        c.addItems({"ИВАНОВ И.И.", "ПЕТРОВ П.П."});
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QSignalSpy user(&c, &EditableCombo::userChanged);
        // Text set by the program is upper-cased and matches no item, so the index stays -1 and
        // userChanged does not fire.
        c.setText(QStringLiteral("сидоров"));
        QCOMPARE(c.text(), QStringLiteral("СИДОРОВ"));
        QCOMPARE(c.currentIndex(), -1);
        QCOMPARE(user.count(), 0);
        c.lineEdit()->clear();
        c.setFocus();
        // Keys typed into the line edit count as user changes; the count may grow with each key,
        // so only a nonzero count is checked.
        typeText(c.lineEdit(), QStringLiteral("кузнецов"));
        QCOMPARE(c.text(), QStringLiteral("КУЗНЕЦОВ"));
        QVERIFY(user.count() > 0);
        const QFontMetrics fm(c.font());
        // The drop-down width is the first item's text advance in the box font plus 24 pixels.
        QCOMPARE(c.dropDownWidth(), fm.horizontalAdvance("ИВАНОВ И.И.") + 24);
    }

    // Sized by the contents length as QComboBox sizes a box of that policy, whatever the
    // items; the drop-down list is built only as it opens, at the width of its items.
    void boxesSizedByTheirContentsLength_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QStringList>("items");
        // One long item among short ones, so the expected hint shows whether the items affect it.
        const QStringList items{"", "ИНОЙ ДЛИННЫЙ ПУНКТ СПИСКА ДЛЯ ПРОВЕРКИ", "1"};
        QTest::newRow("code list") << false << 6 << items;
        QTest::newRow("editable list") << true << 4 << items;
        QTest::newRow("empty") << true << 4 << QStringList();
    }
    void boxesSizedByTheirContentsLength() {
        QFETCH(bool, editable);
        QFETCH(int, characters);
        QFETCH(QStringList, items);
        QWidget window;
        // A fixed font gives the box and the reference QComboBox the same metrics.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(8);
        window.setFont(font);
        // Both kinds share the DropDownCombo base, which provides sizeByContentsLength and
        // setDropDownMinimumWidth.
        DropDownCombo* box = editable ? static_cast<DropDownCombo*>(new EditableCombo(&window))
                                      : new CodeListCombo(&window);
        box->sizeByContentsLength(characters);
        box->addItems(items);
        // Reference box with the same editable flag, size policy, minimum contents length and
        // items.
        QComboBox qt(&window);
        qt.setEditable(editable);
        qt.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        qt.setMinimumContentsLength(characters);
        qt.addItems(items);
        QCOMPARE(box->sizeHint(), qt.sizeHint());
        QCOMPARE(box->minimumSizeHint(), qt.minimumSizeHint());
        // No item view exists before the drop-down first opens.
        QVERIFY(!box->findChild<QAbstractItemView*>());
        if (items.isEmpty()) return;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A minimum width set before opening is applied to the view when showPopup builds it.
        box->setDropDownMinimumWidth(777);
        box->showPopup();
        QCOMPARE(box->view()->minimumWidth(), 777);
        box->hidePopup();
    }

    // A code list's drop-down is as wide as its widest item; a short list widens the closed box
    // to its widest item too, a list of long descriptions does not.
    void codeListFitsItsWidestItem() {
        QWidget window;
        auto* box = new CodeListCombo(&window);
        const QFontMetrics fm(box->font());
        // 60 copies of one letter; longest doubles that to 120.
        const QString longItem(60, QChar(0x0436));  // "жжж..."
        const QString longest = longItem + longItem;
        box->addItems({QStringLiteral("01"), longItem, longest, QStringLiteral("03")});
        // Long items do not raise the closed box's minimum width.
        QCOMPARE(box->minimumWidth(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView* list = box->view();
        // View width = advance of the longest item + both frame widths + the style's scroll bar
        // extent + 12.
        QCOMPARE(list->minimumWidth(),
                 fm.horizontalAdvance(longest) + 2 * list->frameWidth() +
                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) + 12);
        box->hidePopup();
        auto* shortBox = new CodeListCombo(&window);
        shortBox->addItems({QStringLiteral("ДА"), QStringLiteral("НЕТ, НЕ БЫЛО")});
        // With short items, the closed box is widened past its widest item's text.
        QVERIFY(shortBox->minimumWidth() > fm.horizontalAdvance(QStringLiteral("НЕТ, НЕ БЫЛО")));
    }

    void editableListReportsReleasedKeys() {
        EditableCombo c;
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // keyReleased sends the key code and a flag that is false before the drop-down opens and
        // true while it is showing.
        QSignalSpy keys(&c, &EditableCombo::keyReleased);
        focusAsClicked(&c);
        pressKey(&c, Qt::Key_Return);
        QCOMPARE(keys.count(), 1);
        QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(keys.at(0).at(1).toBool(), false);
        c.addItems({"А", "Б"});
        pressKey(&c, Qt::Key_Down, Qt::AltModifier);  // the drop-down opens
        QVERIFY(c.view()->isVisible());
        pressKey(&c, Qt::Key_Delete);
        QCOMPARE(keys.last().at(0).toInt(), int(Qt::Key_Delete));
        QCOMPARE(keys.last().at(1).toBool(), true);
        // Escape closes the drop-down before the box is destroyed.
        pressKey(&c, Qt::Key_Escape);
    }

    void warningMarks() {
        FieldEdit e;
        CodeListCombo c;
        QVERIFY(!hasWarningMark(&e));
        setWarningMark(&e, true);
        setWarningMark(&c, true);
        QVERIFY(hasWarningMark(&e));
        // The mark is set through the widget's style sheet, which for the edit contains both of
        // these colour values.
        QVERIFY(e.styleSheet().contains("rgb(240, 202, 166)"));
        QVERIFY(e.styleSheet().contains("rgb(255, 0, 0)"));
        // The combo's sheet starts with a QComboBox selector, so the rule targets the box itself.
        QVERIFY(c.styleSheet().startsWith("QComboBox"));
        setWarningMark(&e, false);
        QVERIFY(!hasWarningMark(&e));
        // Removing the mark leaves the style sheet completely empty.
        QCOMPARE(e.styleSheet(), QString());
    }
};

QUENDRAL_TEST_MAIN(TestFieldWidgets)
#include "tst_fieldwidgets.moc"
