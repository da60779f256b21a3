/*
 * Checks the customer maintenance window TFormkhgl on every test backend: creating, saving and
 * updating a customer, the finder's search, deleting, refused saves, Enter navigation and loading
 * a stored customer. It also checks initials search on the shared customer lookup list. Fields are
 * reached by column name through textEditor. FinderAnswer replaces the modal run of the finder so
 * a search and pick happen in code, and ShownMessages collects the texts the window shows and
 * answers its questions. loadCustomer and initialsSearch pass true as a second argument to
 * m_companies.of and expect customers with keys 1, 6 and 7 and named demonstration customers.
 */
#include "companies.h"
#include "customerfinder.h"
#include "customerpicker.h"
#include "customerwindow.h"
#include "lookupsearch.h"
#include "popups.h"
#include "recordform.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Returns null when the column has no editor or its editor is not a QLineEdit.
QLineEdit *textEditor(TFormkhgl &window, const char *column)
{
    return qobject_cast<QLineEdit *>(window.form()->editor(QString::fromLatin1(column)));
}

// Counts rows by full name, bound as a parameter.
int countOf(ConnectedData &db, const QString &name)
{
    return db.scalar(QStringLiteral("select count(*) from khda where khqc=:q"), {{"q", name}})
        .toInt();
}

// Every row added here gets the code KH0, so tests tell them apart by name or by the key taken
// from newId.
int addCustomer(ConnectedData &db, const QString &name)
{
    return db.rado()
        .exec(QStringLiteral("insert into khda(khdm,khqc) values('KH0',:q)"), {{"q", name}})
        .newId.toInt();
}

// Answers the finder: searches for `text` and picks the first row found.
struct FinderAnswer {
    QString text;
    QStringList listed;
    // Installs a runner through ModalRun::setRunner; the lambda receives the dialog and returns
    // its result code. It captures this, so the object must outlive every dialog run while it
    // exists.
    FinderAnswer()
    {
        ModalRun::setRunner([this](QDialog &d) {
            auto *finder = qobject_cast<TFormKhFind *>(&d);
            // Any dialog other than the finder is rejected at once.
            if (!finder)
                return int(QDialog::Rejected);
            finder->Edit1->setText(text);
            finder->btnFind->click();
            // Cleared on each run, so listed holds only the latest search.
            listed.clear();
            Query &q = finder->ADO_khFind();
            for (q.first(); !q.eof(); q.next())
                listed << q.fieldByName(QStringLiteral("khqc"))->asString();
            listed.sort();
            // The listing loop left the query at eof; going back to the first row makes Pick take
            // the first name found.
            q.first();
            finder->Pick();
            return finder->result();
        });
    }
    // Removes the runner so later dialogs never reach this destroyed object.
    ~FinderAnswer() { ModalRun::setRunner({}); }
};

} // namespace

class TestCustomerWindow : public QObject
{
    Q_OBJECT
    Companies m_companies;

private slots:
    void cleanupTestCase() { m_companies.clear(); }

    // A new customer: typing starts it and gives it its code, "保存" writes it and empties
    // the form, and the finder finds it again.
    void saveNewAndFind_data() { addBackendRows(); }
    void saveNewAndFind()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        TFormkhgl window(*db.data);
        QVERIFY(window.EditKhdm->text().isEmpty());
        const QString name = QStringLiteral("南京新禾建设有限公司");
        typeText(textEditor(window, "khqc"), name);
        QVERIFY(window.EditKhdm->text().startsWith(QStringLiteral("KH")));
        // 13 characters in all: "KH" and eleven more.
        QCOMPARE(window.EditKhdm->text().size(), 13);
        typeText(textEditor(window, "lxr"), QStringLiteral("刘洋"));
        // Index 2 is stored as xydj 3 further down.
        qobject_cast<QComboBox *>(window.form()->editor(QStringLiteral("xydj")))
            ->setCurrentIndex(2);
        const QString code = window.EditKhdm->text();
        {
            ShownMessages shown;
            window.btnSave->click();
            QCOMPARE(shown.texts, QStringList{QStringLiteral("保存成功！")});
        }
        // After a save the form is reset to an unsaved customer: key 0 and an empty name.
        QCOMPARE(window.customerKey(), 0);
        QVERIFY(textEditor(window, "khqc")->text().isEmpty());
        const ResultSet row = db.rado().query(
            QStringLiteral("select kh_bh,khdm,lxr,xydj from khda where khqc=:q"), {{"q", name}});
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(row.value(0, "khdm").toString(), code);
        QCOMPARE(row.value(0, "lxr").toString(), QStringLiteral("刘洋"));
        QCOMPARE(row.value(0, "xydj").toInt(), 3);

        FinderAnswer answer;
        answer.text = QStringLiteral("新禾");
        window.btnFind->click();
        // Part of the name finds it, so the finder matches inside names.
        QCOMPARE(answer.listed, QStringList{name});
        QCOMPARE(window.customerKey(), row.value(0, "kh_bh").toInt());
        QCOMPARE(textEditor(window, "khqc")->text(), name);

        // A change to the loaded customer updates it rather than adding another.
        textEditor(window, "lxr")->clear();
        typeText(textEditor(window, "lxr"), QStringLiteral("周敏"));
        ShownMessages shown;
        window.btnSave->click();
        // Still one row by that name, so the save updated the loaded customer.
        QCOMPARE(countOf(db, name), 1);
        QCOMPARE(db.scalar(QStringLiteral("select lxr from khda where khqc=:q"), {{"q", name}}),
                 QVariant(QStringLiteral("周敏")));
    }

    // The finder's search text is bound: quotes, percent signs and underscores match
    // themselves.
    void finderSearch_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        for (TestServer::Backend b : TestServer::backends()) {
            // Each pattern has a look-alike seeded below: "OxBrien建材", "利润50公司", "AxB钢管". "A_B"
            // would also list "AxB钢管" if _ acted as a wildcard, and "5%" would also list "利润50公司"
            // if % did.
            newBackendRow(b, "quote") << "O'B" << QStringList{"O'Brien建材"};
            newBackendRow(b, "percent") << "5%" << QStringList{"利润5%公司"};
            newBackendRow(b, "underscore") << "A_B" << QStringList{"A_B钢管"};
        }
    }
    void finderSearch()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        ConnectedData &db = m_companies.of(backend);
        // Seeds the six names once per backend, checking one of them.
        if (countOf(db, QStringLiteral("A_B钢管")) == 0)
            for (const char *name :
                 {"O'Brien建材", "OxBrien建材", "利润5%公司", "利润50公司", "A_B钢管", "AxB钢管"})
                addCustomer(db, QString::fromUtf8(name));
        TFormkhgl window(*db.data);
        FinderAnswer answer;
        answer.text = typed;
        window.btnFind->click();
        QCOMPARE(answer.listed, found);
    }

    // A customer named by any contract, as lessee or as guarantor, deleted or not, stays.
    void deleteCustomer_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("remains");
        const QString question = QStringLiteral("你真的要删除当前这个客户吗？");
        // One refusal, one box: the window's failure and its reason together.
        const QStringList refused{question,
                                  QStringLiteral("删除客户失败！\n该客户存在合同，不能删除！")};
        for (TestServer::Backend b : TestServer::backends()) {
            // Confirmed delete of an unreferenced customer: question, then success, and the row is
            // gone.
            newBackendRow(b, "unused")
                << "none" << true << QStringList{question, QStringLiteral("删除客户成功！")}
                << false;
            // Answering No shows only the question and keeps the row.
            newBackendRow(b, "answered no") << "none" << false << QStringList{question} << true;
            newBackendRow(b, "lessee") << "lessee" << true << refused << true;
            newBackendRow(b, "guarantor only") << "guarantor" << true << refused << true;
            newBackendRow(b, "lessee of a deleted contract")
                << "deleted" << true << refused << true;
        }
    }
    void deleteCustomer()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, role);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, messages);
        QFETCH(bool, remains);
        ConnectedData &db = m_companies.of(backend);
        // The data tag makes each row's customer name distinct.
        const QString name =
            QStringLiteral("待删客户") + QString::fromLatin1(QTest::currentDataTag());
        const int key = addCustomer(db, name);
        // A second customer is the lessee when the first is only guarantor, and must survive every
        // case.
        const int other = addCustomer(db, name + QStringLiteral("之外"));
        // For "guarantor", khdabh holds the other key and db_bh this one; for "lessee" and
        // "deleted", khdabh holds this key and db_bh 0. is_delete is 1 only for "deleted".
        if (role != QLatin1String("none")) {
            const bool guarantor = role == QLatin1String("guarantor");
            // A number of its own: the data rows share the company.
            db.rado().exec(QStringLiteral("insert into htkzb(htbh,khdabh,db_bh,is_delete,zjs) "
                                          "values(:n,:k,:d,:x,0)"),
                           {{"n", QStringLiteral("HT9-%1").arg(key)},
                            {"k", guarantor ? other : key},
                            {"d", guarantor ? key : 0},
                            {"x", role == QLatin1String("deleted") ? 1 : 0}});
        }
        TFormkhgl window(*db.data);
        window.LoadCustomer(key);
        ShownMessages shown;
        shown.answer = answerYes ? Messages::Answer::Yes : Messages::Answer::No;
        window.btnDelete->click();
        QCOMPARE(shown.texts, messages);
        QCOMPARE(countOf(db, name), remains ? 1 : 0);
        QCOMPARE(countOf(db, name + QStringLiteral("之外")), 1);
        // A refused or declined delete keeps the customer loaded; a successful one resets the key
        // to 0.
        QCOMPARE(window.customerKey(), remains ? key : 0);
        // No transaction is left open, whether the delete succeeded or was refused.
        QVERIFY(!db.data->RADO().inTransaction());
    }

    // "删除" on the empty form asks and then does nothing.
    void deleteUnsaved_data() { addBackendRows(); }
    void deleteUnsaved()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        const int before = db.scalar(QStringLiteral("select count(*) from khda")).toInt();
        TFormkhgl window(*db.data);
        // A name is typed but never saved, so the customer has no key.
        typeText(textEditor(window, "khqc"), QStringLiteral("未保存"));
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        window.btnDelete->click();
        // Only the question shows, with no success or failure text, and the table keeps its count.
        QCOMPARE(shown.texts, QStringList{QStringLiteral("你真的要删除当前这个客户吗？")});
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from khda")).toInt(), before);
    }

    // "保存" on an empty form, or on one without the customer's name, writes nothing and
    // says so and why.
    void emptyFormSavesNothing_data() { addBackendRows(); }
    void emptyFormSavesNothing()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        const int before = db.scalar(QStringLiteral("select count(*) from khda")).toInt();
        const QStringList refused{QStringLiteral("没有保存：客户全称不能为空，请先填写客户全称！")};
        TFormkhgl window(*db.data);
        {
            ShownMessages shown;
            // SaveClick reports the refusal by returning false.
            QVERIFY(!window.SaveClick());
            QCOMPARE(shown.texts, refused);
        }
        // Only the contact filled: the name is still missing, so the same refusal follows.
        typeText(textEditor(window, "lxr"), QStringLiteral("刘洋"));
        {
            ShownMessages shown;
            window.btnSave->click();
            QCOMPARE(shown.texts, refused);
        }
        // The refused save keeps what was typed.
        QCOMPARE(textEditor(window, "lxr")->text(), QStringLiteral("刘洋"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from khda")).toInt(), before);
    }

    // A text longer than its column is refused with a message, and nothing is written.
    void tooLong_data() { addBackendRows(); }
    void tooLong()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        TFormkhgl window(*db.data);
        // 51 characters of two bytes each make 102 bytes, past the limit of 100 in the message.
        const QString name = QString(51, QChar(u'长'));
        typeText(textEditor(window, "khqc"), name);
        ShownMessages shown;
        QVERIFY(!window.SaveClick());
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY(shown.texts.first().contains(QStringLiteral("客户全称")));
        // In the same words and with the same icon as a text box bound to a record.
        QCOMPARE(
            shown.texts.first(),
            QStringLiteral("“客户全称(必填)”的内容太长，最多100个字节（一个汉字占2个字节）！"));
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Warning);
        QCOMPARE(countOf(db, name), 0);
        // Refused text stays in the editor and no row by that name exists.
        QCOMPARE(textEditor(window, "khqc")->text(), name);
    }

    // Enter moves to the next field; in the business scope memo it makes a new line.
    void enterMovesOn_data() { addBackendRows(); }
    void enterMovesOn()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        TFormkhgl window(*db.data);
        // Shown and exposed so setFocus and the key press reach real widgets.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        textEditor(window, "khqc")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return in the full name moves focus to the short name field.
        QCOMPARE(QApplication::focusWidget(), window.form()->editor(QStringLiteral("khjc")));
    }

    // A saved customer fills the form, each list showing the text of its stored value. With
    // QINTRA_SCREENSHOTS set, the window and the customer picker are saved there as pictures.
    void loadCustomer_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("key");
        // The fourth list, 施工等级, shows nothing for all three customers.
        QTest::addColumn<QStringList>("shown"); // 单位类型, 单位性质, 信用等级, 施工等级
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "state company")
                << 1 << QStringList{"施工企业", "国有企业", "信用一级", ""};
            newBackendRow(b, "leasing company")
                << 6 << QStringList{"租赁公司", "私人企业", "信用三级", ""};
            newBackendRow(b, "decorator")
                << 7 << QStringList{"装潢公司", "集体企业", "信用一级", ""};
        }
    }
    void loadCustomer()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, key);
        QFETCH(QStringList, shown);
        ConnectedData &db = m_companies.of(backend, true);
        TFormkhgl window(*db.data);
        window.LoadCustomer(key);
        const ResultSet row = db.rado().query(
            QStringLiteral("select khdm,khqc,lxr from khda where kh_bh=:k"), {{"k", key}});
        QCOMPARE(window.EditKhdm->text(), row.value(0, "khdm").toString());
        QCOMPARE(textEditor(window, "khqc")->text(), row.value(0, "khqc").toString());
        QCOMPARE(textEditor(window, "lxr")->text(), row.value(0, "lxr").toString());
        const QStringList lists{"khlx", "dwxz", "xydj", "dj"};
        for (int i = 0; i < lists.size(); ++i)
            QCOMPARE(qobject_cast<QComboBox *>(window.form()->editor(lists.at(i)))->currentText(),
                     shown.at(i));
        // Loading a customer does not count as an edit.
        QVERIFY(!window.form()->edited());
        const QString folder = qEnvironmentVariable("QINTRA_SCREENSHOTS");
        // Pictures are taken only when the variable is set, and then only once, for key 1 on
        // SQLite.
        if (folder.isEmpty() || key != 1 || backend != TestServer::Backend::Sqlite)
            return;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("customers.png"))));
        TFormKhDialog picker(*db.data);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.grab().save(QDir(folder).filePath(QStringLiteral("customer-picker.png"))));
    }

    // The demonstration customers are found by the initials of their names, as the lookup
    // lists of the contract and bill windows search them.
    void initialsSearch_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("customer");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "NJNT") << "NJNT" << QStringLiteral("南京宁泰建工集团有限公司");
            // Lower-case initials also match.
            newBackendRow(b, "yzhy, lower case") << "yzhy" << QStringLiteral("扬州鸿源钢模租赁站");
            newBackendRow(b, "XZDL") << "XZDL" << QStringLiteral("徐州鼎立建设工程有限公司");
            // "HCJZ" are the initials of 海城建筑, in the middle of the name, so a match need not
            // start at the first character.
            newBackendRow(b, "inside the name")
                << "HCJZ" << QStringLiteral("连云港海城建筑安装有限公司");
        }
    }
    void initialsSearch()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, typed);
        QFETCH(QString, customer);
        ConnectedData &db = m_companies.of(backend, true);
        Query &list = db.data->Ado_khda();
        // The lookup list is shared through the data module and may already be open.
        if (!list.active())
            list.open();
        const Field *name = list.fieldByName(QStringLiteral("khqc"));
        // Searches from row 0 in stAuto mode and returns the row index, or a negative value when
        // nothing matches.
        const int found = lookupsearch::FindRecord(list, *name, 0, typed, stAuto);
        QVERIFY(found >= 0);
        // Moving to the found row makes the khqc field read that row's name.
        list.setRecNo(found);
        QCOMPARE(name->asString(), customer);
    }
};

QINTRA_TEST(TestCustomerWindow)
#include "tst_customerwindow.moc"
