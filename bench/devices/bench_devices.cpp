// The device profit table over 2,000 devices, 30 expense types and 200,000 expense records:
// its "统计" (every device, the grouped sums, the table with a column per type) through a real
// appserver, against the same grouped query read into a hash on the same connection in the
// same run.
//
//   bench_devices      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the table's median time over the plain query's) and
// "ratio: X" for the worst backend.
#include "deviceprofit.h"
#include "medianseconds.h"
#include "remoteconnection.h"
#include "tdata.h"
#include "testserver.h"
#include "voicerecorder.h"
#include "windowbench.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdio>

namespace
{

constexpr int Devices = 2000;
constexpr int Types = 30;
constexpr int Records = 200000;
const QDate first(2024, 1, 1);

// Forty models of fifty devices each, thirty types, and the records spread over the devices
// and types, a twelfth of them on one day of each month of the year.
void fill(RemoteConnection &c)
{
    const QString range = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                         "from n where i<%1) ");
    c.begin();
    c.exec(range.arg(40) + "insert into clmc(cl_bh,clmc,jsdw,fldw,sbht) "
                           "select 100+i,'设备'||i,'台','台',2 from n");
    c.exec(range.arg(40) + "insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) "
                           "select 100+i,100+i,'型号'||i,1,1 from n");
    c.exec(range.arg(Devices) + "insert into device_hao(device_bh,device_no,cl_bh) "
                                "select 100+i,'SB-'||i,101+(i%40) from n");
    c.exec(range.arg(Types) + "insert into device_cflx(bh,zflx) select 100+i,'杂费'||i from n");
    // Dates are computed here and bound, a month at a time.
    const int perMonth = Records / 12;
    for (int m = 0; m < 12; ++m)
        c.exec(range.arg(perMonth) +
                   "insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                   "select 'JF'||i,:d,101+((i/67)%30),10+(i%97),101+(i%2000) from n",
               {{"d", first.addMonths(m).addDays(m % 27)}});
    c.commit();
}

double run(TestServer::Backend backend)
{
    TestServer server(backend);
    Tdata data;
    data.RADO().open(server.options());
    const QString name = TestServer::backendName(backend);
    QElapsedTimer filling;
    filling.start();
    fill(data.RADO());
    std::printf("%s: records written in %.1f s\n", qPrintable(name), filling.elapsed() / 1e3);

    const QDate last = first.addYears(1).addDays(-1);
    int plainRows = 0;
    const double plainSeconds = medianSeconds([&] {
        const ResultSet sums = data.RADO().query(
            QStringLiteral("select cflx,device_bh,sum(fy) as fy from device_cf "
                           "where rq>=:kssj and rq<:jssj group by cflx,device_bh"),
            {{QStringLiteral("kssj"), first}, {QStringLiteral("jssj"), last.addDays(1)}});
        QHash<int, QHash<int, QVariant>> byDevice;
        for (const QVariantList &row : sums.rows)
            byDevice[row.value(1).toInt()][row.value(0).toInt()] = row.value(2);
        plainRows = int(sums.rows.size());
    });
    DeviceProfitTable table(data.RADO());
    VoiceRecorder voice;
    const double timed = medianSeconds([&] { table.run(first, last, voice); });
    const int shown = table.rows().recordCount();
    if (shown < Devices)
        qFatal("the table shows %d rows", shown);
    std::printf("%s: grouped query %.1f ms (%d rows), profit table %.1f ms (%d rows)\n",
                qPrintable(name), plainSeconds * 1e3, plainRows, timed * 1e3, shown);
    return timed / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
