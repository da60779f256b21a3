#include "billfigures.h"
#include "companysettings.h"
#include "decimaltext.h"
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
#include <QScopeGuard>
#include <QTest>

namespace
{

// The lease-out contract with a suspension of tubes from 5 to 10 March, booked on the 10th,
// a deposit received on 2 March and a dated rent of tubes besides its bills, prices and its
// suspension booked on 31 March without a period: every kind of figure a statement sums.
struct FigureFixture : StatementFixture {
    explicit FigureFixture(TestServer::Backend backend) : StatementFixture(backend)
    {
        const int suspension =
            company.insert(QStringLiteral("ptdzz"), {{"ht_bh", lease.ht_bh},
                                                     {"rq", QDate(2024, 3, 10)},
                                                     {"kssj", QDate(2024, 3, 5)},
                                                     {"jssj", QDate(2024, 3, 10)},
                                                     {"ptsfbl", 1},
                                                     {"kpr", QStringLiteral("张会计")}});
        company.insert(
            QStringLiteral("ptdmxz"),
            {{"dj_bh", suspension}, {"cl_bh", lease.tube}, {"ptfy", decimalValue("-12.5")}});
        company.insert(QStringLiteral("jf"), {{"ht_bh", lease.ht_bh},
                                              {"jfrq", QDate(2024, 3, 2)},
                                              {"fy_lx", 2},
                                              {"szfs", 1},
                                              {"sffs", 1},
                                              {"qr", 0},
                                              {"fy", decimalValue("1000")}});
        const int other = company.contract(company.customer(QStringLiteral("宁波精测建设有限公司")),
                                           QStringLiteral("HT2024-099"), false, 0);
        company.price(other, lease.tube, dec("0.02"));
        otherContract = other;
        // Tubes priced double from 16 to 20 March where a statement reads the dated rents.
        company.insert(QStringLiteral("fdzfbz"), {{"ht_bh", lease.ht_bh},
                                                  {"cl_bh", lease.tube},
                                                  {"yzlsl", 0},
                                                  {"mdsl", 0},
                                                  {"ksrq", QDate(2024, 3, 16)},
                                                  {"jsrq", QDate(2024, 3, 20)},
                                                  {"zjjg", decimalValue("0.02")}});
    }
    int otherContract = 0;

    // What an engine works out of the contract while every figure is readable.
    struct Worked {
        QList<QVariantMap> rows;
        QString summary;
        Decimal rent;
    };
    // That of every engine of the windows, by window class, worked out once.
    const QHash<QString, Worked> &readable()
    {
        if (m_readable.isEmpty())
            for (const StatementWindowSpec &spec : statementWindows())
                m_readable.insert(spec.windowClass, work(spec, nullptr));
        return m_readable;
    }
    // The statement of the window's engine over the contract, what it tells in `voice`.
    Worked work(const StatementWindowSpec &spec, VoiceRecorder *voice)
    {
        StatementEngineParts parts = spec.engine(db.rado(), CompanySettings{});
        VoiceRecorder none;
        parts.engine->setVoice(voice ? *voice : none);
        parts.engine->SetContract(lease.ht_bh);
        parts.engine->SetStartDate(rentscenario::start);
        parts.engine->SetEndDate(rentscenario::end);
        parts.engine->Calculate();
        CopiedRows rows;
        parts.engine->CopyResultTo(rows);
        return {rows.rows, parts.summary ? parts.summary() : QString(), parts.engine->rentTotal()};
    }

private:
    QHash<QString, Worked> m_readable;
};

// Who sums a figure.
enum class Reader {
    Every,     // every statement, the fee ledger and the final settlement
    Receipts,  // the statements that credit the receipts, the ledger walked against them and
               // the final settlement
    LossPrice, // the statements that price losses and repairs, the ledger, the final settlement
    DatedRent, // the statements priced by the dated rents alone
};

// A figure of the contract in one row of its table: a bill's header or line, a suspension's
// line, a receipt, a price.
struct Spoiled {
    const char *name;
    const char *table;
    const char *key; // of the row of `table`
    const char *figure;
    // The contract's (`:h`) rows of `table` holding the figure: key, figure and the number of
    // the bill, first the one spoiled.
    const char *rows;
    // How the operator is told which one it is where it has no number of its own.
    const char *named = nullptr;
    Reader reader = Reader::Every;
};

const Spoiled spoiledFigures[] = {
    {"发料数量", "fldmxz", "bh", "sl",
     "select t.bh,t.sl,h.fldzbh from fldzz h,fldmxz t where h.dj_bh=t.dj_bh and h.ht_bh=:h "
     "order by h.dj_bh,t.bh"},
    {"收料运费", "sldzz", "dj_bh", "yf",
     "select dj_bh,yf,sldbh from sldzz where ht_bh=:h order by dj_bh"},
    {"报停费", "ptdmxz", "dj_bh", "ptfy",
     "select m.dj_bh,m.ptfy from ptdzz z,ptdmxz m where z.dj_bh=m.dj_bh and z.ht_bh=:h "
     "and z.kssj is not null",
     "合同HT2024-031的报停（2024-03-10记帐，2024-03-05 - 2024-03-10）"},
    {"无起止日期的报停费", "ptdmxz", "dj_bh", "ptfy",
     "select m.dj_bh,m.ptfy from ptdzz z,ptdmxz m where z.dj_bh=m.dj_bh and z.ht_bh=:h "
     "and z.kssj is null",
     "合同HT2024-031的报停（2024-03-31记帐）"},
    {"收款金额", "jf", "jf_bh", "fy", "select jf_bh,fy from jf where ht_bh=:h order by jf_bh",
     "合同HT2024-031的押金收付款（2024-03-02）", Reader::Receipts},
    {"日租金", "zfbz", "bh", "zjjg", "select bh,zjjg from zfbz where ht_bh=:h order by bh",
     "合同HT2024-031的租费标准（钢管）"},
    {"修理单价", "zxpcbz", "bh", "xljg", "select bh,xljg from zxpcbz where ht_bh=:h order by bh",
     "合同HT2024-031的修理费及材料费标准（钢管 弯曲）", Reader::LossPrice},
    {"分段日租金", "fdzfbz", "bh", "zjjg", "select bh,zjjg from fdzfbz where ht_bh=:h order by bh",
     "合同HT2024-031的分段计费（钢管，2024-03-16 - 2024-03-20）", Reader::DatedRent},
};

// Figures no statement of the lease contract prices by: another contract's day rent, and the
// contract's own deposit figures (its unit values, pieces for a deposit, free pieces).
struct Unpriced {
    const char *name;
    const char *table;
    const char *figure;
    bool otherContract = false; // else of the lease contract
};

const Unpriced unpricedFigures[] = {
    {"另一合同的日租金", "zfbz", "zjjg", true},
    {"押金单价", "zfbz", "jz"},
    {"押金数量", "zfbz", "yzlsl"},
    {"免押数量", "zfbz", "mdsl"},
};

// The statements that credit the contract's receipts: the monthly nettings and the statements
// by material name, with their arrears.
const QStringList creditReceipts{"TFormzfqdJ",  "TFormzfqdK",  "TFormzfqdJJ",
                                 "TFormZfqdCb", "TFormZfqdCC", "TFormZfqdCD"};
// The statements priced by the dated rents: the monthly netting and the two by material name
// with date-tiered prices.
const QStringList datedRents{"TFormzfqdJJ", "TFormZfqdCC", "TFormZfqdCD"};
// The statement that prices no loss or repair: the storage rent's.
const QStringList noLosses{"TFromZczfQD"};

// Whether the statement of the window sums the figure.
bool engineReads(Reader reader, const QString &windowClass)
{
    switch (reader) {
    case Reader::Receipts:
        return creditReceipts.contains(windowClass);
    case Reader::LossPrice:
        return !noLosses.contains(windowClass);
    case Reader::DatedRent:
        return datedRents.contains(windowClass);
    case Reader::Every:
        break;
    }
    return true;
}

// What every statement together, the ledger and the final settlement sum.
constexpr billfigures::RentReads everyFigure{true, true, true};

// The names of a table's cases, as its rows are named.
template <typename Case, std::size_t N> QStringList namesOf(const Case (&cases)[N])
{
    QStringList names;
    for (const Case &c : cases)
        names << QString::fromUtf8(c.name);
    return names;
}

// The row of the figure: the contract's first with one.
struct Place {
    qint64 key = 0;
    QVariant figure; // as it stood
    QString number;  // of the bill, or how it is named
};

Place placeOf(StatementFixture &f, const Spoiled &s)
{
    const ResultSet r = f.db.rado().query(QString::fromUtf8(s.rows), {{"h", f.lease.ht_bh}});
    return {r.rows[0][0].toLongLong(), r.rows[0][1],
            s.named ? QString::fromUtf8(s.named) : rentvalues::textOf(r.rows[0][2]).trimmed()};
}

// The window's engine works out the statement of the readable figures, telling nothing.
void worksOutReadable(FigureFixture &f, const StatementWindowSpec &spec)
{
    VoiceRecorder voice;
    const FigureFixture::Worked worked = f.work(spec, &voice);
    const FigureFixture::Worked readable = f.readable().value(spec.windowClass);
    QVERIFY2(voice.texts().isEmpty(), qPrintable(spec.windowClass));
    QVERIFY2(!worked.rows.isEmpty(), qPrintable(spec.windowClass));
    QVERIFY2(worked.rows == readable.rows, qPrintable(spec.windowClass));
    QCOMPARE(worked.summary, readable.summary);
    QCOMPARE(worked.rent, readable.rent);
}

// Every statement engine of the windows that reads the figure stops with `message` before any
// row or total; the others work out the statement of the readable figures.
void enginesTell(FigureFixture &f, const Spoiled &s, const QString &message)
{
    for (const StatementWindowSpec &spec : statementWindows()) {
        if (!engineReads(s.reader, spec.windowClass)) {
            worksOutReadable(f, spec);
            continue;
        }
        VoiceRecorder voice;
        const FigureFixture::Worked worked = f.work(spec, &voice);
        QVERIFY2(voice.texts() == QStringList{message}, qPrintable(spec.windowClass));
        QVERIFY2(worked.rows.isEmpty(), qPrintable(spec.windowClass));
        QCOMPARE(worked.rent, Decimal());
    }
}

// Whether the fee ledger sums the figure, its months walked against the receipts where
// `withReceipts`; the final settlement's is walked against them.
bool ledgerReads(Reader reader, bool withReceipts)
{
    return reader == Reader::Receipts ? withReceipts : reader != Reader::DatedRent;
}

// The ledger of the settlement centre and the fee reports throws the same words where it sums
// the figure.
void ledgerTells(StatementFixture &f, const Spoiled &s, const QString &message)
{
    for (const bool withReceipts : {true, false}) {
        THtzfjs ledger(f.db.rado(), 0);
        QVERIFY(ledger.LoadContract(f.lease.ht_bh));
        ledger.SetDetailOptions(true, false);
        ledger.SetReadsReceipts(withReceipts);
        ledger.SetPeriod(rentscenario::start, rentscenario::end);
        const bool reads = ledgerReads(s.reader, withReceipts);
        try {
            ledger.Calculate();
            QVERIFY2(!reads, "the ledger summed a figure that is not a number");
        } catch (const OperatorError &e) {
            QVERIFY2(reads, qPrintable(e.message()));
            QCOMPARE(e.message(), message);
        }
    }
}

} // namespace

// A figure of a bill, a suspension or a receipt that is not a finite number (a text, a blank,
// an infinity or a NaN written into the database by hand) stops every statement of the
// contract that sums it, the fee ledger and the final settlement with a message naming the
// bill, instead of a total of the figures that could be read.
class TestUnreadableFigures : public QObject
{
    Q_OBJECT

    // One contract per backend, each figure put back after its case.
    ServersByBackend<FigureFixture> fixtures;

private slots:
    void statementsName_data() { unreadablefigures::addRows("spoiled", namesOf(spoiledFigures)); }

    void statementsName()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, spoiled);
        FigureFixture &f = fixtures.of(backend);
        const Spoiled &s = spoiledFigures[spoiled];
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        // Every figure of the contract, receipts too.
        const billfigures::Scope everything{billfigures::rentTables(everyFigure), f.lease.ht_bh, 0};
        QVERIFY(billfigures::unreadableBills(f.db.rado(), everything).isEmpty());
        // The statements of the readable figures, worked out before any is spoiled.
        QCOMPARE(f.readable().size(), statementWindows().size());
        const Place place = placeOf(f, s);
        // Put back however the case ends, so that a failed one leaves the next readable figures.
        const auto putBack = qScopeGuard([&] {
            try {
                f.db.rado().exec(
                    QStringLiteral("update %1 set %2=:v where %3=:k")
                        .arg(QLatin1String(s.table), QLatin1String(s.figure), QLatin1String(s.key)),
                    {{"v", place.figure}, {"k", place.key}});
            } catch (const std::exception &e) {
                qWarning("not put back: %s", e.what());
            }
        });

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
        const QList<finalsettlement::Line> readableLines = settlement.statement().lines;

        const bool held = unreadablefigures::write(
            *f.db.server, k, QLatin1String(s.table), QLatin1String(s.figure),
            QStringLiteral("%1=%2").arg(QLatin1String(s.key)).arg(place.key));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (held) {
            const QString message = billfigures::unreadableMessage({place.number});
            QCOMPARE(billfigures::unreadableBills(f.db.rado(), everything),
                     QStringList{place.number});
            // The plain rent statements' check leaves the receipts to those that credit them.
            QCOMPARE(billfigures::unreadableBills(f.db.rado(), f.lease.ht_bh),
                     s.reader == Reader::Receipts ? QStringList() : QStringList{place.number});
            enginesTell(f, s, message);
            ledgerTells(f, s, message);
            settlement.SettleClick();
            if (!ledgerReads(s.reader, true)) {
                QCOMPARE(shown.texts, QStringList());
                QVERIFY(settlement.statement().lines == readableLines);
                return;
            }
            QCOMPARE(shown.texts, QStringList{message});
            // Nothing of the statement shown before stays to print or save.
            QVERIFY(settlement.zfd().isEmpty());
            QVERIFY(!settlement.btnSave->isEnabled());
            QVERIFY(!settlement.btnPrint->isEnabled());
            QCOMPARE(settlement.statement().HtBh, 0);
        }
    }

    // A figure that is not a number where no statement of the contract prices by it leaves
    // every statement, the ledger and the check of the contract unmoved: each works out what
    // it did before.
    void unpricedFiguresStopNothing_data()
    {
        unreadablefigures::addRows("unpriced", namesOf(unpricedFigures));
    }

    void unpricedFiguresStopNothing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, unpriced);
        FigureFixture &f = fixtures.of(backend);
        const Unpriced &u = unpricedFigures[unpriced];
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        QCOMPARE(f.readable().size(), statementWindows().size());
        const QString where =
            QStringLiteral("ht_bh=%1").arg(u.otherContract ? f.otherContract : f.lease.ht_bh);
        const ResultSet before =
            f.db.rado().query(QStringLiteral("select bh,%1 from %2 where %3")
                                  .arg(QLatin1String(u.figure), QLatin1String(u.table), where));
        const auto putBack = qScopeGuard([&] {
            for (const QVariantList &row : before.rows)
                f.db.rado().exec(QStringLiteral("update %1 set %2=:v where bh=:k")
                                     .arg(QLatin1String(u.table), QLatin1String(u.figure)),
                                 {{"v", row[1]}, {"k", row[0]}});
        });
        const bool held = unreadablefigures::write(*f.db.server, k, QLatin1String(u.table),
                                                   QLatin1String(u.figure), where);
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        QCOMPARE(billfigures::unreadableBills(
                     f.db.rado(), {billfigures::rentTables(everyFigure), f.lease.ht_bh, 0}),
                 QStringList());
        for (const StatementWindowSpec &spec : statementWindows())
            worksOutReadable(f, spec);
        THtzfjs ledger(f.db.rado(), 0);
        QVERIFY(ledger.LoadContract(f.lease.ht_bh));
        ledger.SetReadsReceipts(true);
        ledger.SetPeriod(rentscenario::start, rentscenario::end);
        ledger.Calculate();
    }
};

QINTRA_TEST(TestUnreadableFigures)
#include "tst_unreadablefigures.moc"
