#include "datebox.h"

#include "messages.h"
#include "plainwidth.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace
{

// The day an optional box holds when it holds none: the zero day of the stored dates.
const QDate None(1899, 12, 30);

// Keys that write a date: digits and the signs between its parts, plain or full-width.
bool IsDateText(const QString &text)
{
    const QString plain = fieldvalue::plainWidth(text);
    if (plain.isEmpty() || plain.size() != text.size())
        return false;
    for (QChar c : plain)
        if (!c.isDigit() && c != u'-' && c != u'/' && c != u'.')
            return false;
    return true;
}

// A whole date as the operator writes it, which the box takes without waiting for Enter.
bool IsWholeDate(const QString &text)
{
    static const QRegularExpression whole(
        QStringLiteral("^[0-9]{4}[^0-9][0-9]{2}[^0-9][0-9]{2}[^0-9]?$|^[0-9]{8}$"));
    return whole.match(text).hasMatch();
}

// What the operator types is taken as typed: a whole date typed over a selection, a part
// typed over a part, digits in their full-width forms. The box holds its day until the typed
// text is a whole date (or the operator leaves the box or presses Enter); only then does the
// day change, so a record linked to the box never sees half a date. A day that does not
// exist (2026-02-30) is refused with a message and the day before it stays.
class DateBox : public QDateEdit
{
public:
    explicit DateBox(QWidget *parent = nullptr);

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
    // Takes the typed text as the box's day; false, with the message shown and the day
    // kept, when it is no day.
    bool TakeTyped();
    void Type(const QString &typed);
    void Erase(bool backwards);
    void ShowTyped(const QString &text, int cursor);
    void Restore();
    bool ShowsNoDay() const;

    bool m_typing = false;
};

// A typed date: year first, its parts apart by any sign ("2024-2-9", "2024/02/09",
// "2024年2月9日") or eight digits together ("20240209"), digits plain or full-width. A null
// date for blank text; nullopt for text that names no day.
std::optional<QDate> parse(const QString &typed)
{
    const QString plain = fieldvalue::plainWidth(typed);
    if (plain.isEmpty())
        return QDate();
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^([0-9]{4})[^0-9]+([0-9]{1,2})[^0-9]+([0-9]{1,2})"
                                          "[^0-9]*$")),
        QRegularExpression(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"))};
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch m = pattern.match(plain);
        if (!m.hasMatch())
            continue;
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (day.isValid())
            return day;
        break;
    }
    return std::nullopt;
}

} // namespace

DateBox::DateBox(QWidget *parent) : QDateEdit(parent) {}

bool DateBox::ShowsNoDay() const
{
    return !m_typing && !specialValueText().isEmpty() && date() == minimumDate();
}

void DateBox::ShowTyped(const QString &text, int cursor)
{
    // The spin box's own reading of the text stays out of it until the date is whole.
    m_typing = true;
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

void DateBox::Restore()
{
    m_typing = false;
    // Showing the day anew rewrites the text even when the day is the same.
    const QDate kept = date();
    const QSignalBlocker quiet(this);
    setDate(kept == minimumDate() ? maximumDate() : minimumDate());
    setDate(kept);
}

void DateBox::Type(const QString &typed)
{
    QLineEdit *edit = lineEdit();
    const bool blank = ShowsNoDay();
    QString text = blank ? QString() : edit->text();
    int cursor = blank ? 0 : edit->cursorPosition();
    const QString plain = fieldvalue::plainWidth(typed);
    if (edit->hasSelectedText() && !blank) {
        cursor = edit->selectionStart();
        text.remove(cursor, edit->selectedText().size());
    }
    // Over a whole date shown, a digit takes the place of the one under the cursor, past a
    // sign between two parts; over a shorter text it goes in.
    const bool over = !edit->hasSelectedText() &&
                      text.size() >= QDate(2000, 1, 1).toString(displayFormat()).size();
    for (QChar c : plain) {
        if (over && cursor < text.size()) {
            if (!text.at(cursor).isDigit() && c.isDigit() && cursor + 1 < text.size())
                ++cursor;
            text[cursor] = c;
        } else {
            text.insert(cursor, c);
        }
        ++cursor;
    }
    ShowTyped(text, cursor);
    // A whole date written up to its end is taken at once; one changed in its middle waits
    // for Enter or the leaving of the box, so no passing date reaches the record.
    if (cursor == text.size() && IsWholeDate(text))
        TakeTyped();
}

void DateBox::Erase(bool backwards)
{
    QLineEdit *edit = lineEdit();
    const bool blank = ShowsNoDay();
    QString text = blank ? QString() : edit->text();
    int cursor = blank ? 0 : edit->cursorPosition();
    if (edit->hasSelectedText() && !blank) {
        cursor = edit->selectionStart();
        text.remove(cursor, edit->selectedText().size());
    } else if (backwards && cursor > 0) {
        text.remove(--cursor, 1);
    } else if (!backwards && cursor < text.size()) {
        text.remove(cursor, 1);
    }
    ShowTyped(text, cursor);
}

bool DateBox::TakeTyped()
{
    if (!m_typing)
        return true;
    const QString typed = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    const std::optional<QDate> day = parse(typed);
    const bool mayBeEmpty = !specialValueText().isEmpty();
    if (day && day->isNull() && !mayBeEmpty) {
        // Nothing typed in a box that always holds a day: the day stays, as after Esc.
        Restore();
        return true;
    }
    if (!day || (day->isValid() && (*day < minimumDate() || *day > maximumDate()))) {
        Restore();
        Messages::warning(this, QStringLiteral("'%1'不是有效的日期").arg(typed.trimmed()));
        return false;
    }
    m_typing = false;
    setDate(day->isValid() ? *day : minimumDate());
    if (day->isValid())
        lineEdit()->setCursorPosition(qMin(cursor, lineEdit()->text().size()));
    return true;
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool writable = !isReadOnly() && plain;
    if (writable && IsDateText(event->text())) {
        Type(event->text());
        event->accept();
        return;
    }
    const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (writable && erase) {
        Erase(event->key() == Qt::Key_Backspace);
        event->accept();
        return;
    }
    if (m_typing) {
        // Moving and selecting in the typed text are the text's own.
        static const Qt::Key caretKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
        if (event->matches(QKeySequence::SelectAll) ||
            std::find(std::begin(caretKeys), std::end(caretKeys), event->key()) !=
                std::end(caretKeys)) {
            const QSignalBlocker quiet(lineEdit());
            QCoreApplication::sendEvent(lineEdit(), event);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            Restore();
            event->accept();
            return;
        }
        // Any other key (Enter, the arrows that step the day, the calendar's key) acts on
        // the typed day, and not at all when it is refused.
        if (!TakeTyped()) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State DateBox::validate(QString &input, int &pos) const
{
    return m_typing ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString &input) const
{
    if (!m_typing)
        QDateEdit::fixup(input);
}

// The spin box hands what an input method writes straight to its edit: a date written so
// is typed like one written with keys.
bool DateBox::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod && !isReadOnly()) {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (input->preeditString().isEmpty() && IsDateText(input->commitString())) {
            Type(input->commitString());
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    TakeTyped();
    QDateEdit::focusOutEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    if (!TakeTyped()) {
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void DateBox::wheelEvent(QWheelEvent *event)
{
    if (!TakeTyped()) {
        event->accept();
        return;
    }
    QDateEdit::wheelEvent(event);
}

namespace datebox
{

QDateEdit *create(QDate day, const QString &format)
{
    auto *box = new DateBox;
    box->setCalendarPopup(true);
    box->setDisplayFormat(format);
    if (day.isValid())
        box->setDate(day);
    return box;
}

QDateEdit *createOptional()
{
    QDateEdit *box = create();
    box->setMinimumDate(None);
    box->setSpecialValueText(QStringLiteral(" "));
    setDay(box, QDate());
    return box;
}

QDate day(const QDateEdit *box)
{
    return box->date() == None ? QDate() : box->date();
}

void setDay(QDateEdit *box, QDate day)
{
    box->setDate(day.isValid() ? day : None);
}

} // namespace datebox
