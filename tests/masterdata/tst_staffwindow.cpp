/*
 * Tests the staff record window TFormRsda against each backend: saving a new person, the search
 * picker, deleting, closing with an unsaved edit, and the design button for administrators only.
 * Each test takes its ConnectedData from the shared Companies member, and cleanupTestCase clears
 * the companies once all tests have run. ShownMessages records the texts of message boxes and
 * supplies the answer to questions. PickerAnswer replaces the modal runner, so the picker dialog
 * is answered in code rather than waiting for a user.
 */
#include "companies.h"
#include "popups.h"
#include "recordform.h"
#include "shownmessages.h"
#include "staffwindow.h"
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

// Looks up the form's editor for a column and casts it to QLineEdit; qobject_cast gives null for
// an editor of another kind, so this is only used for text columns.
QLineEdit *textEditor(TFormRsda &window, const char *column)
{
    return qobject_cast<QLineEdit *>(window.form()->editor(QString::fromLatin1(column)));
}

// Counts rsda rows whose xm equals name, so a test can check that a save wrote exactly one row, or
// that a delete or an unsaved close left none.
int staffNamed(ConnectedData &db, const QString &name)
{
    return db.scalar(QStringLiteral("select count(*) from rsda where xm=:x"), {{"x", name}})
        .toInt();
}

// Answers the person picker: remembers the names it lists and picks the one asked for.
struct PickerAnswer {
    QString pick;
    QStringList listed;
    PickerAnswer()
    {
        // Every modal dialog run while this object lives comes here; any dialog that is not a
        // TFormRsdaList is rejected at once without being shown.
        ModalRun::setRunner([this](QDialog &d) {
            auto *picker = qobject_cast<TFormRsdaList *>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            listed.clear();
            Query &q = picker->ADOQuery();
            // Reads the picker's whole query to record every name it lists; this leaves the cursor
            // at the end, and locate then moves it back to the row to pick.
            for (q.first(); !q.eof(); q.next())
                listed << q.fieldByName(QStringLiteral("xm"))->asString();
            q.locate(QStringLiteral("xm"), {pick});
            picker->Pick();
            // Returns the picker's own result, so the window sees the dialog end just as it would
            // after a user's pick.
            return picker->result();
        });
    }
    // The runner captures this, so it is reset here, and later dialogs never reach a destroyed
    // object.
    ~PickerAnswer() { ModalRun::setRunner({}); }
};

} // namespace

class TestStaffWindow : public QObject
{
    Q_OBJECT
    Companies m_companies;

private slots:
    void cleanupTestCase() { m_companies.clear(); }

    // A new employee is a man with a code from the clock; "保存" writes it once and keeps it
    // on the form, so a second save changes the same employee. With QINTRA_SCREENSHOTS set
    // the window is saved there as a picture.
    void saveNew_data() { addBackendRows(); }
    void saveNew()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        TFormRsda window(*db.data);
        auto *sex = qobject_cast<QComboBox *>(window.form()->editor(QStringLiteral("xb")));
        // A new form starts with sex set to 男, and that choice is stored as xb 1 (checked below).
        QCOMPARE(sex->currentText(), QStringLiteral("男"));
        const QString name = QStringLiteral("赵新员工");
        typeText(textEditor(window, "xm"), name);
        // Typing the name fills the personnel code from the clock: it starts with RS0 and is 13
        // characters long.
        QVERIFY(window.EditRydm->text().startsWith(QStringLiteral("RS0")));
        QCOMPARE(window.EditRydm->text().size(), 13);
        typeText(textEditor(window, "bm"), QStringLiteral("仓储部"));
        {
            // Scoped so that only the first save's messages are checked against the single success
            // text.
            ShownMessages shown;
            QVERIFY(window.SaveClick());
            QCOMPARE(shown.texts, QStringList{QStringLiteral("保存成功！")});
        }
        const ResultSet row = db.rado().query(
            QStringLiteral("select rs_bh,rydm,xb,bm from rsda where xm=:x"), {{"x", name}});
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(row.value(0, "rydm").toString(), window.EditRydm->text());
        QCOMPARE(row.value(0, "xb").toInt(), 1);
        QCOMPARE(row.value(0, "bm").toString(), QStringLiteral("仓储部"));
        // The window keeps the saved row's key, so the next save updates this row instead of
        // inserting another.
        QCOMPARE(window.personKey(), row.value(0, "rs_bh").toInt());

        // Index 1 is stored as xb 2. The count staying at 1 shows that the second save changed the
        // same employee.
        sex->setCurrentIndex(1);
        ShownMessages shown;
        QVERIFY(window.SaveClick());
        QCOMPARE(staffNamed(db, name), 1);
        QCOMPARE(
            db.scalar(QStringLiteral("select xb from rsda where xm=:x"), {{"x", name}}).toInt(), 2);
        const QString folder = qEnvironmentVariable("QINTRA_SCREENSHOTS");
        // The picture is taken only for the Sqlite row, so a run writes one staff.png, and only
        // when the folder is set.
        if (folder.isEmpty() || backend != TestServer::Backend::Sqlite)
            return;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("staff.png"))));
    }

    // The picker's list is read when it is made and again after "新建", not after a save.
    void pickerFollowsNew_data() { addBackendRows(); }
    void pickerFollowsNew()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        // Inserts the person directly, so the picker's list already holds the old name when the
        // window makes it.
        db.rado().exec(QStringLiteral("insert into rsda(rydm,xm,xb) values('RS1','钱旧名',1)"));
        TFormRsda window(*db.data);
        PickerAnswer answer;
        answer.pick = QStringLiteral("钱旧名");
        window.btnFind->click();
        QVERIFY(answer.listed.contains(QStringLiteral("钱旧名")));
        QCOMPARE(textEditor(window, "xm")->text(), QStringLiteral("钱旧名"));

        textEditor(window, "xm")->clear();
        // Renames the loaded person and saves. The picker opened next still lists the old name,
        // because its list is not read again after a save.
        typeText(textEditor(window, "xm"), QStringLiteral("钱新名"));
        ShownMessages shown;
        QVERIFY(window.SaveClick());
        answer.pick = QStringLiteral("钱旧名");
        window.btnFind->click();
        QVERIFY(answer.listed.contains(QStringLiteral("钱旧名")));

        // New reads the picker's list again, so the renamed person now appears only under the new
        // name.
        window.btnNew->click();
        answer.pick = QStringLiteral("钱新名");
        window.btnFind->click();
        QVERIFY(answer.listed.contains(QStringLiteral("钱新名")));
        QVERIFY(!answer.listed.contains(QStringLiteral("钱旧名")));
        QCOMPARE(textEditor(window, "xm")->text(), QStringLiteral("钱新名"));
    }

    // Each row gives: whether the person is loaded into the form, the answer to the question, the
    // expected message texts, and whether the rsda row survives. The question is asked even on an
    // empty form, but nothing is deleted there.
    void deletePerson_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("remains");
        const QString question = QStringLiteral("你真的要删除这份人事档案吗？");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "deleted")
                << true << true << QStringList{question, QStringLiteral("删除档案成功！")} << false;
            newBackendRow(b, "answered no") << true << false << QStringList{question} << true;
            newBackendRow(b, "empty form") << false << true << QStringList{question} << true;
        }
    }
    void deletePerson()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, loaded);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, messages);
        QFETCH(bool, remains);
        ConnectedData &db = m_companies.of(backend);
        // The data tag makes each row's name distinct, e.g. 孙deleted, so the count below sees only
        // this row's person.
        const QString name = QStringLiteral("孙") + QString::fromLatin1(QTest::currentDataTag());
        const int key = db.rado()
                            .exec(QStringLiteral("insert into rsda(rydm,xm,xb) values('RS2',:x,1)"),
                                  {{"x", name}})
                            .newId.toInt();
        TFormRsda window(*db.data);
        if (loaded)
            window.LoadPerson(key);
        ShownMessages shown;
        shown.answer = answerYes ? Messages::Answer::Yes : Messages::Answer::No;
        window.btnDelete->click();
        QCOMPARE(shown.texts, messages);
        QCOMPARE(staffNamed(db, name), remains ? 1 : 0);
        // The form keeps the key only when the person remains and was loaded; after a delete, or
        // on an empty form, it is 0.
        QCOMPARE(window.personKey(), remains && loaded ? key : 0);
    }

    // Closing with an unsaved edit asks; "是" keeps the window, "否" closes it unsaved.
    void closeWithEdit_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closed");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "no edit") << false << true << 0 << true;
            newBackendRow(b, "edit, yes") << true << true << 1 << false;
            newBackendRow(b, "edit, no") << true << false << 1 << true;
        }
    }
    void closeWithEdit()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, edited);
        QFETCH(bool, answerYes);
        QFETCH(int, questions);
        QFETCH(bool, closed);
        ConnectedData &db = m_companies.of(backend);
        TFormRsda window(*db.data);
        window.show();
        if (edited)
            typeText(textEditor(window, "xm"), QStringLiteral("未保存的人"));
        ShownMessages shown;
        shown.answer = answerYes ? Messages::Answer::Yes : Messages::Answer::No;
        // close returns false when the window stays open, which happens only after an edit
        // answered 是.
        QCOMPARE(window.close(), closed);
        QCOMPARE(shown.texts.size(), questions);
        // Neither answer saves the typed name.
        QCOMPARE(staffNamed(db, QStringLiteral("未保存的人")), 0);
    }

    // Only the administrator designs the staff report.
    void designForAdministrator_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("administrator");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "administrator") << true;
            newBackendRow(b, "operator") << false;
        }
    }
    void designForAdministrator()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, administrator);
        ConnectedData &db = m_companies.of(backend);
        // Switches the login to an operator before the window is built.
        if (!administrator)
            db.data->loginState().setOperator(5, QStringLiteral("操作员"), -1, QString(), QString(),
                                              QString());
        TFormRsda window(*db.data);
        // Restores the administrator right after construction, so later tests on this company run
        // as administrator. The check below still sees the state from construction, so the
        // button's visibility is fixed when the window is made.
        db.data->loginState().setAdministrator();
        QCOMPARE(!window.btnDesign->isHidden(), administrator);
    }
};

QINTRA_TEST(TestStaffWindow)
#include "tst_staffwindow.moc"
