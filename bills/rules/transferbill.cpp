#include "transferbill.h"

#include "datamodule.h"
#include "documentnumber.h"

namespace
{

// The in bills an out bill wrote.
const char *companions = "select dj_bh from dbdzz where dcd_dj_bh=:djbh and db_lx=2";

} // namespace

TransferBill::TransferBill(DataModule &data) : BillFrame(data, BillKind::Transfer) {}

bool TransferBill::isOutBill() const
{
    return !hasHeaderRow() || m_header.fieldByName(QStringLiteral("db_lx"))->asInteger() == 1;
}

int TransferBill::destination() const
{
    return int(m_header.fieldByName(QStringLiteral("ckck_bh"))->asInteger());
}

QString TransferBill::warehouseName(int ckBh)
{
    const ResultSet r = m_data.RADO().query(QStringLiteral("select ckmc from ck where ck_bh=:ck"),
                                            {{QStringLiteral("ck"), ckBh}});
    return r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString().trimmed();
}

void TransferBill::fillNewHeader(DataSet &header)
{
    header.fieldByName(QStringLiteral("db_lx"))->setInteger(1);
    header.fieldByName(QStringLiteral("ckck_bh"))->setInteger(-1);
}

void TransferBill::loaded()
{
    // A new bill is an out bill from the start, with its number.
    if (CurDjBh() == 0)
        editHeader();
}

bool TransferBill::readyToSave()
{
    const auto refused = [this](const char *message) {
        return stopSave({QString::fromUtf8(message)});
    };
    if (!hasHeaderRow())
        return refused("请选择出库仓库。");
    const qint64 source = m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger();
    if (CurDjBh() == 0 && destination() < 1)
        return refused("你选择的是直接出库方式,请选择目的仓库。");
    if (CurDjBh() == 0 && destination() == source)
        return refused("你选择的是直接出库方式,出库和入库仓库不能相同。");
    if (source < 1)
        return refused("请选择出库仓库。");
    return true;
}

// A warehouse deleted since it was chosen is looked up inside the save: a look-up before it
// would meet a server gone away with nobody to tell.
void TransferBill::checkHeader()
{
    if (warehouseName(int(m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger())).isEmpty())
        refuse(QStringLiteral("请选择出库仓库。"));
}

QVariant TransferBill::savedValue(const QString &column)
{
    if (column == u"bz" && CurDjBh() == 0)
        return headerText("bz") + QStringLiteral("【直接出库到】") + warehouseName(destination());
    return BillFrame::savedValue(column);
}

QVariant TransferBill::lineValue(const QString &column, int djBh)
{
    // Transfers move whole pieces.
    if (column == u"sl")
        return QVariant::fromValue(BillFrame::lineValue(column, djBh).value<Decimal>().rounded(0));
    return BillFrame::lineValue(column, djBh);
}

void TransferBill::writeCompanion(int djBh, bool wasSaved)
{
    if (!isOutBill())
        return;
    if (wasSaved) {
        const ResultSet r =
            m_data.RADO().query(QString::fromLatin1(companions), {{QStringLiteral("djbh"), djBh}});
        for (const QVariantList &row : r.rows) {
            const int inBill = row.value(0).toInt();
            run(QStringLiteral("update dbdzz set rq=:_rq where dj_bh=:djbh"),
                {{QStringLiteral("_rq"), savedValue(QStringLiteral("rq"))},
                 {QStringLiteral("djbh"), inBill}},
                Log::None);
            run(QStringLiteral("delete from dbdmxz where dj_bh=:djbh "),
                {{QStringLiteral("djbh"), inBill}}, Log::None);
            writeLines(inBill);
        }
        return;
    }
    // The in bill's number is drawn, never typed: one that a stored bill holds (an operator may
    // have typed it) is passed over, and the out bill is never blamed for it.
    const QString table = QLatin1String(kind().header);
    const QString column = QLatin1String(kind().numberColumn);
    const auto draw = [this](const QString &) {
        return m_data.GetNewBillNo(QLatin1String(kind().prefix));
    };
    QList<std::pair<QString, QVariant>> params{
        {QStringLiteral("_dbdbh"),
         documentnumber::freeNumber(m_data.RADO(), table, column, draw(QString()), draw)},
        {QStringLiteral("_ck_bh"), destination()},
        {QStringLiteral("_bz"),
         QStringLiteral("由调拨单【%1】直接出库自动生成单据").arg(headerText(kind().numberColumn))},
        {QStringLiteral("_db_lx"), 2},
        {QStringLiteral("_ckckbh"), -1},
        {QStringLiteral("_dcd_dj_bh"), djBh}};
    for (const char *column : {"rq", "kpr", "fhr", "dq_bh", "cph", "zxd"})
        params.append({u'_' + QLatin1String(column), savedValue(QLatin1String(column))});
    QVariant inBill;
    documentnumber::write(
        [&] {
            inBill = run(
                QStringLiteral("insert into dbdzz(dbdbh,ck_bh,bz,db_lx,ckck_bh,dcd_dj_bh,rq,kpr,"
                               "fhr,dq_bh,cph,zxd) values(:_dbdbh,:_ck_bh,:_bz,:_db_lx,:_ckckbh,"
                               ":_dcd_dj_bh,:_rq,:_kpr,:_fhr,:_dq_bh,:_cph,:_zxd) "),
                params, Log::None);
        },
        table, column, documentnumber::drawnTaken());
    writeLines(inBill.toInt());
}

// A new out bill writes its in bill into the destination, named as the window's list of
// destinations shows it.
void TransferBill::addNamedRows(namedcatalogues::Takes &takes)
{
    takes.add(namedcatalogues::Catalogue::Warehouse, destination(),
              m_data.ADOCK2()
                  .lookup(QStringLiteral("ck_bh"), {destination()}, QStringLiteral("ckmc"))
                  .toString());
}

void TransferBill::deleteCompanion(int djBh)
{
    const QList<std::pair<QString, QVariant>> bill{{QStringLiteral("djbh"), djBh}};
    run(QStringLiteral("delete from dbdmxz where dj_bh in (%1)").arg(QLatin1String(companions)),
        bill, Log::None);
    run(QStringLiteral("delete from dbdzz where dcd_dj_bh=:djbh and db_lx=2"), bill, Log::None);
}
