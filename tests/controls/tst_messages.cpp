/*
 * Checks which answer Enter gives in the Messages question boxes: the discard question defaults to
 * No, an ordinary question to Yes. The first test answers a real modal box from a zero-delay
 * timer, which fires once the box's own event loop runs. The second test replaces the box with an
 * interceptor and reads the default button it is handed.
 */
#include "discardquestion.h"
#include "testregistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The questions the operator answers with a key.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // Enter on "数据已改变，是否不保存直接退出？" answers "否": the edit is kept. An ordinary
    // question still takes "是" on Enter.
    void enterKeepsTheWork_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("answer");
        QTest::newRow("losing the work") << true << false;
        QTest::newRow("an ordinary question") << false << true;
    }
    void enterKeepsTheWork()
    {
        QFETCH(bool, discard);
        QFETCH(bool, answer);
        QString shown;
        // Runs inside the modal box's event loop; if no box is up it returns, shown stays empty,
        // and the comparison fails.
        QTimer::singleShot(0, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QString text = QStringLiteral("数据已改变，是否不保存直接退出？");
        const bool yes =
            discard ? Messages::askDiscard(nullptr, text) : Messages::askYesNo(nullptr, text);
        QCOMPARE(shown, text);
        QCOMPARE(yes, answer);
    }

    // What a test's interceptor is shown is the box an operator would see, Enter's answer too.
    void interceptorSeesTheDefault_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<Messages::Answer>("enter");
        QTest::newRow("a message") << 0 << Messages::Answer::Ok;
        QTest::newRow("an ordinary question") << 1 << Messages::Answer::Yes;
        QTest::newRow("losing the work") << 2 << Messages::Answer::No;
        QTest::newRow("ok or cancel") << 3 << Messages::Answer::Ok;
    }
    void interceptorSeesTheDefault()
    {
        QFETCH(int, box);
        QFETCH(Messages::Answer, enter);
        QList<Messages::Shown> seen;
        // The Cancel answer does not matter here; only the Shown record is checked.
        Messages::setInterceptor([&seen](const Messages::Shown &s) {
            seen << s;
            return Messages::Answer::Cancel;
        });
        const QString text = QStringLiteral("数据已改变，是否不保存直接退出？");
        // Indexed by the box column: 0 message, 1 yes/no, 2 discard, 3 ok/cancel.
        const std::function<void()> shows[] = {
            [&] { Messages::info(nullptr, text); }, [&] { Messages::askYesNo(nullptr, text); },
            [&] { Messages::askDiscard(nullptr, text); },
            [&] {
                Messages::show(nullptr, text, Messages::Icon::None, Messages::Buttons::OkCancel);
            }};
        shows[box]();
        // Cleared before the comparisons, which can leave the slot early on failure.
        Messages::setInterceptor({});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().defaultButton, enter);
    }
};

QINTRA_TEST(TestMessages)
#include "tst_messages.moc"
