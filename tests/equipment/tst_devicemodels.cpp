/*
 * Checks the device model editor, the device register, the device picker and two races between
 * operators. Saving a model writes rows to clmc, clbz and cl_sb that share one cl_bh; the tests
 * confirm that all three appear, change in place, or disappear together. fill enters edit mode and
 * sets fields as an operator would, and crane supplies a complete valid model. The race tests
 * start operators as std::threads, each with its own Program built from the server's connection
 * options. A third connection holds a lock, and LockWatch confirms the operators are blocked on it
 * before the lock is released.
 */
#include "adminprogram.h"
#include "dataseterror.h"
#include "devicepicker.h"
#include "devicewindows.h"
#include "directconnection.h"
#include "equipmentfixture.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

namespace
{

// What an operator types into the model editor, field by field.
void fill(DeviceModelEditor &editor, const QVariantMap &values)
{
    // edit() comes first so the field values land in an edit state that save can post. Fields are
    // then set in QVariantMap key order.
    editor.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        editor.model().fieldByName(it.key())->setValue(it.value());
}

QVariantMap crane()
{
    // Every field the editor requires is filled, so a single emptied entry produces exactly one
    // refusal.
    return {{"clmc", "施工升降机"}, {"clgg", "SC200"},  {"jsdw", "台"},
            {"rzj", "420"},         {"cljz", "260000"}, {"js_dw", 1},
            {"jcf", "6000"},        {"rj", "SJJ"},      {"pzh", "SB2024-003"}};
}

// An operator's "设备管理" on a model, in a program of its own.
struct DeviceOperator {
    // Members are built in declaration order, so program exists before list is given it. The voice
    // is attached before open, so everything the list says is recorded, and the model is then made
    // current.
    DeviceOperator(const ConnectionOptions &options, int clBh) : program(options), list(program)
    {
        list.setVoice(voice);
        list.open();
        list.models().locate("cl_bh", {clBh});
    }
    Program program;
    VoiceRecorder voice;
    DeviceRegister list;
};

} // namespace

class TestDeviceModels : public QObject
{
    Q_OBJECT

private slots:
    void newModelWritesThreeRowsWithOneKey_data() { addBackendRows(); }
    void newModelWritesThreeRowsWithOneKey()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        DeviceModelEditor editor(*d.data);
        editor.setVoice(voice);
        // Key 0 starts a new model rather than loading one.
        editor.LoadModel(0);
        fill(editor, crane());
        QVERIFY(editor.dirty());
        QVERIFY(editor.save());
        QCOMPARE(voice.texts(), QStringList{"保存成功！"});
        QVERIFY(!editor.dirty());
        const int clBh = editor.modelKey();
        QVERIFY(clBh > 0);
        // fldw, sbht and is_delete are not in crane, so these checks show values the save fills in
        // itself: fldw copies jsdw 台, sbht is 2 and is_delete is 0.
        const ResultSet model = d.rado().query(
            "select clmc,jsdw,fldw,sbht,is_delete from clmc where cl_bh=:c and rzj=420",
            {{"c", clBh}});
        QCOMPARE(model.rows.size(), 1);
        QCOMPARE(model.value(0, "fldw").toString(), QStringLiteral("台"));
        QCOMPARE(model.value(0, "sbht").toInt(), 2);
        QCOMPARE(model.value(0, "is_delete").toInt(), 0);
        QCOMPARE(d.count("select count(*) from clbz where cl_bh=:c", {{"c", clBh}}), 1);
        // The spec row carries the key the editor reports, with cs and zl both 1.
        QCOMPARE(d.count("select count(*) from clbz where cl_bh=:c and clgg_bh=:g and cs=1 and "
                         "zl=1 and clgg='SC200'",
                         {{"c", clBh}, {"g", editor.specificationKey()}}),
                 1);
        QCOMPARE(d.count("select count(*) from cl_sb where cl_bh=:c and js_dw=1", {{"c", clBh}}),
                 1);

        // A fresh register reads the saved row and shows js_dw 1 as 按日算; in the next test, 2 shows
        // as 按月算.
        DeviceRegister list(*d.data);
        list.open();
        QVERIFY(list.models().locate("cl_bh", {clBh}));
        QCOMPARE(list.models().fieldByName("js_dw")->asString(), QStringLiteral("按日算"));
    }

    void changeKeepsTheKeys_data() { addBackendRows(); }
    void changeKeepsTheKeys()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        const int clBh = d.addModel("履带吊", 0);
        // Reads the spec key and the cl_sb key through a join on cl_bh. Equal results before and
        // after the save show the rows were updated in place, not recreated.
        const auto keys = [&] {
            return d.rado()
                .query("select clgg_bh,cl_sb.bh from clbz,cl_sb where clbz.cl_bh=cl_sb.cl_bh "
                       "and clbz.cl_bh=:c",
                       {{"c", clBh}})
                .rows;
        };
        const auto before = keys();
        DeviceModelEditor editor(*d.data);
        editor.setVoice(voice);
        editor.LoadModel(clBh);
        QVERIFY(!editor.dirty());
        fill(editor, {{"rzj", "380"}, {"js_dw", 2}, {"clgg", "QUY50"}});
        QVERIFY(editor.save());
        QCOMPARE(keys(), before);
        // The change must not leave a second clmc row for the model name.
        QCOMPARE(d.count("select count(*) from clmc where clmc='履带吊'"), 1);
        QCOMPARE(d.scalar("select clgg from clbz where cl_bh=:c", {{"c", clBh}}).toString(),
                 QStringLiteral("QUY50"));
        QCOMPARE(d.scalar("select js_dw from cl_sb where cl_bh=:c", {{"c", clBh}}).toInt(), 2);
        DeviceRegister list(*d.data);
        list.open();
        QVERIFY(list.models().locate("cl_bh", {clBh}));
        QCOMPARE(list.models().fieldByName("js_dw")->asString(), QStringLiteral("按月算"));
    }

    void missingValuesAreRefusedInOrder_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("place");
        using F = DeviceModelEditor::Field;
        // Each row empties one field and leaves the rest of crane valid, so the message and
        // refusedAt name just that field. Field names are Latin-1 and messages UTF-8, as they are
        // converted below.
        const QList<std::tuple<const char *, const char *, F>> cases{
            {"clmc", "设备名称不能为空！", F::Name},
            {"clgg", "设备型号不能为空！", F::Designation},
            {"jsdw", "单位不能为空！", F::Unit},
            {"rzj", "设备租金不能为空！", F::Rent},
            {"js_dw", "租费结算单位不能为空！", F::PeriodUnit},
            {"rj", "设备资产编号不能为空！", F::QuickKey}};
        for (TestServer::Backend b : TestServer::backends())
            for (const auto &[field, message, place] : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + ": " + field))
                    << b << QString::fromLatin1(field) << QString::fromUtf8(message) << int(place);
    }
    void missingValuesAreRefusedInOrder()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        QFETCH(int, place);
        EquipmentData d(backend);
        VoiceRecorder voice;
        DeviceModelEditor editor(*d.data);
        editor.setVoice(voice);
        editor.LoadModel(0);
        QVariantMap values = crane();
        // Blanks count as empty for the texts.
        values[emptied] = emptied == "clmc" ? QVariant(QStringLiteral("  ")) : QVariant();
        fill(editor, values);
        const qint64 before = d.count("select count(*) from clmc");
        // A refused save writes nothing and leaves the typed values in the editor.
        QVERIFY(!editor.save());
        QCOMPARE(voice.texts(), QStringList{message});
        QCOMPARE(int(editor.refusedAt()), place);
        QCOMPARE(d.count("select count(*) from clmc"), before);
        QCOMPARE(editor.model().fieldByName("clgg")->asString(), values.value("clgg").toString());
    }

    // A save the database refuses at its last row (an entry fee beyond its column) keeps the
    // editor open with what was typed, says why, and leaves none of the three rows.
    void failedSaveKeepsTheEditor_data() { addBackendRows(); }
    void failedSaveKeepsTheEditor()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        ShownMessages shown;
        TFORMdevice window(*d.data);
        window.LoadModel(0);
        window.show();
        QVariantMap values = crane();
        // The 17-digit entry fee passes the editor's checks and fails only in the database. The
        // unchanged clmc and clbz counts show that the earlier rows did not remain either.
        values["jcf"] = "99999999999999999";
        fill(window.editor(), values);
        const qint64 before = d.count("select count(*) from clmc");
        const qint64 specsBefore = d.count("select count(*) from clbz");
        window.SaveClick();
        QVERIFY(window.isVisible());
        // Result 0: the dialog stays open and is not accepted.
        QCOMPARE(window.result(), 0);
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY(shown.texts.first() != QStringLiteral("保存成功！"));
        QCOMPARE(d.count("select count(*) from clmc"), before);
        QCOMPARE(d.count("select count(*) from clbz"), specsBefore);
        QCOMPARE(window.editor().model().fieldByName("clgg")->asString(), QStringLiteral("SC200"));

        // Closing with the changes asks the administrator; No keeps it open.
        shown.answer = Messages::Answer::No;
        // With unsaved changes, reject asks first and offers No as the default; answering No keeps
        // the window.
        window.reject();
        QVERIFY(window.isVisible());
        QCOMPARE(shown.texts.last(), QStringLiteral("数据已改变，是否不保存直接退出？"));
        QCOMPARE(shown.shown.last().defaultButton, Messages::Answer::No);
        shown.answer = Messages::Answer::Yes;
        window.reject();
        QVERIFY(!window.isVisible());
    }

    // An amount typed with parts of a fen is saved as the edit shows it once left.
    void typedAmountsAreSavedAsShown_data() { addBackendRows(); }
    void typedAmountsAreSavedAsShown()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        ShownMessages shown;
        TFORMdevice window(*d.data);
        window.LoadModel(0);
        window.show();
        fill(window.editor(), crane());
        // Looks up the edit linked to cljz through the window's first FieldLinks child.
        auto *value = qobject_cast<QLineEdit *>(
            window.findChildren<FieldLinks *>().first()->editOf(QStringLiteral("cljz")));
        QVERIFY(value);
        value->setFocus();
        value->selectAll();
        // The typed 1234567.891 has a third decimal. After Return leaves the edit, its text
        // without group separators is 1234567.89, and the stored value must equal that rather than
        // the typed value. The newest model is the one with the highest cl_bh.
        QTest::keyClicks(value, QStringLiteral("1234567.891"));
        QTest::keyClick(value, Qt::Key_Return);
        window.SaveClick();
        QCOMPARE(shown.texts.last(), QStringLiteral("保存成功！"));
        QCOMPARE(value->text().remove(u','), QStringLiteral("1234567.89"));
        QCOMPARE(fieldvalue::toDecimal(
                     d.scalar("select cljz from clmc where cl_bh=(select max(cl_bh) from clmc)")),
                 *Decimal::parse(u"1234567.89"));
    }

    void modelWithDevicesStays_data() { addBackendRows(); }
    void modelWithDevicesStays()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        const int clBh = d.addModel("汽车吊", 1);
        DeviceRegister list(*d.data);
        list.setVoice(voice);
        list.open();
        QVERIFY(list.models().locate("cl_bh", {clBh}));
        // addModel(…, 1) gave the model one device, which blocks removing the model.
        QCOMPARE(list.devices().recordCount(), 1);
        QVERIFY(!list.removeModel());
        QCOMPARE(voice.texts(),
                 QStringList{"你要删除这种设备类型，已经创建了关联的设备管理号，\n\r你不能直接删除"
                             "这种设备类型，你必须先删除设备管理号，\n\r后删除设备类型！"});
        QCOMPARE(d.count("select count(*) from clmc where cl_bh=:c", {{"c", clBh}}), 1);

        // Without its device it goes whole.
        voice.said.clear();
        // Once its device is removed, the model goes with all three of its rows. Together, the two
        // calls say only the two texts checked below.
        QVERIFY(list.removeDevice());
        QCOMPARE(list.devices().recordCount(), 0);
        QVERIFY(list.removeModel());
        QCOMPARE(voice.texts(), (QStringList{"你真的要删除这台设备吗？", "删除设备成功！"}));
        for (const char *table : {"clmc", "clbz", "cl_sb"})
            QCOMPARE(d.count(QStringLiteral("select count(*) from %1 where cl_bh=:c")
                                 .arg(QLatin1String(table)),
                             {{"c", clBh}}),
                     0);
        // The fixture's model 4 must be untouched by the removal.
        QCOMPARE(d.count("select count(*) from clmc where cl_bh=4"), 1);
    }

    // Two kinds of reference to a device, a contract row in dev_ice and an expense row in
    // device_cf. Each must block the delete with the same message.
    void deviceInUseStays_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("reference");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::newRow(qPrintable(name + ": contract"))
                << b
                << "insert into dev_ice(ht_bh,device_bh,device_clgg_bh,tczf,yj,fkfs,gz,rs) "
                   "values(99,:d,1,0,0,1,0,1)";
            QTest::newRow(qPrintable(name + ": expense"))
                << b
                << "insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                   "values('JF1','2024-05-01',1,10,:d)";
        }
    }
    void deviceInUseStays()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, reference);
        EquipmentData d(backend);
        VoiceRecorder voice;
        const int clBh = d.addModel("塔吊", 0);
        const int device = d.addDevice(clBh, "TD-01");
        // :d binds the new device, so the reference points at it.
        d.rado().exec(reference, {{"d", device}});
        DeviceRegister list(*d.data);
        list.setVoice(voice);
        list.open();
        QVERIFY(list.models().locate("cl_bh", {clBh}));
        QVERIFY(!list.removeDevice());
        QCOMPARE(voice.texts(), QStringList{"该设备已被合同或杂费单使用，不能删除！"});
        QCOMPARE(d.count("select count(*) from device_hao where device_bh=:d", {{"d", device}}), 1);
    }

    // A device posted while another operator deletes its model, a third connection holding the
    // model's row: both wait for it and then follow each other, so either the device is stored
    // and the model stays, or the model goes and the device is refused in the model's words;
    // never a device without its model.
    void deviceAndModelDeleteMeet_data() { addBackendRows(); }
    void deviceAndModelDeleteMeet()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int clBh = d.addModel("履带吊", 0);
        const LockWatch watch(*d.server);
        const ConnectionOptions options = d.server->options();
        // ready counts the threads that have reached the barrier; go releases them together.
        std::atomic<int> ready = 0;
        std::atomic<bool> go = false;
        const auto waitForGo = [&] {
            ++ready;
            while (!go)
                QThread::msleep(5);
        };
        QStringList posterSaid, removerSaid;
        bool goneTold = false, goneListed = true;
        // The poster appends a device before the barrier and posts after it. A refusal may arrive
        // as a DataSetError; it is caught because the message is also spoken through the voice. If
        // modelGone fires, the gone model is dropped and goneListed checks it no longer appears in
        // the list.
        std::thread poster([&] {
            DeviceOperator o(options, clBh);
            o.list.modelGone = [&] { goneTold = true; };
            o.list.devices().append();
            o.list.devices().fieldByName("device_no")->setString(QStringLiteral("LD-01"));
            waitForGo();
            try {
                o.list.devices().post();
            } catch (const DataSetError &) {
                // told through the voice
            }
            posterSaid = o.voice.texts();
            if (goneTold)
                o.list.forgetGoneModel();
            goneListed = !o.list.models().lookup("cl_bh", {clBh}, "clmc").isNull();
        });
        std::thread remover([&] {
            DeviceOperator o(options, clBh);
            waitForGo();
            o.list.removeModel();
            removerSaid = o.voice.texts();
        });
        // The row lock is taken only after both threads are at the barrier. This way both
        // operators meet the lock after go.
        while (ready < 2)
            QThread::msleep(5);
        const auto holder = d.server->connect();
        holder->begin();
        // The update changes nothing, but inside the open transaction it locks the model's row
        // until releaseHold.
        holder->exec("update clmc set sbht=sbht where cl_bh=:c", {{"c", clBh}});
        go = true;
        // Both operators must be seen blocked on the lock before it is released; otherwise they
        // may not have met at all.
        const bool bothWait = watch.waiting(2);
        releaseHold(*holder);
        poster.join();
        remover.join();
        const qint64 models = d.count("select count(*) from clmc where cl_bh=:c", {{"c", clBh}});
        const qint64 devices =
            d.count("select count(*) from device_hao where cl_bh=:c", {{"c", clBh}});
        // Logs which order won, since either outcome is valid.
        qInfo("device: %s; model: %s; stored %lld model, %lld device",
              qPrintable(posterSaid.join(u'|')), qPrintable(removerSaid.join(u'|')), models,
              devices);
        QVERIFY(bothWait);
        // The outcomes depend on which operator went first: the model stays with its device and
        // the remover fails, or both go and the poster hears the model's words.
        if (models == 1) {
            QCOMPARE(devices, 1);
            QCOMPARE(posterSaid, QStringList());
            QCOMPARE(removerSaid, (QStringList{"你真的要删除这台设备吗？", "删除设备失败！"}));
            QVERIFY(!goneTold);
        } else {
            QCOMPARE(devices, 0);
            QCOMPARE(posterSaid, QStringList{DeviceModelEditor::deletedModel()});
            QCOMPARE(removerSaid, (QStringList{"你真的要删除这台设备吗？", "删除设备成功！"}));
            // The poster's list no longer shows the model it was refused for.
            QVERIFY(goneTold);
            QVERIFY(!goneListed);
        }
    }

    // A new equipment contract rents a device while another operator deletes the device. On
    // PostgreSQL a third connection holds the contract's terms table, so the save has taken the
    // device and written its header when the delete comes: the delete waits and then finds the
    // contract, or comes first and the save hears the device is gone; no contract ever rents a
    // deleted device.
    void deviceDeleteAndContractSaveMeet_data() { addBackendRows(); }
    void deviceDeleteAndContractSaveMeet()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const bool postgres = backend == TestServer::Backend::Postgres;
        // The fixture's model 4; the new device belongs to it.
        const int crane = 4;
        const int device = d.addDevice(crane, QStringLiteral("QTZ-争用"));
        const ConnectionOptions options = d.server->options();
        // The hold on htzl exists before either thread starts. On PostgreSQL it blocks the
        // contract save after the device is taken and the header is written.
        TableHold holder(*d.server, QStringLiteral("htzl"));
        const LockWatch watch(*d.server);
        bool saved = false, removed = false;
        QStringList posterSaid, removerSaid;
        std::thread save([&] {
            Program program(options);
            VoiceRecorder voice;
            EquipmentContract c(program);
            c.setVoice(voice);
            fillNewEquipmentContract(c, device);
            saved = c.save();
            posterSaid = voice.texts();
        });
        // Other backends skip the lock checks, so these become true there.
        const bool saveWaits = !postgres || watch.waiting(1);
        std::thread remove([&] {
            DeviceOperator o(options, crane);
            if (o.list.devices().locate("device_bh", {device}))
                removed = o.list.removeDevice();
            removerSaid = o.voice.texts();
        });
        const bool bothWait = !postgres || watch.waiting(2);
        holder.release();
        save.join();
        remove.join();
        const qint64 renting =
            d.count("select count(*) from dev_ice v where not exists "
                    "(select 1 from device_hao h where h.device_bh=v.device_bh)");
        qInfo("contract: %s; device: %s; contracts renting a deleted device %lld",
              qPrintable(posterSaid.join(u'|')), qPrintable(removerSaid.join(u'|')), renting);
        QVERIFY(saveWaits && bothWait);
        QCOMPARE(renting, 0);
        // Exactly one of the two operations may succeed.
        QVERIFY(saved != removed);
        if (saved)
            QCOMPARE(removerSaid, QStringList{"该设备已被合同或杂费单使用，不能删除！"});
        else
            // Named as the contract listed it, or not at all where the list was read after
            // the device went.
            QVERIFY2(posterSaid == QStringList{EquipmentContract::deletedDevice(
                                       QStringLiteral("QTZ-争用"))} ||
                         posterSaid == QStringList{EquipmentContract::deletedDevice({})},
                     qPrintable(posterSaid.join(u'|')));
    }

    void devicesNeedANumberAndAModel_data() { addBackendRows(); }
    void devicesNeedANumberAndAModel()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        ShownMessages shown;
        const int clBh = d.addModel("挖掘机", 0);
        TFormSBgl window(*d.data);
        QVERIFY(window.devices().models().locate("cl_bh", {clBh}));
        // An empty list: nothing to delete, nothing said.
        window.RemoveDeviceClick();
        QVERIFY(shown.texts.isEmpty());
        window.AddDeviceClick();
        // A new device without a number is refused with the required-field message.
        window.SaveDeviceClick();
        QCOMPARE(shown.texts, QStringList{"设备管理号为必填字段，不能为空！"});
        window.devices().devices().fieldByName("device_no")->setString("WJ-01");
        window.SaveDeviceClick();
        QCOMPARE(d.count("select count(*) from device_hao where cl_bh=:c and device_no='WJ-01'",
                         {{"c", clBh}}),
                 1);
        // After a successful save, all device buttons are enabled again.
        for (QPushButton *b : window.deviceButtons)
            QVERIFY(b->isEnabled());
    }

    // In the window, a device of a model another operator deleted meanwhile is refused in the
    // model's words; then the model leaves the list, and the device row with it.
    void aDeletedModelLeavesTheWindow_data() { addBackendRows(); }
    void aDeletedModelLeavesTheWindow()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        ShownMessages shown;
        const int clBh = d.addModel("压路机", 0);
        TFormSBgl window(*d.data);
        QVERIFY(window.devices().models().locate("cl_bh", {clBh}));
        window.AddDeviceClick();
        window.devices().devices().fieldByName("device_no")->setString("YL-01");
        // The rows go from separate connections, with cl_sb and clbz before clmc, as another
        // operator's delete would remove them.
        d.server->connect()->exec("delete from cl_sb where cl_bh=:c", {{"c", clBh}});
        d.server->connect()->exec("delete from clbz where cl_bh=:c", {{"c", clBh}});
        d.server->connect()->exec("delete from clmc where cl_bh=:c", {{"c", clBh}});
        window.SaveDeviceClick();
        QCOMPARE(shown.texts, QStringList{DeviceModelEditor::deletedModel()});
        // QTRY_VERIFY keeps running the event loop until the model is gone or a timeout passes, so
        // a removal done from the event loop is seen.
        QTRY_VERIFY(window.devices().models().lookup("cl_bh", {clBh}, "clmc").isNull());
        // The unsaved device row is dropped, and the device list returns to Browse.
        QCOMPARE(window.devices().devices().state(), DataSetState::Browse);
        QCOMPARE(d.count("select count(*) from device_hao where device_no='YL-01'"), 0);
    }

    // The picker lists what was there when it was made; a pick sets all three results, a
    // cancel leaves the model and device of the last pick.
    void pickerShowsDevicesAsWhenMade_data() { addBackendRows(); }
    void pickerShowsDevicesAsWhenMade()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int clBh = d.addModel("泵车", 1);
        TFormselect_device picker(*d.data);
        picker.LoadDevices();
        const int listed = picker.query().recordCount();
        QCOMPARE(listed, int(d.count("select count(*) from device_hao")));
        d.addDevice(clBh, "BC-late");
        // Loading again must not show BC-late, so the count stays as it was at construction.
        picker.LoadDevices();
        QCOMPARE(picker.query().recordCount(), listed);
        QVERIFY(picker.okButton()->isEnabled());

        // 泵车-1 is the device that addModel created for this model.
        QVERIFY(picker.query().locate("device_no", {"泵车-1"}));
        picker.Pick();
        QCOMPARE(picker.result(), PickerDialog::Picked);
        QCOMPARE(picker.ClBh, clBh);
        QCOMPARE(picker.ClggBh,
                 d.scalar("select clgg_bh from clbz where cl_bh=:c", {{"c", clBh}}).toInt());
        const int device = picker.DeviceBh;
        QCOMPARE(d.scalar("select device_no from device_hao where device_bh=:d", {{"d", device}})
                     .toString(),
                 QStringLiteral("泵车-1"));
        // A cancel clears ClggBh to 0 but keeps ClBh and DeviceBh from the last pick.
        picker.reject();
        QCOMPARE(picker.result(), PickerDialog::NotPicked);
        QCOMPARE(picker.ClggBh, 0);
        QCOMPARE(picker.ClBh, clBh);
        QCOMPARE(picker.DeviceBh, device);
    }
};

QINTRA_TEST(TestDeviceModels)
#include "tst_devicemodels.moc"
