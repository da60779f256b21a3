#include "newissuebill.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

// Another connection holds what a begin needs past the server's wait (SQLite's writers' turn,
// PostgreSQL's one pooled connection): the server refuses the save's begin. The operator hears
// the server's reason, and the program's connection is left without a transaction: the next
// read works, and the next save stores the bill once.

namespace
{

bool contains(const QStringList &texts, const QString &part)
{
    for (const QString &text : texts)
        if (text.contains(part))
            return true;
    return false;
}

} // namespace

class TestRefusedBegin : public QObject
{
    Q_OBJECT

private slots:
    void leavesTheConnectionClean_data() { addBackendRows(); }
    void leavesTheConnectionClean();
};

void TestRefusedBegin::leavesTheConnectionClean()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, TestServer::Setup{true,
                                                {{QStringLiteral("busy_timeout_ms"), 300},
                                                 {QStringLiteral("pg_pool_size"), 1}},
                                                false,
                                                true});
    db.data->loginState().setAdministrator();
    db.data->companySettings().load(db.rado());
    ShownMessages boxes;
    IssueBill bill(*db.data);
    startIssueBill(bill, "7");
    const QString number = bill.ADO_zz().fieldByName("fldzbh")->asString();

    const auto holder = db.server->connect();
    holder->begin();
    holder->exec(QStringLiteral("update gs_tz set gsbh=gsbh"));
    const bool savedWhileHeld = bill.save();
    const int openAfterRefusal = db.data->RADO().transactionCount();
    const QStringList told = boxes.texts;
    holder->rollback();

    QString readFailure;
    qint64 stored = -1;
    try {
        stored =
            db.scalar("select count(*) from fldzz where fldzbh=:n", {{"n", number}}).toLongLong();
    } catch (const RemoteError &error) {
        readFailure = error.message();
    }
    boxes.texts.clear();
    const bool savedAfter = bill.save();
    qInfo("told %s; open after the refusal %d; read %s; then told %s", qPrintable(told.join(u'|')),
          openAfterRefusal,
          qPrintable(readFailure.isEmpty() ? QStringLiteral("worked") : readFailure),
          qPrintable(boxes.texts.join(u'|')));
    QVERIFY(!savedWhileHeld);
    QVERIFY2(contains(told, QStringLiteral("仍未轮到")), qPrintable(told.join(u'|')));
    QCOMPARE(openAfterRefusal, 0);
    QCOMPARE(readFailure, QString());
    QCOMPARE(stored, 0);
    QVERIFY(savedAfter);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(db.scalar("select count(*) from fldzz where fldzbh=:n", {{"n", number}}).toLongLong(),
             1);
}

QINTRA_TEST(TestRefusedBegin)
#include "tst_refusedbegin.moc"
