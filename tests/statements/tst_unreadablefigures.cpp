#include "billfigures.h"
#include "companysettings.h"
#include "finalsettlementwindow.h"
#include "htzfjs.h"
#include "memtable.h"
#include "operatorerror.h"
#include "rentvalues.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "testregistry.h"
#include "unreadablefigures.h"
#include "voicerecorder.h"

#include <QPushButton>
#include <QTest>

namespace
{

// A figure of one bill of the contract, in one row of its table: the header, or a line.
struct Spoiled {
    const char *name;
    const char *header;
    const char *number;
    const char *table;
    const char *key; // of the row of `table`
    const char *figure;
};

const Spoiled spoiledFigures[] = {
    {"发料数量", "fldzz", "fldzbh", "fldmxz", "bh", "sl"},
    {"收料运费", "sldzz", "sldbh", "sldzz", "dj_bh", "yf"},
};

// The row of the figure: the contract's first bill of the kind with a row in the table.
struct Place {
    qint64 key = 0;
    QVariant figure; // as it stood
    QString number;  // of the bill
};

Place placeOf(StatementFixture &f, const Spoiled &s)
{
    const ResultSet r = f.db.rado().query(
        QStringLiteral("select t.%1,t.%2,h.%3 from %4 h,%5 t where h.dj_bh=t.dj_bh and "
                       "h.ht_bh=:h order by h.dj_bh,t.%1")
            .arg(QLatin1String(s.key), QLatin1String(s.figure), QLatin1String(s.number),
                 QLatin1String(s.header), QLatin1String(s.table)),
        {{"h", f.lease.ht_bh}});
    return {r.rows[0][0].toLongLong(), r.rows[0][1], rentvalues::textOf(r.rows[0][2]).trimmed()};
}

// Every statement engine of the windows stops with `message` before any row or total.
void enginesTell(StatementFixture &f, const QString &message)
{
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
}

// The ledger of the settlement centre and the fee reports throws the same words.
void ledgerTells(StatementFixture &f, const QString &message)
{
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

} // namespace

// A figure of a bill that is not a finite number (a text, a blank, an infinity or a NaN written
// into the database by hand) stops every statement of the contract, the fee ledger and the
// final settlement with a message naming the bill, instead of a total of the figures that could
// be read.
class TestUnreadableFigures : public QObject
{
    Q_OBJECT

    // One contract per backend, each figure put back after its case.
    ServersByBackend<StatementFixture> fixtures;

private slots:
    void statementsName_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("spoiled");
        for (TestServer::Backend b : TestServer::backends())
            for (int k = 0; k < int(std::size(unreadablefigures::kinds)); ++k)
                for (int s = 0; s < int(std::size(spoiledFigures)); ++s)
                    QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)),
                                  unreadablefigures::kinds[k].name, spoiledFigures[s].name)
                        << b << k << s;
    }

    void statementsName()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, spoiled);
        StatementFixture &f = fixtures.of(backend);
        const Spoiled &s = spoiledFigures[spoiled];
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        QVERIFY(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh).isEmpty());
        const Place place = placeOf(f, s);

        // The final settlement window shows a statement of the readable figures first.
        ShownMessages shown;
        TFormhtzjz settlement(*f.db.data, {});
        settlement.Contract->take({f.lease.ht_bh, QStringLiteral("HT2024-031"),
                                   QStringLiteral("杭州宏达建筑有限公司"), QStringLiteral("工程"),
                                   QStringLiteral("租出")});
        settlement.DateJsrq->setDate(rentscenario::end);
        settlement.SettleClick();
        QVERIFY(!settlement.zfd().isEmpty());
        QCOMPARE(shown.texts, QStringList());

        const bool held = unreadablefigures::write(
            *f.db.server, k, QLatin1String(s.table), QLatin1String(s.figure),
            QStringLiteral("%1=%2").arg(QLatin1String(s.key)).arg(place.key));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (held) {
            const QString message = billfigures::unreadableMessage({place.number});
            QCOMPARE(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh),
                     QStringList{place.number});
            enginesTell(f, message);
            ledgerTells(f, message);
            settlement.SettleClick();
            QCOMPARE(shown.texts, QStringList{message});
            // Nothing of the statement shown before stays to print or save.
            QVERIFY(settlement.zfd().isEmpty());
            QVERIFY(!settlement.btnSave->isEnabled());
            QVERIFY(!settlement.btnPrint->isEnabled());
            QCOMPARE(settlement.statement().HtBh, 0);
        }
        f.db.rado().exec(
            QStringLiteral("update %1 set %2=:v where %3=:k")
                .arg(QLatin1String(s.table), QLatin1String(s.figure), QLatin1String(s.key)),
            {{"v", place.figure}, {"k", place.key}});
        QVERIFY(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh).isEmpty());
    }
};

QINTRA_TEST(TestUnreadableFigures)
#include "tst_unreadablefigures.moc"
