#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>
#include <optional>

// The date box of the windows: the day written yyyy-MM-dd and a calendar that drops down to
// pick it from.
//
// What the operator types is taken as typed: a whole date typed over a selection, a part
// typed over a part, digits in their full-width forms. The box holds its day until the typed
// text is a whole date (or the operator leaves the box or presses Enter); only then does the
// day change, so a record linked to the box never sees half a date. A day that does not
// exist (2026-02-30) is refused with a message and the day before it stays.
class DateBox : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateBox(QWidget *parent = nullptr);

    // Whether the box shows typed text that is not taken yet.
    bool Typing() const { return m_typing; }
    // Takes the typed text as the box's day; false, with the message shown and the day
    // kept, when it is no day.
    bool TakeTyped();

    // While the operator types, the text is not the spin box's to read or mend.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void Type(const QString &typed);
    void Erase(bool backwards);
    void ShowTyped(const QString &text, int cursor);
    void Restore();
    bool ShowsNoDay() const;

    bool m_typing = false;
};

namespace datebox
{

// A box showing `day`, or QDateEdit's own first day when none is given; `format` only where a
// window writes its days otherwise.
QDateEdit *create(QDate day = QDate(), const QString &format = QStringLiteral("yyyy-MM-dd"));

// A box that may also hold no day: its lowest day stands for none and shows blank. Read and
// set it through day() and setDay().
QDateEdit *createOptional();
// The box's day, or a null date when an optional box is empty.
QDate day(const QDateEdit *box);
// Shows `day`, or empties an optional box for a null date.
void setDay(QDateEdit *box, QDate day);

// A typed date: year first, its parts apart by any sign ("2024-2-9", "2024/02/09",
// "2024年2月9日") or eight digits together ("20240209"), digits plain or full-width. A null
// date for blank text; nullopt for text that names no day.
std::optional<QDate> parse(const QString &typed);

} // namespace datebox
