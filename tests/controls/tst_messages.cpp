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
};

QINTRA_TEST(TestMessages)
#include "tst_messages.moc"
