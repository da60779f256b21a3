// The current stock summary of a warehouse over 1,000,000 bill lines of every kind through a
// real appserver, against one plain sum of the pieces of the same lines in the same run.
//
//   bench_stock           SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X": the summary's best time over the plain sum's, the two
// timed in turn.
#include "currentstock.h"
#include "medianseconds.h"
#include "stockrule.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int Lines = 1000000;
constexpr int LinesPerBill = 50;
constexpr int Specifications = 300;

// Each kind's share of the lines, in per mille: issues and returns make up most of a
// leasing company's movements.
struct Share {
    const StockRule::Member *member;
    int perMille;
};

QList<Share> shares(const StockRule &rule)
{
    const QList<int> perMille{300, 40, 40, 40, 340, 40, 40, 40, 40, 40, 40};
    QList<Share> out;
    for (int i = 0; i < rule.members().size(); ++i)
        out.push_back({&rule.members()[i], perMille[i]});
    return out;
}

// Text with {name} tokens filled in; SQL's own % stays as written.
QString filled(QString sql, const QList<std::pair<const char *, QString>> &tokens)
{
    for (const auto &[token, value] : tokens)
        sql.replace(QLatin1Char('{') + QLatin1String(token) + QLatin1Char('}'), value);
    return sql;
}

// Bills of every kind, nine in ten in warehouse 1, the rest in warehouse 2; their lines over
// `Specifications` specifications of thirty material names. A tenth of the bills whose kind
// counts only as kind 0 are of kind 1, as loss compensations write them.
void fill(RemoteConnection &c, const StockRule &rule)
{
    c.begin();
    c.exec("insert into ck(ck_bh,ckmc) values(1,'一号仓'),(2,'二号仓')");
    c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<30) "
           "insert into clmc(cl_bh,clmc,fldw,jsdw,cljz) "
           "select i,'材料'||i,'根','米',i from n");
    c.exec(filled("with recursive n(i) as (select 1 union all select i+1 from n where i<{s}) "
                  "insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) "
                  "select i,1+i%30,'规格'||i,1+i%7,2+i%5 from n",
                  {{"s", QString::number(Specifications)}}));
    int firstBill = 1;
    for (const Share &s : shares(rule)) {
        const int lines = Lines / 1000 * s.perMille;
        const int bills = lines / LinesPerBill;
        const StockRule::Member &m = *s.member;
        QString kind, kindValue;
        if (m.test == StockRule::HeaderTest::TransferOut ||
            m.test == StockRule::HeaderTest::TransferIn) {
            kind = QStringLiteral(",db_lx");
            kindValue = m.test == StockRule::HeaderTest::TransferOut ? QStringLiteral(",1")
                                                                     : QStringLiteral(",2");
        } else if (m.test == StockRule::HeaderTest::KindZero) {
            kind = QStringLiteral(",dj_lx");
            kindValue = QStringLiteral(",case when i%10=0 then 1 else 0 end");
        }
        const QList<std::pair<const char *, QString>> tokens{
            {"header", m.header},
            {"lines", m.lines},
            {"quantity", m.quantity},
            {"kind", kind},
            {"kindValue", kindValue},
            {"first", QString::number(firstBill)},
            {"last", QString::number(firstBill + bills - 1)},
            {"lastLine", QString::number(lines - 1)},
            {"perBill", QString::number(LinesPerBill)},
            {"specs", QString::number(Specifications)}};
        c.exec(filled("with recursive n(i) as (select {first} union all select i+1 from n "
                      "where i<{last}) insert into {header}(dj_bh,ck_bh{kind}) "
                      "select i,case when i%10=0 then 2 else 1 end{kindValue} from n",
                      tokens));
        // Line numbers are unique over every table, so that identity keys never collide.
        c.exec(filled("with recursive n(i) as (select 0 union all select i+1 from n "
                      "where i<{lastLine}) insert into {lines}(dj_bh,bh,clgg_bh,{quantity}) "
                      "select {first}+i/{perBill},({first}-1)*{perBill}+i,1+(i*7)%{specs},"
                      "1+i%9 from n",
                      tokens));
        firstBill += bills;
    }
    c.commit();
}

QString plainSum(const StockRule &rule)
{
    QStringList tables, selects;
    for (const StockRule::Member &m : rule.members())
        if (!tables.contains(m.lines)) {
            tables << m.lines;
            selects << QStringLiteral("select %1 as sl from %2").arg(m.quantity, m.lines);
        }
    return QStringLiteral("select sum(sl) from (%1) t").arg(selects.join(u" union all "));
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    auto connection = server.connect();
    const StockRule rule;
    QElapsedTimer filling;
    filling.start();
    fill(*connection, rule);
    const QString name = TestServer::backendName(backend);
    std::printf("%s: %d bill lines written in %.1f s\n", qPrintable(name), Lines,
                filling.elapsed() / 1e3);

    const QString plainSql = plainSum(rule);
    QVariant total;
    const currentstock::Statement summary = currentstock::summary(1);
    qsizetype rows = 0;
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, timed] = alternateBest(
        [&] { total = connection->query(plainSql).rows.value(0).value(0); },
        [&] {
            rows = currentstock::summaryFigures(connection->query(summary.sql, summary.params))
                       .rows.size();
        });

    std::printf("plain sum: %.1f ms (%s), stock summary: %.1f ms (%lld rows)\n", plain * 1e3,
                qPrintable(total.toString()), timed * 1e3, qint64(rows));
    std::printf("ratio %s: %.2f\n", qPrintable(name), timed / plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (TestServer::Backend backend : TestServer::backends())
        run(backend);
    return 0;
}
