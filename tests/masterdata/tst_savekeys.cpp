#include "clock.h"
#include "commitbreak.h"
#include "documentsave.h"
#include "fieldvalue.h"
#include "newissuebill.h"
#include "savekey.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

// The keys of new documents' saves are pruned once no window can need them, and a window whose
// key is old enough to have lost its row trusts no absence of it.

namespace
{

const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));

// The clock fixed at a moment for one test, running again after it.
struct FixedClock {
    explicit FixedClock(const QDateTime &moment) { Clock::setFixed(moment); }
    ~FixedClock() { Clock::setFixed(QDateTime()); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

} // namespace

class TestSaveKeys : public QObject
{
    Q_OBJECT

private slots:
    void prunedOnceNoWindowNeedsThem_data() { addBackendRows(); }
    void prunedOnceNoWindowNeedsThem();
    void anOutlivedKeyTrustsNoAbsence_data() { addBackendRows(); }
    void anOutlivedKeyTrustsNoAbsence();
};

// Rows of every age; the start prunes those older than any window trusts its key, and no other.
void TestSaveKeys::prunedOnceNoWindowNeedsThem()
{
    QFETCH(TestServer::Backend, backend);
    const FixedClock clock(start);
    ConnectedData db(backend, false);
    for (int days : {0, 6, SaveKey::trustedDays + 1, SaveKey::prunedAfterDays - 1,
                     SaveKey::prunedAfterDays + 1, 400})
        db.rado().exec(
            "insert into save_key(skey,doc_table,doc_id,saved_at) "
            "values(:k,'fldzz',:d,:t)",
            {{"k", QStringLiteral("key%1").arg(days)}, {"d", days}, {"t", start.addDays(-days)}});
    DocumentSave::prune(*db.data);
    QStringList kept;
    for (const QVariantList &row :
         db.rado().query("select doc_id from save_key order by doc_id").rows)
        kept << fieldvalue::toText(row.value(0));
    QCOMPARE(kept, (QStringList{"0", "6", QString::number(SaveKey::trustedDays + 1),
                                QString::number(SaveKey::prunedAfterDays - 1)}));
}

// The commit of a new bill never reaches the server, and the window is saved again more than
// the days a key is trusted later: its key row may have been pruned, so the operator hears it
// may not be done; saved once more, the bill is stored once under a new key.
void TestSaveKeys::anOutlivedKeyTrustsNoAbsence()
{
    QFETCH(TestServer::Backend, backend);
    FixedClock clock(start);
    ConnectedData db(backend, true);
    CommitBreak relay(db.server->options(), CommitBreak::When::BeforeServerGotIt);
    Tdata program;
    program.RADO().open(relay.options());
    program.loginState().setAdministrator();
    program.companySettings().load(program.RADO());
    ShownMessages boxes;
    IssueBill bill(program);
    startIssueBill(bill, "7");
    const QString number = bill.ADO_zz().fieldByName("fldzbh")->asString();
    relay.arm();
    QVERIFY(!bill.save());
    QVERIFY(relay.broke());
    boxes.texts.clear();
    Clock::setFixed(start.addDays(SaveKey::trustedDays).addSecs(60));
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{RemoteConnection::mayNotBeDoneMessage()});
    boxes.texts.clear();
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(db.scalar("select count(*) from fldzz where fldzbh=:n", {{"n", number}}).toLongLong(),
             1);
}

QINTRA_TEST(TestSaveKeys)
#include "tst_savekeys.moc"
