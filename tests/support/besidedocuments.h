#pragma once

#include "devicemodels.h"
#include "fieldvalue.h"
#include "finalsettlementwindow.h"
#include "heldcommits.h"
#include "lossbill.h"
#include "materialwriteoff.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "shownmessages.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTest>

// The documents that keep rows beside their header and lines, as the tests of a lost commit
// answer fill, change and read them back: each works on the rules object (or window) it is
// handed, a window's own or one of its own.

// One new document of a kind in a program, filled and ready to save; the operator may change
// it, and what the server holds of the documents made since is read back to compare.
class NewDocument
{
public:
    virtual ~NewDocument() = default;
    virtual bool save() = 0;
    // Notes what the window holds as it saves, where a saved window no longer shows it.
    virtual void noteHeld() {}
    virtual QString savedText() const { return QStringLiteral("保存成功！"); }
    virtual const char *headerTable() const = 0;
    virtual const char *headerKey() const = 0;
    // What the operator corrects after the answer: a figure, or one line more.
    virtual void change() = 0;
    // What another operator changes in the documents stored after key `before`; only the
    // kinds whose rows are edited in place are.
    virtual void editElsewhere(RemoteConnection &, qint64) const
    {
        QFAIL("this kind's stored rows are not edited elsewhere");
    }
    // The contract the document names, 0 for none.
    virtual int contract() const { return 0; }
    // What the window holds, as the statement of stored() reads it back.
    virtual QString shown() = 0;
    // Whether the save works the document out again, so that what the window shows before it
    // need not be what is stored (it shows that after it).
    virtual bool worksOutAgain() const { return false; }
    // The documents stored after key `before`, as one text.
    virtual QString stored(RemoteConnection &rado, qint64 before) const = 0;
    // How many documents are stored after key `before`.
    virtual qint64 documents(RemoteConnection &rado, qint64 before) const
    {
        return fieldvalue::toInteger(
            rado.query(QStringLiteral("select count(*) from %1 where %2>:b")
                           .arg(QLatin1String(headerTable()), QLatin1String(headerKey())),
                       {{"b", before}})
                .rows[0][0]);
    }
    // Another window deletes what the first try stored, with its rows.
    virtual void deleteStored(RemoteConnection &rado, qint64 before) const
    {
        rado.exec(QStringLiteral("delete from %1 where %2>:b")
                      .arg(QLatin1String(headerTable()), QLatin1String(headerKey())),
                  {{"b", before}});
    }
};

// The greatest key of the documents of `document`'s kind stored now.
inline qint64 lastKey(RemoteConnection &rado, const NewDocument &document)
{
    return fieldvalue::toInteger(rado.query(QStringLiteral("select coalesce(max(%1),0) from %2")
                                                .arg(QLatin1String(document.headerKey()),
                                                     QLatin1String(document.headerTable())))
                                     .rows[0][0]);
}

// One case of a lost commit answer on a new document: its first save, whose answer is lost as
// `lost` (the server's commit held by `holds`, or the server gone through `gone`, whose relay the
// program talks through), what happens `meanwhile`, and the save again. Where the commit ends
// within the server's wait, the operator hears it was saved and it is stored once. Otherwise
// the operator hears "may not be done"; saved again once the commit ended, or while it still
// runs, the operator hears it was saved, it is stored once, and what is stored is what the
// window shows: its own figures, or another operator's where the window was left as it was.
inline void loseAnswerAndSaveAgain(NewDocument &document, RemoteConnection &counter,
                                   const CommitHolds &holds, ServerGoneAtCommit *gone,
                                   LostAnswer lost, Meanwhile meanwhile, ShownMessages &boxes)
{
    const qint64 before = lastKey(counter, document);
    const QString saved = document.savedText();
    const QStringList toldSaved = saved.isEmpty() ? QStringList() : QStringList{saved};
    boxes.texts.clear();
    if (gone)
        gone->arm();
    else
        QVERIFY(holds.holdNextCommit(lost));
    document.save();
    const QStringList firstAnswer = boxes.texts;
    boxes.texts.clear();
    if (lost == LostAnswer::EndsWithinWait) {
        qInfo("told %s; stored %s, window %s", qPrintable(firstAnswer.join(u'|')),
              qPrintable(document.stored(counter, before)), qPrintable(document.shown()));
        QCOMPARE(firstAnswer, toldSaved);
        QCOMPARE(document.documents(counter, before), 1);
        QCOMPARE(document.stored(counter, before), document.shown());
        return;
    }
    if (gone)
        QVERIFY(gone->serverBack());
    else if (lost == LostAnswer::HeldPastWait)
        QVERIFY(holds.letGo([&] { return document.documents(counter, before) > 0; }));
    const QString firstStored = document.stored(counter, before);
    if (meanwhile == Meanwhile::EditedElsewhere ||
        meanwhile == Meanwhile::ChangedAndEditedElsewhere)
        document.editElsewhere(counter, before);
    const QString editedElsewhere = document.stored(counter, before);
    if (meanwhile == Meanwhile::Changed || meanwhile == Meanwhile::ChangedAndEditedElsewhere)
        document.change();
    if (meanwhile == Meanwhile::DeletedElsewhere)
        document.deleteStored(counter, before);
    const QString windowBefore = document.shown();
    document.save();
    const QString stored = document.stored(counter, before);
    qInfo("first told %s, stored %s; window then %s; told %s; stored %s, window %s",
          qPrintable(firstAnswer.join(u'|')), qPrintable(firstStored), qPrintable(windowBefore),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored), qPrintable(document.shown()));
    QCOMPARE(firstAnswer, QStringList{RemoteConnection::mayNotBeDoneMessage()});
    QCOMPARE(boxes.texts, toldSaved);
    QCOMPARE(document.documents(counter, before), 1);
    QCOMPARE(stored, document.shown());
    if (!document.worksOutAgain())
        QCOMPARE(stored, meanwhile == Meanwhile::EditedElsewhere ? editedElsewhere : windowBefore);
    if (meanwhile == Meanwhile::EditedElsewhere)
        QVERIFY(editedElsewhere != firstStored);
}

inline QString textOf(const ResultSet &r)
{
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << fieldvalue::toText(v);
        rows << values.join(u'/');
    }
    return rows.join(u'|');
}

// A contract of its own, leasing out `pieces` pieces of 6 m tube (spec 1), priced at 18: the
// loss bill and the write-off take them back.
inline int contractWithTubesOut(RemoteConnection &rado, int htBh, int pieces)
{
    rado.exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,htlx,sbht) values(:h,:n,1,'迟到工地',1,1)",
              {{"h", htBh}, {"n", QStringLiteral("HT-迟到%1").arg(htBh)}});
    rado.exec("insert into zfbz(ht_bh,cl_bh,zjjg,jz) values(:h,1,'0.01','18')", {{"h", htBh}});
    const QVariant bill = rado.exec("insert into fldzz(ht_bh,ck_bh,dj_lx,rq) values(:h,1,0,:d)",
                                    {{"h", htBh}, {"d", QDate(2024, 6, 1)}})
                              .newId;
    rado.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(:b,1,:n)", {{"b", bill}, {"n", pieces}});
    return htBh;
}

inline QString general(const QVariant &value)
{
    return fieldvalue::toDecimal(value).normalized().toString();
}

// A loss of all 10 pieces out on a contract of its own, which the operator corrects to 9. What
// is compared: the pieces of the loss, and the receipts of kind 1 on the contract with their
// pieces (one receipt of the loss's pieces).
class NewLoss : public NewDocument
{
public:
    // On a contract `contract` of its own, which it makes through `rado`.
    NewLoss(LossBill &bill, RemoteConnection &rado, int contract = 961)
        : m_bill(bill), m_contract(contract)
    {
        contractWithTubesOut(rado, m_contract, 10);
        m_bill.LoadBill(0);
        m_bill.setContract(m_contract, QStringLiteral("HT-迟到%1").arg(m_contract),
                           QStringLiteral("客户"), QStringLiteral("迟到工地"));
        setPieces(10);
    }
    bool save() override { return m_bill.save(); }
    const char *headerTable() const override { return "tpdzz"; }
    const char *headerKey() const override { return "dj_bh"; }
    void change() override
    {
        m_bill.beginEditing();
        setPieces(9);
    }
    // Another operator's loss of 7 pieces, its receipt with it.
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update tpdmxz set js=7 where dj_bh>:b", {{"b", before}});
        rado.exec("update sldmxz set sl=7 where dj_bh in (select dj_bh from sldzz where ht_bh=:h "
                  "and dj_lx=1)",
                  {{"h", m_contract}});
    }
    int contract() const override { return m_contract; }
    QString shown() override
    {
        m_bill.ADO_mxz_x().locate("clgg_bh", QVariantList{1});
        const qint64 pieces = m_bill.ADO_mxz_x().fieldByName("js")->asInteger();
        return QStringLiteral("%1|1/%1").arg(pieces);
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        const ResultSet r =
            rado.query("select (select coalesce(sum(js),0) from tpdmxz where dj_bh>:b),"
                       "(select count(*) from sldzz where ht_bh=:h and dj_lx=1),"
                       "(select coalesce(sum(sl),0) from sldmxz where dj_bh in "
                       "(select dj_bh from sldzz where ht_bh=:k and dj_lx=1))",
                       {{"b", before}, {"h", m_contract}, {"k", m_contract}});
        return QStringLiteral("%1|%2/%3")
            .arg(general(r.rows[0][0]), general(r.rows[0][1]), general(r.rows[0][2]));
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("delete from sldmxz where dj_bh in (select dj_bh from sldzz where ht_bh=:h "
                  "and dj_lx=1)",
                  {{"h", m_contract}});
        rado.exec("delete from sldzz where ht_bh=:h and dj_lx=1", {{"h", m_contract}});
        rado.exec("delete from tpdmxz where dj_bh>:b", {{"b", before}});
        NewDocument::deleteStored(rado, before);
    }

private:
    void setPieces(qint64 pieces)
    {
        QVERIFY(m_bill.ADO_mxz_x().locate("clgg_bh", QVariantList{1}));
        m_bill.ADO_mxz_x().edit();
        m_bill.ADO_mxz_x().fieldByName("js")->setInteger(pieces);
        m_bill.ADO_mxz_x().post();
    }

    LossBill &m_bill;
    const int m_contract;
};

// A write-off of the 40 pieces still out on a contract of its own for a fee of 100, to which
// the operator adds a group of a fee of 20 alone. What is compared: the fee and material lines
// by group, and the receipts of kind 2 on the contract with their pieces.
class NewWriteOff : public NewDocument
{
public:
    // On a contract `contract` of its own, which it makes through `rado`.
    NewWriteOff(MaterialWriteOff &writeOff, RemoteConnection &rado, int contract = 962)
        : m_writeOff(writeOff), m_contract(contract)
    {
        contractWithTubesOut(rado, m_contract, 40);
        m_writeOff.takeContract({m_contract, true}, QStringLiteral("HT-迟到%1").arg(m_contract),
                                QStringLiteral("客户"), QStringLiteral("迟到工地"));
        QCOMPARE(m_writeOff.rightRows().recordCount(), 1);
        m_writeOff.toggle(m_writeOff.rightRows(), 0);
        m_writeOff.recordGroup(WriteOffFee{0, QStringLiteral("钢管"), Decimal(40), Decimal(18),
                                           Money::fromDecimal(Decimal(100))},
                               true);
    }
    bool save() override
    {
        noteHeld();
        return m_writeOff.save();
    }
    void noteHeld() override { m_held = held(); }
    const char *headerTable() const override { return "clzsgl"; }
    int contract() const override { return m_contract; }
    const char *headerKey() const override { return "dj_bh"; }
    void change() override
    {
        m_writeOff.recordGroup(WriteOffFee{0, QStringLiteral("赔偿"), Decimal(1), Decimal(20),
                                           Money::fromDecimal(Decimal(20))},
                               false);
    }
    // A saved write-off is not shown again: what the window held is what it last showed.
    QString shown() override { return m_writeOff.pending().isEmpty() ? m_held : held(); }
    // The groups the window holds, as stored() reads them back.
    QString held() const
    {
        const WriteOffPending &pending = m_writeOff.pending();
        QStringList fees, materials;
        Decimal receipted;
        for (const WriteOffFee &fee : pending.fees)
            fees << QStringLiteral("%1/%2/%3")
                        .arg(fee.group)
                        .arg(fee.fymc, general(QVariant::fromValue(fee.fy)));
        for (const WriteOffMaterial &m : pending.materials) {
            materials << QStringLiteral("%1/%2/%3/%4")
                             .arg(m.group)
                             .arg(m.lx)
                             .arg(m.clggBh)
                             .arg(general(QVariant::fromValue(m.sl)));
            if (m.lx == 2)
                receipted += m.sl;
        }
        return QStringLiteral("%1;%2;%3/%4")
            .arg(fees.join(u','), materials.join(u','))
            .arg(receipted.isZero() ? 0 : 1)
            .arg(general(QVariant::fromValue(receipted)));
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        QStringList fees, materials;
        const ResultSet f = rado.query("select f_dj_bh,fymc,fy from clzsglFlb where dj_bh>:b "
                                       "order by f_dj_bh",
                                       {{"b", before}});
        for (const QVariantList &row : f.rows)
            fees << QStringLiteral("%1/%2/%3")
                        .arg(fieldvalue::toInteger(row[0]))
                        .arg(row[1].toString(), general(row[2]));
        const ResultSet m = rado.query("select Fdj_bh,lx,clgg_bh,sl from clzsglmxz where "
                                       "dj_bh>:b order by Fdj_bh,lx",
                                       {{"b", before}});
        for (const QVariantList &row : m.rows)
            materials << QStringLiteral("%1/%2/%3/%4")
                             .arg(fieldvalue::toInteger(row[0]))
                             .arg(fieldvalue::toInteger(row[1]))
                             .arg(fieldvalue::toInteger(row[2]))
                             .arg(general(row[3]));
        const ResultSet r =
            rado.query("select (select count(*) from sldzz where ht_bh=:h and dj_lx=2),"
                       "(select coalesce(sum(sl),0) from sldmxz where dj_bh in "
                       "(select dj_bh from sldzz where ht_bh=:k and dj_lx=2))",
                       {{"h", m_contract}, {"k", m_contract}});
        return QStringLiteral("%1;%2;%3/%4")
            .arg(fees.join(u','), materials.join(u','), general(r.rows[0][0]),
                 general(r.rows[0][1]));
    }
    // "撤消折算".
    void deleteStored(RemoteConnection &rado, qint64) const override
    {
        for (const BoundStatement &s : WriteOffBook::undo(m_contract))
            rado.exec(s.sql, s.params);
    }

private:
    MaterialWriteOff &m_writeOff;
    const int m_contract;
    QString m_held;
};

// A new equipment model whose rent the operator corrects. What is compared: name, designation
// and rent of each model stored, with its rows of specification and extension.
class NewModel : public NewDocument
{
public:
    explicit NewModel(DeviceModelEditor &editor) : m_editor(editor)
    {
        m_editor.LoadModel(0);
        m_editor.edit();
        const QVariantMap values{{"clmc", "施工升降机"}, {"clgg", "SC200"},  {"jsdw", "台"},
                                 {"rzj", "420"},         {"cljz", "260000"}, {"js_dw", 1},
                                 {"jcf", "6000"},        {"rj", "SJJ"},      {"pzh", "SB-迟到"}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_editor.model().fieldByName(it.key())->setValue(it.value());
    }
    bool save() override { return m_editor.save(); }
    const char *headerTable() const override { return "clmc"; }
    const char *headerKey() const override { return "cl_bh"; }
    void change() override
    {
        m_editor.edit();
        m_editor.model().fieldByName("rzj")->setValue(QStringLiteral("480"));
    }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update clmc set rzj=999 where cl_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        DataSet &m = m_editor.model();
        return QStringLiteral("%1/%2/%3/1/1")
            .arg(m.fieldByName("clmc")->asString(), m.fieldByName("clgg")->asString(),
                 general(m.fieldByName("rzj")->value()));
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        QStringList models;
        const ResultSet r =
            rado.query("select clmc,(select min(clgg) from clbz where clbz.cl_bh=clmc.cl_bh),rzj,"
                       "(select count(*) from clbz where clbz.cl_bh=clmc.cl_bh),"
                       "(select count(*) from cl_sb where cl_sb.cl_bh=clmc.cl_bh) from clmc "
                       "where cl_bh>:b order by cl_bh",
                       {{"b", before}});
        for (const QVariantList &row : r.rows)
            models << QStringLiteral("%1/%2/%3/%4/%5")
                          .arg(row[0].toString(), row[1].toString(), general(row[2]),
                               general(row[3]), general(row[4]));
        return models.join(u'|');
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        for (const char *table : {"cl_sb", "clbz"})
            rado.exec(QStringLiteral("delete from %1 where cl_bh>:b").arg(QLatin1String(table)),
                      {{"b", before}});
        NewDocument::deleteStored(rado, before);
    }

private:
    DeviceModelEditor &m_editor;
};

// The final settlement of the demonstration's lease-out contract on 30 June, the deposit
// offset; the operator corrects the day and settles again. What is compared: the day, the
// receivable total and the number of lines; the settlement is stored once when the contract
// has one receipt "支付所有费用".
class NewSettlement : public NewDocument
{
public:
    // Of contract `contract` numbered `number`.
    explicit NewSettlement(TFormhtzjz &window, int contract = 1,
                           const QString &number = QStringLiteral("HT001"))
        : m_window(window), m_contract(contract)
    {
        m_window.Contract->take({m_contract, number, "客户", "工地", "租出"});
        m_window.CheckDeposit->setChecked(true);
        settleOn(QDate(2024, 6, 30));
    }
    bool save() override { return m_window.SaveClick(); }
    const char *headerTable() const override { return "htkzb"; }
    const char *headerKey() const override { return "ht_bh"; }
    void change() override { settleOn(QDate(2024, 7, 31)); }
    int contract() const override { return m_contract; }
    // A statement worked out while this window's earlier settlement stands counts that
    // settlement's own closing rows: the save undoes it and settles again.
    bool worksOutAgain() const override { return true; }
    QString shown() override
    {
        const finalsettlement::Statement &s = m_window.statement();
        return figures(s.SettleDate, s.ReceivableTotal, s.lines.size());
    }
    QString stored(RemoteConnection &rado, qint64) const override
    {
        const ResultSet r = rado.query("select js_rq,jsfy,(select count(*) from zjzqd where "
                                       "ht_bh=:l) from htkzb where ht_bh=:h and zjs=1",
                                       {{"h", m_contract}, {"l", m_contract}});
        if (r.rows.isEmpty())
            return QString();
        return figures(r.rows[0][0].toDate(),
                       Money::fromDecimal(rentvalues::decimalOf(r.rows[0][1], 4)),
                       fieldvalue::toInteger(r.rows[0][2]));
    }
    qint64 documents(RemoteConnection &rado, qint64) const override
    {
        return fieldvalue::toInteger(
            rado.query("select count(*) from jf where ht_bh=:h and bz='支付所有费用'",
                       {{"h", m_contract}})
                .rows[0][0]);
    }
    // "取消总结算" in "结清合同管理".
    void deleteStored(RemoteConnection &rado, qint64) const override
    {
        for (const BoundStatement &s : finalsettlement::cancel(m_contract))
            rado.exec(s.sql, s.params);
    }

private:
    static QString figures(const QDate &day, Money receivable, qint64 lines)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(day.toString(Qt::ISODate), receivable.toString())
            .arg(lines);
    }
    void settleOn(const QDate &day)
    {
        m_window.DateJsrq->setDate(day);
        m_window.SettleClick();
    }

    TFormhtzjz &m_window;
    const int m_contract;
};
