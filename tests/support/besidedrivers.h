#pragma once

#include "besidedocuments.h"
#include "contractchoice.h"
#include "devicewindows.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "finalsettlementwindow.h"
#include "heldcommits.h"
#include "losswindow.h"
#include "suspensionwindow.h"
#include "writeoffwindow.h"

#include <QDateEdit>
#include <functional>
#include <map>
#include <memory>

// The windows that write rows beside their document (besideWritingWindows()), each with the
// drivers that fill it as the operator fills it and save it by its own button: the saving
// tests try them after a lost answer, the walk of the menu's windows sees each commit a save.
namespace besidedrivers
{

// The contract of its own a case's document names.
inline int contractOf(int serial)
{
    return 5000 + serial;
}

// A contract of its own with its tubes out and the terms the fee ledger reads, for the
// documents worked out from the ledger.
inline int leaseWithTerms(RemoteConnection &rado, int contract)
{
    contractWithTubesOut(rado, contract, 10);
    rado.exec("insert into htzl(ht_bh) values(:h)", {{"h", contract}});
    return contract;
}

// A kind over a window's rules whose save is the window's own button.
template <class Kind> class Pressed : public Kind
{
public:
    template <class... Args>
    explicit Pressed(std::function<void()> press, Args &&...args)
        : Kind(std::forward<Args>(args)...), m_press(std::move(press))
    {
    }
    bool save() override
    {
        this->noteHeld();
        m_press();
        return true; // what it was told is what counts
    }

private:
    std::function<void()> m_press;
};

// A suspension of the 10 pieces out on a contract of its own from 5 to 10 June, which the
// operator moves to end on 12 June. What is compared: the period and the sum of the credits.
class NewSuspension : public NewDocument
{
public:
    NewSuspension(TFormHtPtGL &window, RemoteConnection &rado, int contract)
        : m_window(window), m_contract(contract)
    {
        leaseWithTerms(rado, m_contract);
        m_window.Contract->take({m_contract, QStringLiteral("HT-迟到%1").arg(m_contract),
                                 QStringLiteral("客户"), QStringLiteral("迟到工地"),
                                 QStringLiteral("租出")});
        stopFor(QDate(2024, 6, 10));
    }
    bool save() override { return m_window.SaveClick(); }
    const char *headerTable() const override { return "ptdzz"; }
    const char *headerKey() const override { return "dj_bh"; }
    int contract() const override { return m_contract; }
    void change() override { stopFor(QDate(2024, 6, 12)); }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update ptdmxz set ptfy=-1 where dj_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        Decimal credits;
        for (int i = 0; i < m_window.Rows().recordCount(); ++i) {
            DataSet::RecordScope scope(m_window.Rows(), i);
            credits += m_window.Rows().fieldByName("_ptfy")->asDecimal();
        }
        return figures(m_window.DateStart->date(), m_window.DateEnd->date(),
                       QVariant::fromValue(credits));
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        QStringList bills;
        for (const QVariantList &row :
             rado.query("select kssj,jssj,(select coalesce(sum(ptfy),0) from ptdmxz m where "
                        "m.dj_bh=z.dj_bh) from ptdzz z where dj_bh>:b order by dj_bh",
                        {{"b", before}})
                 .rows)
            bills << figures(fieldvalue::toDate(row[0]), fieldvalue::toDate(row[1]), row[2]);
        return bills.join(u'|');
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        for (const QVariantList &row :
             rado.query("select dj_bh from ptdzz where dj_bh>:b", {{"b", before}}).rows) {
            rado.begin();
            suspension::undo(rado, int(fieldvalue::toInteger(row[0])));
            rado.commit();
        }
    }

private:
    static QString figures(const QDate &start, const QDate &end, const QVariant &credits)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate), general(credits));
    }
    void stopFor(const QDate &end)
    {
        m_window.DateStart->setDate(QDate(2024, 6, 5));
        m_window.DateEnd->setDate(end);
        m_window.DateBooked->setDate(end);
        m_window.ComputeClick();
    }

    TFormHtPtGL &m_window;
    const int m_contract;
};

// A model of its own, made through `rado`: the model a device of a case hangs on.
inline int modelOfItsOwn(RemoteConnection &rado, int serial)
{
    // Keyed by the database: a model saved later gets a greater key.
    const int model = rado.exec("insert into clmc(clmc,jsdw,fldw,rzj,cljz,is_delete,sbht) "
                                "values(:n,'台','台',400,250000,0,2)",
                                {{"n", QStringLiteral("塔吊%1").arg(serial)}})
                          .newId.toInt();
    rado.exec("insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) values('QTZ80',1,1,'TD',0,:c)",
              {{"c", model}});
    rado.exec("insert into cl_sb(cl_bh,js_dw,jcf,pzh) values(:c,1,5000,'TD')", {{"c", model}});
    return model;
}

// A new device of a model of its own in "设备管理", posted with "保存"; the operator corrects
// its number. What is compared: the numbers of the devices stored.
class NewDevice : public NewDocument
{
public:
    NewDevice(TFormSBgl &window, RemoteConnection &rado, int serial)
        : m_window(window), m_model(modelOfItsOwn(rado, serial)), m_serial(serial)
    {
        m_window.devices().reload(m_model);
        m_window.AddDeviceClick();
        type(QStringLiteral("SB-%1").arg(serial));
    }
    bool save() override
    {
        m_window.SaveDeviceClick();
        return true;
    }
    // A posted row is saved without a word.
    QString savedText() const override { return {}; }
    const char *headerTable() const override { return "device_hao"; }
    const char *headerKey() const override { return "device_bh"; }
    void change() override
    {
        m_window.ChangeDeviceClick();
        type(QStringLiteral("SB-%1改").arg(m_serial));
    }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update device_hao set device_no='别人改' where device_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        return m_window.devices().devices().fieldByName("device_no")->asString();
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query("select device_no from device_hao where device_bh>:b order by "
                                 "device_bh",
                                 {{"b", before}}));
    }
    // Another operator deletes the model (a model with devices is deleted with them nowhere:
    // here its rows go as another program's delete would leave them).
    void deleteWhatItHangsOn(RemoteConnection &rado) const
    {
        for (const char *table : {"cl_sb", "clbz", "clmc"})
            rado.exec(QStringLiteral("delete from %1 where cl_bh=:c").arg(QLatin1String(table)),
                      {{"c", m_model}});
    }

private:
    void type(const QString &number)
    {
        m_window.devices().devices().fieldByName("device_no")->setString(number);
    }

    TFormSBgl &m_window;
    const int m_model;
    const int m_serial;
};

// One row of the table: a window made by the registry, the kind that fills it and reads back
// what it stored, and what the case's other operator deletes that the document hangs on.
struct Driven {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<NewDocument> document;
    // Another operator deletes what the document hangs on; empty where it hangs on nothing.
    std::function<void(RemoteConnection &)> deleteWhatItHangsOn;
    // What the operator hears when that is gone.
    QString hangsOnDeleted;
};

// Runs a case on a window's document: most windows hand it over at once; the model editor is
// a dialog that lives while "设备管理" shows it, the case running while it is open.
using CaseRun = std::function<void(NewDocument &)>;

// How a row drives its window, made by the registry: fills it and hands `run` its document.
using Drive = std::function<void(QWidget &window, RemoteConnection &rado, int serial,
                                 const CaseRun &run, Driven &driven)>;

struct Driver {
    const char *name;
    QList<Meanwhile> cases;
    Drive drive;
};

template <class Window> Window &as(QWidget &window)
{
    auto *w = qobject_cast<Window *>(&window);
    if (!w)
        qFatal("the registry makes another window than %s", Window::staticMetaObject.className());
    return *w;
}

// A document on a contract of its own that `make` fills in its window: what it hangs on is
// the contract.
template <class Window>
Drive onContractOf(
    std::function<std::unique_ptr<NewDocument>(Window &, RemoteConnection &, int contract)> make)
{
    return
        [make](QWidget &window, RemoteConnection &rado, int serial, const CaseRun &run, Driven &d) {
            d.document = make(as<Window>(window), rado, contractOf(serial));
            const int contract = d.document->contract();
            d.deleteWhatItHangsOn = [contract](RemoteConnection &r) {
                r.exec("delete from htkzb where ht_bh=:h", {{"h", contract}});
            };
            d.hangsOnDeleted = documentheader::deletedChosenContract();
            run(*d.document);
        };
}

using Made = std::unique_ptr<NewDocument>;

inline const QList<Meanwhile> everyCase{
    Meanwhile::Unchanged,       Meanwhile::Changed,
    Meanwhile::EditedElsewhere, Meanwhile::DeletedElsewhere,
    Meanwhile::HangsOnDeleted,  Meanwhile::HangsOnDeletedAfterLostAnswer,
    Meanwhile::RolledBack,      Meanwhile::ServerAway};
// A write-off and a settlement are never edited in place, only undone.
inline const QList<Meanwhile> notEditedInPlace{Meanwhile::Unchanged,
                                               Meanwhile::Changed,
                                               Meanwhile::DeletedElsewhere,
                                               Meanwhile::HangsOnDeleted,
                                               Meanwhile::HangsOnDeletedAfterLostAnswer,
                                               Meanwhile::RolledBack,
                                               Meanwhile::ServerAway};

// The drivers of the windows of besideWritingWindows(), by window class.
inline const std::map<QString, QList<Driver>> &drivers()
{
    static const std::map<QString, QList<Driver>> table{
        {QStringLiteral("TFormDpgl"),
         {{"loss bill", everyCase,
           onContractOf<TFormDpgl>([](TFormDpgl &w, RemoteConnection &rado, int contract) -> Made {
               return std::make_unique<Pressed<NewLoss>>([&w] { w.Save(); }, w.bill(), rado,
                                                         contract);
           })}}},
        {QStringLiteral("TFormClzsgl"),
         {{"write-off", notEditedInPlace,
           onContractOf<TFormClzsgl>(
               [](TFormClzsgl &w, RemoteConnection &rado, int contract) -> Made {
                   return std::make_unique<Pressed<NewWriteOff>>([&w] { w.cxButton2Click(); },
                                                                 w.writeOff(), rado, contract);
               })}}},
        {QStringLiteral("TFormSBgl"),
         {{"device", everyCase,
           [](QWidget &window, RemoteConnection &rado, int serial, const CaseRun &run, Driven &d) {
               auto device = std::make_unique<NewDevice>(as<TFormSBgl>(window), rado, serial);
               NewDevice &kept = *device;
               d.document = std::move(device);
               d.deleteWhatItHangsOn = [&kept](RemoteConnection &r) {
                   kept.deleteWhatItHangsOn(r);
               };
               d.hangsOnDeleted = DeviceModelEditor::deletedModel();
               run(*d.document);
           }},
          // A model hangs on nothing.
          {"model",
           {Meanwhile::Unchanged, Meanwhile::Changed, Meanwhile::EditedElsewhere,
            Meanwhile::DeletedElsewhere, Meanwhile::RolledBack, Meanwhile::ServerAway},
           [](QWidget &window, RemoteConnection &, int, const CaseRun &run, Driven &d) {
               TFormSBgl &w = as<TFormSBgl>(window);
               w.showEditor = [&run, &d](TFORMdevice &editor) {
                   d.document = std::make_unique<Pressed<NewModel>>(
                       [&editor] { editor.SaveClick(); }, editor.editor());
                   run(*d.document);
                   return editor.result();
               };
               w.AddModelClick();
           }}}},
        {QStringLiteral("TFormHtPtGL"),
         {{"suspension", everyCase,
           onContractOf<TFormHtPtGL>(
               [](TFormHtPtGL &w, RemoteConnection &rado, int contract) -> Made {
                   return std::make_unique<NewSuspension>(w, rado, contract);
               })}}},
        {QStringLiteral("TFormhtzjz"),
         {{"final settlement", notEditedInPlace,
           onContractOf<TFormhtzjz>([](TFormhtzjz &w, RemoteConnection &rado,
                                       int contract) -> Made {
               leaseWithTerms(rado, contract);
               return std::make_unique<NewSettlement>(w, contract,
                                                      QStringLiteral("HT-迟到%1").arg(contract));
           })}}},
    };
    return table;
}

} // namespace besidedrivers
