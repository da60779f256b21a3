#include "billfigures.h"
#include "companysettings.h"
#include "directconnection.h"
#include "htzfjs.h"
#include "operatorerror.h"
#include "rentvalues.h"
#include "statementfixture.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

namespace
{

// A figure of one bill of the contract overwritten by hand with a text: the bill's number
// comes back.
struct Spoiled {
    const char *name;
    const char *header;
    const char *number;
    const char *table; // where the figure is: the header, or a table of its lines
    const char *figure;
};

const Spoiled spoiledFigures[] = {
    {"发料数量", "fldzz", "fldzbh", "fldmxz", "sl"},
    {"收料运费", "sldzz", "sldbh", "sldzz", "yf"},
};

QString spoil(StatementFixture &f, const Spoiled &s)
{
    const QString header = QLatin1String(s.header);
    const QString table = QLatin1String(s.table);
    const ResultSet bill =
        f.db.rado().query(QStringLiteral("select min(dj_bh) from %1 where ht_bh=:h and dj_bh in "
                                         "(select dj_bh from %2)")
                              .arg(header, table),
                          {{"h", f.lease.ht_bh}});
    const int dj_bh = bill.rows[0][0].toInt();
    DirectConnection direct(*f.db.server);
    direct.exec(QStringLiteral("update %1 set %2='十二件' where dj_bh=%3")
                    .arg(table, QLatin1String(s.figure))
                    .arg(dj_bh));
    return rentvalues::textOf(f.db.rado()
                                  .query(QStringLiteral("select %1 from %2 where dj_bh=:d")
                                             .arg(QLatin1String(s.number), header),
                                         {{"d", dj_bh}})
                                  .rows[0][0])
        .trimmed();
}

} // namespace

// A figure of a bill that is not a number (a text typed into the database by hand) stops
// every statement of the contract with a message naming the bill, instead of a total of the
// bills that could be read. Only SQLite can hold such a figure: PostgreSQL's number columns
// refuse the text itself.
class TestUnreadableFigures : public QObject
{
    Q_OBJECT

private slots:
    void statementsName_data()
    {
        QTest::addColumn<int>("spoiled");
        for (int i = 0; i < int(std::size(spoiledFigures)); ++i)
            QTest::addRow("%s", spoiledFigures[i].name) << i;
    }

    void statementsName()
    {
        QFETCH(int, spoiled);
        StatementFixture f(TestServer::Backend::Sqlite);
        QVERIFY(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh).isEmpty());
        const QString number = spoil(f, spoiledFigures[spoiled]);
        QCOMPARE(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh), QStringList{number});
        const QString message = billfigures::unreadableMessage({number});
        QVERIFY(message.contains(number));

        for (const StatementWindowSpec &spec : statementWindows()) {
            StatementEngineParts parts = spec.engine(f.db.rado(), CompanySettings{});
            VoiceRecorder voice;
            parts.engine->setVoice(voice);
            parts.engine->SetContract(f.lease.ht_bh);
            parts.engine->SetStartDate(rentscenario::start);
            parts.engine->SetEndDate(rentscenario::end);
            parts.engine->Calculate();
            QVERIFY2(voice.texts() == QStringList{message}, qPrintable(spec.windowClass));
            CopiedRows rows;
            parts.engine->CopyResultTo(rows);
            QVERIFY2(rows.rows.isEmpty(), qPrintable(spec.windowClass));
            QCOMPARE(parts.engine->rentTotal(), Decimal());
        }

        // The ledger of the settlement centre and the fee reports says the same.
        THtzfjs ledger(f.db.rado(), 0);
        QVERIFY(ledger.LoadContract(f.lease.ht_bh));
        ledger.SetDetailOptions(true, false);
        ledger.SetPeriod(rentscenario::start, rentscenario::end);
        try {
            ledger.Calculate();
            QFAIL("the ledger summed a figure that is not a number");
        } catch (const OperatorError &e) {
            QCOMPARE(e.message(), message);
        }
    }
};

QINTRA_TEST(TestUnreadableFigures)
#include "tst_unreadablefigures.moc"
