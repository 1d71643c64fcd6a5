#pragma once

#include <QLineEdit>

// A millimetre value of the settings window, as a clerk types it from a ruler. Away from the
// focus it shows the value with the precision it holds ("288,575 мм", "1 287,5 мм", "- 2 мм",
// "(нет)" for zero); while edited, the plain number ("288,575"). It takes a decimal comma or a
// decimal point, blanks between the digit groups and a trailing "мм"; anything else is refused
// where the user sees it: the edit is marked, keeps the text as typed, problem() says why, and
// value() stays the last value taken, so that nothing the user did not type is saved.
class MillimetreEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MillimetreEdit(QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double mm);
    // Takes the text typed so far as the value (as leaving the edit does); false, with the
    // edit marked, when the text is no millimetre value.
    bool commitText();
    // False while the edit holds a text it refused.
    bool isValid() const { return problem_.isEmpty(); }
    // Why the text was refused; empty when it was not.
    const QString& problem() const { return problem_; }

    // The display form of a value, and a text read as millimetres (false when it is none, or
    // beyond 10 m either way).
    static QString format(double mm);
    static bool parse(const QString& text, double* mm);

signals:
    // The edit refused its text, or holds a value again.
    void validityChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setProblem(const QString& problem);
    double value_ = 0;
    QString problem_;
};
