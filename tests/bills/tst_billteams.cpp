#include "billoperators.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "serverfixture.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

// A bill names its loading team in the header and, where it keeps fee lines, a repair team in
// each line, by the team's internal labour contract. A save whose team's contract is gone
// writes nothing and says which team; the same bill saved once the contract is back stores the
// team.
class TestBillTeams : public QObject
{
    Q_OBJECT

private slots:
    void deletedTeamIsRefused_data();
    void deletedTeamIsRefused();
};

namespace
{

constexpr int Team = 9801;

// The contract each kind takes in the demonstration company: a sublease bill a sublease one.
int contractOf(const BillKind &k)
{
    return k.contractKind == 0 ? 2 : 1;
}

} // namespace

void TestBillTeams::deletedTeamIsRefused_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("inLines");
    for (TestServer::Backend backend : TestServer::backends())
        for (const BillKind &k : billkinds::all())
            for (bool inLines : {false, true}) {
                // The stock count names no team; only the kinds with fee lines have repair teams.
                if (inLines ? k.feeLines == nullptr : k.id == BillKind::StockCount)
                    continue;
                QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(backend)), k.caption,
                              inLines ? "修理队" : "装卸队")
                    << backend << int(k.id) << inLines;
            }
}

void TestBillTeams::deletedTeamIsRefused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(bool, inLines);
    const BillKind &k = billkinds::of(BillKind::Id(kind));
    ConnectedData db(backend, true);
    db.data->loginState().setAdministrator();
    const auto addTeam = [&](RemoteConnection &rado) {
        rado.exec(
            "insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) values(:h,'NB9801','测试队',:k)",
            {{"h", Team}, {"k", inLines ? 1 : 2}});
    };
    addTeam(db.rado());
    if (k.id == BillKind::StorageReturn) { // something stored to take back
        const std::unique_ptr<BillFrame> storage = frameOf(*db.data, BillKind::Storage);
        VoiceRecorder quiet;
        storage->setVoice(quiet);
        startBill(*storage, QStringLiteral("3"));
        QVERIFY(storage->save());
    }
    const std::unique_ptr<BillFrame> bill = frameOf(*db.data, k.id);
    VoiceRecorder voice;
    bill->setVoice(voice);
    startBill(*bill, QStringLiteral("3"), contractOf(k));
    nameTeam(*bill, inLines, Team);
    const QString column = inLines ? QStringLiteral("xld") : QStringLiteral("zxd");
    const QString table = QLatin1String(inLines ? k.lines : k.header);
    const auto naming = [&] {
        return fieldvalue::toInteger(
            db.scalar(QStringLiteral("select count(*) from %1 where %2=:h").arg(table, column),
                      {{"h", Team}}));
    };
    const auto bills = [&] {
        return fieldvalue::toInteger(
            db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(k.header))));
    };
    const qint64 before = bills();

    const auto other = db.server->connect();
    other->exec("delete from nblwhtzl where nbht_bh=:h", {{"h", Team}});
    QVERIFY(!bill->save());
    QCOMPARE(voice.texts().last(), documentheader::deletedTeam(inLines ? QStringLiteral("修理队")
                                                                       : QStringLiteral("装卸队")));
    QCOMPARE(bills(), before);
    QCOMPARE(naming(), 0);

    addTeam(*other);
    QVERIFY2(bill->save(), qPrintable(voice.texts().join(u'|')));
    QCOMPARE(bills(), before + (k.id == BillKind::Transfer ? 2 : 1)); // with its in-bill
    QVERIFY(naming() > 0);
}

QINTRA_TEST(TestBillTeams)
#include "tst_billteams.moc"
