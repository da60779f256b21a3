#include "datamodule.h"

#include "clock.h"
#include "fieldvalue.h"
#include "operatorvoice.h"
#include "operatorwait.h"
#include "savetransaction.h"
#include "schemaupgrade.h"
#include "writecheck.h"

namespace
{

// The warehouse list: every warehouse in use, narrowed to the operator's own one. In the order
// of their keys: PostgreSQL hands rows out in the order it stores them, and a save that takes a
// warehouse's row stores it anew at the end, which would move it in every list and picker.
const char WarehousesInUse[] =
    "select  ckbh,rtrim(ckmc) as ckmc,ckdh,ck_bh from ck where status='正常'";
const char WarehousesOrder[] = " order by ck_bh";

QVariant output(const ProcResult &result, const QString &name)
{
    for (auto it = result.outputs.begin(); it != result.outputs.end(); ++it) {
        QString key = it.key();
        while (key.startsWith(u'@') || key.startsWith(u':'))
            key.remove(0, 1);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// What a number's own save tells: kept, and thrown to whoever drew the number.
class KeptFailure : public OperatorVoice
{
public:
    QString kept;

protected:
    void say(const QString &text, Tone) override { kept = text; }
    bool pose(const QString &, Tone) override { return false; }
};

// The shared scratch queries are left closed by whoever used them, also on a failure.
class ClosedAfterUse
{
public:
    explicit ClosedAfterUse(Query &query) : m_query(query) {}
    ~ClosedAfterUse() { m_query.close(); }
    ClosedAfterUse(const ClosedAfterUse &) = delete;
    ClosedAfterUse &operator=(const ClosedAfterUse &) = delete;

private:
    Query &m_query;
};

} // namespace

DataModule::DataModule(OperatorVoice &voice, const QString &reportDir)
    : m_voice(voice), m_reports(reportDir), m_htzl(&m_rado), m_ck(&m_rado), m_ck2(&m_rado),
      m_zxd(&m_rado), m_dq(&m_rado), m_khda(&m_rado), m_rkhda(&m_rado), m_cl(&m_rado),
      m_temp(&m_rado), m_qry2(&m_rado), m_rAdoTmp(&m_rado)
{
    // A missing template offers the designer to the administrator alone.
    m_reports.setMayDesign([this] { return m_login.isAdministrator(); });
    // The contracts in force with their customer: what the bill windows look up by contract.
    // The customer id stays a number, so it meets khda.kh_bh as a key.
    m_htzl.setSql(QStringLiteral(
        "select htkzb.ht_bh,htkzb.khdabh as khdabh,ltrim(rtrim(htkzb.htbh)) as htbh,\n"
        "ltrim(rtrim(gcmc)) as gcmc,ltrim(rtrim(htkzb.lxr)) as lxr,\n"
        "coalesce(clyf,0) as clyf,coalesce(xcf,0) as xcf,coalesce(scf,0) as scf,\n"
        "coalesce(df,0) as df,coalesce(yszddw,0) as yszddw,khqc as khmc,gcdz,lxdh,lxsj ,htlx \n"
        "from htzl,htkzb,khda where htzl.ht_bh=htkzb.ht_bh and khda.kh_bh=htkzb.khdabh and "
        "bz=0 order by khqc\n"));
    m_ck.setSql(QString::fromUtf8(WarehousesInUse) + QLatin1String(WarehousesOrder));
    m_ck.events().beforeOpen.add([this](DataSet &) { ADO_CKBeforeOpen(); });
    m_ck2.setSql(QString::fromUtf8(WarehousesInUse) + QLatin1String(WarehousesOrder));
    m_zxd.setSql(QStringLiteral("select nblwhtbh,rtrim(cbf) as cbf,kssj,jssj,nbht_bh\n"
                                " from nblwhtzl where ht_lx=2 order by nbht_bh"));
    m_dq.setSql(QStringLiteral("select rtrim(qymc) as qymc,yf,dq_bh from nbyfbz order by yf"));
    const QString customers = QStringLiteral(
        "select khdm,kh_bh,rtrim(khqc) as khqc,frdb,dwdh1,dwdz,lxr from khda order by kh_bh");
    m_khda.setSql(customers);
    m_rkhda.setSql(customers);
    m_cl.setSql(QStringLiteral("select * from yscl order by cz"));
    m_rAdoTmp.setSql(QStringLiteral("select  ckbh,rtrim(ckmc) as ckmc,ckdh,ck_bh from ck\n"
                                    "where ck_bh = :ckbh"));
    operatorwait::watch(m_rado);
    writecheck::watch(m_rado);
}

DataModule::~DataModule()
{
    writecheck::unwatch(m_rado);
    operatorwait::unwatch(m_rado);
}

QString DataModule::ADO_CKBeforeOpen()
{
    QString sql = QString::fromUtf8(WarehousesInUse);
    if (!m_login.mayUseAllWarehouses())
        sql += QStringLiteral(" and ck_bh = :ck_bh");
    sql += QLatin1String(WarehousesOrder);
    m_ck.setSql(sql);
    if (!m_login.mayUseAllWarehouses())
        m_ck.setParam(QStringLiteral("ck_bh"), m_login.CurUserCkBh);
    return sql;
}

QString DataModule::GetNewBillNo(const QString &type)
{
    QString number;
    const auto draw = [&] {
        const ProcResult result = m_rado.callProc(
            QStringLiteral("Get_djbh"), {{QStringLiteral("@djlx"), type},
                                         {QStringLiteral("@gsbm"), 1},
                                         {QStringLiteral("@xdjbh"), QStringLiteral("1")}});
        number = output(result, QStringLiteral("xdjbh")).toString();
    };
    // Drawing a number writes the server's counter: a statement of the save that draws it, or a
    // save of its own when a document is started (a number whose answer was lost is a gap in
    // the numbers, never a number given twice).
    if (m_rado.inTransaction()) {
        draw();
        return number;
    }
    KeptFailure failure;
    QByteArray stillRunning;
    if (!savetransaction::run(
            m_rado,
            {.statements = draw, .failed = [&](const QString &text) { failure.kept = text; }},
            failure, stillRunning))
        throw RemoteError(failure.kept.isEmpty() ? QStringLiteral("无法取得新单据号")
                                                 : failure.kept);
    return number;
}

int DataModule::FindContractByNo(const QString &text, OperatorVoice &voice)
{
    if (text.trimmed().isEmpty())
        return 0;
    // Any contract whose number contains the text as typed, settled and deleted ones too.
    const QString pattern = u'%' + text + u'%';
    const ClosedAfterUse closer(m_qry2);
    m_qry2.setSql(QStringLiteral("select count(*) as cc from htkzb where htbh like :_htbh"));
    m_qry2.setParam(QStringLiteral("_htbh"), pattern);
    m_qry2.open();
    const qint64 count = fieldvalue::toInteger(m_qry2.fieldByName(QStringLiteral("cc"))->value());
    if (count == 0) {
        voice.tell(QStringLiteral("对不起，你输入的合同编号，系统中不存在！请重新输入！"));
        return 0;
    }
    if (count >= 2) {
        voice.tell(QStringLiteral("对不起，你输入的合同编号，系统中存在多个！请重新输入！"));
        return 0;
    }
    m_qry2.setSql(QStringLiteral("select ht_bh from htkzb where htbh like :_htbh"));
    m_qry2.setParam(QStringLiteral("_htbh"), pattern);
    m_qry2.open();
    if (m_qry2.isEmpty())
        return 0;
    return int(fieldvalue::toInteger(m_qry2.fieldByName(QStringLiteral("ht_bh"))->value()));
}

int DataModule::GetFirstCkBh()
{
    // The first by key: PostgreSQL hands rows out in the order it stores them, and a save that
    // takes a warehouse's row stores it anew, so without an order each bill saved would move the
    // next bill's warehouse.
    const ResultSet r = m_rado.query(QStringLiteral("select ck_bh from ck order by ck_bh limit 1"));
    return r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, QStringLiteral("ck_bh"))));
}

bool DataModule::HasRepairStandard(int clgg_bh, int lx_bh)
{
    const ResultSet r =
        m_rado.query(QStringLiteral("select count(*) as cc from xlbz,"
                                    "(select cl_bh from clbz where clgg_bh=:_clgg_bh limit 1) cl "
                                    " where cl.cl_bh=xlbz.cl_bh and lx_bh=:_lx_bh "),
                     {{QStringLiteral("_clgg_bh"), clgg_bh}, {QStringLiteral("_lx_bh"), lx_bh}});
    return !r.rows.isEmpty() && fieldvalue::toInteger(r.value(0, QStringLiteral("cc"))) > 0;
}

QString DataModule::GetCkName(int ck_bh)
{
    const ClosedAfterUse closer(m_rAdoTmp);
    m_rAdoTmp.close();
    m_rAdoTmp.setParam(QStringLiteral("ckbh"), ck_bh);
    m_rAdoTmp.open();
    if (m_rAdoTmp.isEmpty())
        return QString();
    return fieldvalue::toText(m_rAdoTmp.fieldByName(QStringLiteral("ckmc"))->value());
}

Report &DataModule::NewReport()
{
    m_reports.clearReport();
    return ACReport();
}

void DataModule::useNoPrintButtons()
{
    ACReport().setPreviewButtons(ReportService::noPrintButtons());
}

void DataModule::useInitButtons()
{
    ACReport().setPreviewButtons(ReportService::initButtons());
}

void DataModule::BeginOperLog()
{
    m_operLog.begin();
}

void DataModule::LogParams(const QString &text, const LogParamList &params)
{
    m_operLog.addStatement(text, params);
}

void DataModule::WriteOperLog(int djBh, const QString &djType, const QString &commandType,
                              const QString &djbh)
{
    m_operLog.end();
    const QString content = m_operLog.content();
    m_rado.exec(QStringLiteral("insert into oper_log(dj_bh,dj_type,oper_name,oper_time,"
                               "command_type,OperContent,djbh) values\n"
                               "(:_dj_bh,:_dj_type,:_oper_name,:_oper_time,:_command_type,"
                               ":_OperContent,:_djbh)"),
                {{QStringLiteral("_dj_bh"), djBh},
                 {QStringLiteral("_dj_type"), djType},
                 {QStringLiteral("_oper_name"), m_login.CurUserName},
                 {QStringLiteral("_oper_time"), Clock::now()},
                 {QStringLiteral("_command_type"), commandType},
                 {QStringLiteral("_OperContent"), content},
                 {QStringLiteral("_djbh"), djbh}});
    m_operLog.clear();
}

void DataModule::UpgradeDatabase(OperatorVoice &voice)
{
    m_temp.close();
    SchemaUpgrade(m_rado).run([&voice](const QString &message) { voice.tell(message); });
}
