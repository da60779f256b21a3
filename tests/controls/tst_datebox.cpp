/*
 * Tests the datebox helpers that make and read QDateEdit boxes: create with a day and an optional
 * format, createOptional for a box that may hold no day, and setDay and day to write and read it.
 * A box with no day shows a single space and reads as an invalid QDate. The typing tests place the
 * input by Ctrl+A, a selection or a cursor position, then send key events or one input method
 * commit. A Messages interceptor collects the refusals, and a QSignalSpy on dateChanged checks
 * which days were signalled.
 */
#include "datebox.h"
#include "messages.h"
#include "testregistry.h"

#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestDateBox : public QObject
{
    Q_OBJECT

private slots:
    void dayShownAsWritten_data();
    void dayShownAsWritten();
    void optionalBoxKeepsItsDay_data();
    void optionalBoxKeepsItsDay();
    void newOptionalBoxHoldsNoDay();
    void typedDatesAreTakenAsTyped_data();
    void typedDatesAreTakenAsTyped();
    void halfADateIsNotTakenUntilTheBoxIsLeft();
};

void TestDateBox::dayShownAsWritten_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // An empty format makes the test call the one-argument create, so this row checks the default
    // format.
    QTest::newRow("the windows' way") << QString() << QStringLiteral("2024-06-01");
    QTest::newRow("a window's own")
        << QStringLiteral("yyyy年MM月dd日") << QStringLiteral("2024年06月01日");
}

void TestDateBox::dayShownAsWritten()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    const QDate day(2024, 6, 1);
    const std::unique_ptr<QDateEdit> box(format.isEmpty() ? datebox::create(day)
                                                          : datebox::create(day, format));
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->date(), day);
    // Both forms of create open a calendar popup.
    QVERIFY(box->calendarPopup());
}

void TestDateBox::optionalBoxKeepsItsDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("read");
    // No day reads back as an invalid QDate and shows a single space.
    QTest::newRow("no day") << QDate() << QStringLiteral(" ") << QDate();
    QTest::newRow("a day") << QDate(2024, 6, 1) << QStringLiteral("2024-06-01")
                           << QDate(2024, 6, 1);
    QTest::newRow("the first day after none")
        << QDate(1899, 12, 31) << QStringLiteral("1899-12-31") << QDate(1899, 12, 31);
    // The zero day the database holds for an empty date is no day either.
    QTest::newRow("the stored zero day") << QDate(1899, 12, 30) << QStringLiteral(" ") << QDate();
}

void TestDateBox::optionalBoxKeepsItsDay()
{
    QFETCH(QDate, day);
    QFETCH(QString, shown);
    QFETCH(QDate, read);
    const std::unique_ptr<QDateEdit> box(datebox::createOptional());
    // A day is set first, so each row also checks that setDay replaces a day already held, and
    // that QDate() clears it.
    datebox::setDay(box.get(), QDate(2020, 1, 1));
    datebox::setDay(box.get(), day);
    QCOMPARE(box->text(), shown);
    QCOMPARE(datebox::day(box.get()), read);
    QVERIFY(box->calendarPopup());
}

// A box made without a day shows none until one is given, not QDateEdit's own first day.
void TestDateBox::newOptionalBoxHoldsNoDay()
{
    const std::unique_ptr<QDateEdit> box(datebox::createOptional());
    QCOMPARE(box->text(), QStringLiteral(" "));
    QCOMPARE(datebox::day(box.get()), QDate());
}

namespace
{

// How the operator's typing reaches the box.
enum class Way { Keys, InputMethod };

// Where the typing starts: over everything (Ctrl+A), over a part of the shown date
// (characters from `start`, `length` long), or at the cursor after a click.
struct Place {
    // Any start of zero or more places the typing; with length 0 it is only a cursor position.
    int start = -1; // -1: Ctrl+A
    int length = 0;
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Place)

void TestDateBox::typedDatesAreTakenAsTyped_data()
{
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("format");
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("message");

    const QString plain = QStringLiteral("yyyy-MM-dd");
    const QDate kept(2026, 1, 15);
    // The default Place has start -1, so all means Ctrl+A over the whole text.
    const Place all;
    // Rows made here use a non-optional yyyy-MM-dd box fed with key events. kept is the day that
    // box starts with, so a row expecting kept expects the typing to be refused.
    const auto row = [&](const char *name, const char *typed, QDate day, const char *message = "",
                         Place place = {}, bool enter = false) {
        QTest::newRow(name) << false << plain << place << QString::fromUtf8(typed) << Way::Keys
                            << enter << day << QString::fromUtf8(message);
    };
    row("a whole date over all", "2026-02-28", QDate(2026, 2, 28));
    row("an earlier year over all", "2024-12-31", QDate(2024, 12, 31));
    row("a leap day", "2024-02-29", QDate(2024, 2, 29));
    row("eight digits together", "20240229", QDate(2024, 2, 29));
    // The refusal quotes the text exactly as typed.
    row("an impossible day", "2026-02-30", kept, "'2026-02-30'不是有效的日期");
    row("the 29th outside a leap year", "2025-02-29", kept, "'2025-02-29'不是有效的日期");
    row("a short date and Enter", "2024-3-5", QDate(2024, 3, 5), "", all, true);
    row("half a date and Enter", "2024-0", kept, "'2024-0'不是有效的日期", all, true);
    // In yyyy-MM-dd the day is characters 8 and 9. Selecting them in 2026-01-15 and typing 28
    // gives 2026-01-28.
    row("the day over the day", "28", QDate(2026, 1, 28), "", Place{8, 2});
    // Characters 5 and 6 are the month. 03 over 01 gives 2026-03-15, with the day unchanged.
    row("the month over the month, and Enter", "03", QDate(2026, 3, 15), "", Place{5, 2}, true);
    // The refusal names the whole date the replacement would have made, 2026-01-32, not just the
    // typed digits.
    row("an impossible day over the day", "32", kept, "'2026-01-32'不是有效的日期", Place{8, 2});
    // The cursor stands before the day with nothing selected, and the typed digits still replace
    // the day rather than being inserted.
    row("digits over the day at the cursor", "28", QDate(2026, 1, 28), "", Place{8, 0});
    row("full-width digits", "２０２４－０２－２９", QDate(2024, 2, 29));
    // The same full-width text is committed at once, as an input method hands it over, instead of
    // key by key.
    QTest::newRow("full-width digits through the input method")
        << false << plain << all << QStringLiteral("２０２４－０２－２９") << Way::InputMethod
        << false << QDate(2024, 2, 29) << QString();
    QTest::newRow("a window's own format")
        << false << QStringLiteral("yyyy年MM月dd日") << all << QStringLiteral("2024-12-31")
        << Way::Keys << false << QDate(2024, 12, 31) << QString();
    // An optional box holding no day, typed into at position 0.
    QTest::newRow("a day into an empty box")
        << true << plain << Place{0, 0} << QStringLiteral("2024-02-29") << Way::Keys << false
        << QDate(2024, 2, 29) << QString();
}

void TestDateBox::typedDatesAreTakenAsTyped()
{
    QFETCH(bool, optional);
    QFETCH(QString, format);
    QFETCH(Place, place);
    QFETCH(QString, typed);
    QFETCH(Way, way);
    QFETCH(bool, enter);
    QFETCH(QDate, day);
    QFETCH(QString, message);

    QStringList shown;
    Messages::setInterceptor([&shown](const Messages::Shown &box) {
        shown << box.text;
        return Messages::Answer::Ok;
    });
    // For non-optional rows this must equal kept in the data, since refused rows expect the
    // starting day back.
    const QDate before = optional ? QDate() : QDate(2026, 1, 15);
    const std::unique_ptr<QDateEdit> box(optional ? datebox::createOptional()
                                                  : datebox::create(before, format));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The QDateEdit's inner line edit is what takes the selection or the cursor position.
    auto *edit = box->findChild<QLineEdit *>();
    if (place.start < 0)
        QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
    else if (place.length > 0)
        edit->setSelection(place.start, place.length);
    else
        edit->setCursorPosition(place.start);
    // The spy is made after the placing, so only the typing's changes are counted.
    QSignalSpy changes(box.get(), &QDateEdit::dateChanged);
    if (way == Way::InputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        // One QInputMethodEvent delivers the whole commit string at once.
        QCoreApplication::sendEvent(box.get(), &commit);
    } else {
        // Each character goes as a key event with Key_unknown and the character as its text, so
        // full-width digits arrive as typed text.
        for (QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, box.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    if (enter)
        QTest::keyClick(box.get(), Qt::Key_Return);
    // Cleared before the comparisons: a failing QCOMPARE returns from the test and would otherwise
    // leave the interceptor set for later tests.
    Messages::setInterceptor({});

    QCOMPARE(datebox::day(box.get()), day);
    // Refused rows expect the starting day shown in the row's own format; a box with no day shows
    // a space.
    QCOMPARE(box->text(), day.isValid() ? day.toString(format) : QStringLiteral(" "));
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    // The day changed only to the day written, never to a day on the way to it.
    QCOMPARE(changes.isEmpty(), day == before);
    for (const QList<QVariant> &change : std::as_const(changes))
        QCOMPARE(change.at(0).toDate(), day);
}

// A record linked to the box sees no day until the operator has written one: a short date
// is taken when the operator leaves the box.
void TestDateBox::halfADateIsNotTakenUntilTheBoxIsLeft()
{
    QStringList shown;
    Messages::setInterceptor([&shown](const Messages::Shown &box) {
        shown << box.text;
        return Messages::Answer::Ok;
    });
    QWidget window;
    // create is given no parent; setParent then hands the box to window, which deletes both
    // widgets when it goes.
    auto *box = datebox::create(QDate(2026, 1, 15));
    auto *next = new QLineEdit(&window);
    box->setParent(&window);
    next->move(0, 40);
    window.show();
    // The window is made active so that moving the focus to next really takes it away from the
    // box.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QSignalSpy changes(box, &QDateEdit::dateChanged);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("2024-7-1"));
    // While the box keeps the focus the short date stays as typed; the box still holds the old
    // date and nothing has been signalled.
    QCOMPARE(box->text(), QStringLiteral("2024-7-1"));
    QCOMPARE(box->date(), QDate(2026, 1, 15));
    QCOMPARE(changes.count(), 0);
    // Leaving the box takes 2024-7-1 as 2024-07-01, rewrites the text in full form and signals
    // once.
    next->setFocus();
    QCOMPARE(box->date(), QDate(2024, 7, 1));
    QCOMPARE(box->text(), QStringLiteral("2024-07-01"));
    QCOMPARE(changes.count(), 1);
    Messages::setInterceptor({});
    QCOMPARE(shown, QStringList());
}

QINTRA_TEST(TestDateBox)
#include "tst_datebox.moc"
