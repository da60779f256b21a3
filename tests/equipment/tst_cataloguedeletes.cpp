#include "adminprogram.h"
#include "deviceexpense.h"
#include "deviceexpensetypes.h"
#include "directconnection.h"
#include "equipmentfixture.h"
#include "lockwatch.h"
#include "receiptvoucher.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unitwindows.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

// A record names a catalogue row another operator deletes: the record's save takes the row, so
// a row deleted since it was picked stops the save by name, and a delete that meets the save
// waits for it and then finds the row named, and keeps it. No record ever names a deleted row.

namespace
{

// A record kind and the catalogue row it names.
struct NamedCatalogue {
    const char *name;
    const char *table;  // the catalogue's
    const char *insert; // a new row of it, named :n
    // The record saved naming row `row`, in `program`, telling `voice`; whether it was stored.
    bool (*save)(Program &program, int row, VoiceRecorder &voice);
    const char *named;   // records naming row :r
    const char *deleted; // what the save says of a row deleted since it was picked
    const char *removalWindow;
    const char *inUse; // what the window's delete says of a row in use
    const char *recordTable;
};

bool receiptSaved(Program &program, int row, VoiceRecorder &voice)
{
    ReceiptVoucher v(program);
    v.setVoice(voice);
    v.LoadVoucher(0);
    v.setContract({1, QStringLiteral("HT001"), QStringLiteral("客户"), QStringLiteral("工地"),
                   QStringLiteral("租出")});
    v.setValue("szfs", 1);
    v.setValue("sffs", row);
    v.setValue("fy", QStringLiteral("888.88"));
    return v.save();
}

bool expenseSaved(Program &program, int row, VoiceRecorder &voice)
{
    DeviceExpense e(program);
    e.setVoice(voice);
    e.newDocument();
    e.setDevice(1);
    e.setValue("cflx", row);
    e.setValue("fy", QStringLiteral("1250.5"));
    return e.save();
}

bool equipmentContractSaved(Program &program, int row, VoiceRecorder &voice)
{
    EquipmentContract c(program);
    c.setVoice(voice);
    fillNewEquipmentContract(c);
    c.deviceTerms().fieldByName(QStringLiteral("fkfs"))->setValue(row);
    return c.save();
}

const NamedCatalogue catalogues[] = {
    {"receipt's payment method", "sffs", "insert into sffs(sffs_mc,is_delete) values(:n,1)",
     receiptSaved, "select count(*) from jf where sffs=:r",
     "对不起，你选择的收费方式已经被删除，不能保存！", "TFormSffs",
     "该收费方式已经被使用，不能删除。", "jf"},
    {"device expense's type", "device_cflx", "insert into device_cflx(zflx) values(:n)",
     expenseSaved, "select count(*) from device_cf where cflx=:r",
     "对不起，你选择的杂费类型已经被删除，不能保存！", "TFormDxsbcflxgl",
     "该杂费类型已被使用，不能删除！", "device_cf"},
    {"equipment contract's payment method", "sffs",
     "insert into sffs(sffs_mc,is_delete) values(:n,1)", equipmentContractSaved,
     "select count(*) from dev_ice where fkfs=:r", "对不起，你选择的付款方式已经被删除，不能保存！",
     "TFormSffs", "该收费方式已经被使用，不能删除。", "dev_ice"},
};

int addRow(EquipmentData &d, const NamedCatalogue &c)
{
    return d.rado()
        .exec(QString::fromUtf8(c.insert), {{"n", QStringLiteral("临时方式")}})
        .newId.toInt();
}

// The catalogue window's "删除" of row `row`, as the operator presses it and says yes.
QStringList deletedInWindow(Tdata &data, const NamedCatalogue &c, int row)
{
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    if (QLatin1String(c.removalWindow) == QLatin1String("TFormSffs")) {
        TFormSffs window(data);
        if (window.ADOjldw.locate(QStringLiteral("bh"), {row}))
            window.DeleteMethod();
    } else {
        TFormDxsbcflxgl window(data);
        if (window.ADO_cflx.locate(QStringLiteral("bh"), {row}))
            window.DeleteType();
    }
    QStringList said;
    for (const QString &text : boxes.texts)
        if (text != TFormSffs::deleteQuestion() && text != TFormDxsbcflxgl::deleteQuestion())
            said << text;
    return said;
}

} // namespace

class TestCatalogueDeletes : public QObject
{
    Q_OBJECT

private slots:
    void deletedRowStopsTheSave_data() { rows(TestServer::backends()); }
    void deletedRowStopsTheSave();
    void deleteMeetsTheSave_data() { rows({TestServer::Backend::Postgres}); }
    void deleteMeetsTheSave();

private:
    static void rows(const QList<TestServer::Backend> &backends)
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        for (TestServer::Backend backend : backends)
            if (TestServer::backends().contains(backend))
                for (int k = 0; k < int(std::size(catalogues)); ++k)
                    QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                                  catalogues[k].name)
                        << backend << k;
    }

    // One company a backend: each row adds the catalogue row it works on.
    ServersByBackend<EquipmentData> m_companies;
};

// Another operator deleted the row after it was picked: the save is refused by name, and
// nothing names the row.
void TestCatalogueDeletes::deletedRowStopsTheSave()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    const NamedCatalogue &c = catalogues[kind];
    EquipmentData &d = m_companies.of(backend);
    const int row = addRow(d, c);
    QCOMPARE(deletedInWindow(*d.data, c, row), QStringList());
    Program program(d.server->options());
    VoiceRecorder voice;
    QVERIFY(!c.save(program, row, voice));
    QCOMPARE(voice.texts(), QStringList{QString::fromUtf8(c.deleted)});
    QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 0);
}

// The save has taken the row and waits for a third connection holding its record's table when
// the window's delete is pressed: the delete waits for the save, then finds the row named and
// keeps it.
void TestCatalogueDeletes::deleteMeetsTheSave()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    const NamedCatalogue &c = catalogues[kind];
    EquipmentData &d = m_companies.of(backend);
    const int row = addRow(d, c);
    const ConnectionOptions options = d.server->options();
    // The third connection and the watch of the waits live on a thread of their own: this one
    // runs the window's delete, as the window's thread does.
    std::atomic<bool> held = false, saveWaits = false, bothWait = false, done = false;
    std::thread holding([&] {
        TableHold holder(*d.server, QString::fromUtf8(c.recordTable));
        const LockWatch watch(*d.server);
        held = true;
        saveWaits = watch.waiting(1);
        bothWait = saveWaits && watch.waiting(2);
        holder.release();
        done = true;
    });
    while (!held)
        QThread::msleep(10);
    bool saved = false;
    QStringList saveSaid;
    std::thread save([&] {
        Program program(options);
        VoiceRecorder voice;
        saved = c.save(program, row, voice);
        saveSaid = voice.texts();
    });
    while (!saveWaits && !done)
        QThread::msleep(10);
    const QStringList deleteSaid = deletedInWindow(*d.data, c, row);
    holding.join();
    save.join();
    QVERIFY(saveWaits && bothWait);
    QVERIFY2(saved, qPrintable(saveSaid.join(u'|')));
    QCOMPARE(deleteSaid, QStringList{QString::fromUtf8(c.inUse)});
    QCOMPARE(
        d.count(QStringLiteral("select count(*) from %1 where bh=:r").arg(QLatin1String(c.table)),
                {{"r", row}}),
        1);
    QCOMPARE(d.count(QString::fromUtf8(c.named), {{"r", row}}), 1);
}

QINTRA_TEST(TestCatalogueDeletes)
#include "tst_cataloguedeletes.moc"
