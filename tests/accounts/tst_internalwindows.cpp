#include "clock.h"
#include "field.h"
#include "internalwindows.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace
{

QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The names a lookup box offers, sorted: the lists keep the server's order.
QStringList offered(TQLDBLookupComboBox *box)
{
    DataSet *list = box->ListSource();
    QStringList out;
    for (int i = 0; i < list->recordCount(); ++i) {
        DataSet::RecordScope scope(*list, i);
        out << list->fieldByName("mc")->asString();
    }
    out.sort();
    return out;
}

} // namespace

// The reward and salary bill windows as an operator uses them: the role picks the objects
// offered, a save writes what the boxes show.
class TestInternalWindows : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 4, 20), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void rewardWindowOffersTheRolesObjects_data() { addBackendRows(); }
    void rewardWindowOffersTheRolesObjects()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "fkd");
        ShownMessages boxes;
        const ScreenshotFolder screenshots;
        TFormNbygjfgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.button(AccountWindow::Command::Save)->isEnabled());
        QCOMPARE(w.RoleBox->currentIndex(), -1);

        w.RoleBox->setCurrentIndex(1);
        emit w.RoleBox->activated(1);
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("车牌号"));
        QCOMPARE(offered(w.ObjectBox), QStringList{"苏A3D286"});
        w.RoleBox->setCurrentIndex(3);
        emit w.RoleBox->activated(3);
        QCOMPARE(w.ObjectLabel->text(), QStringLiteral("姓名"));
        QCOMPARE(offered(w.ObjectBox), (QStringList{"刘芳", "张伟", "张伟"}));
        w.ObjectBox->SelectKeyValue(2);
        QCOMPARE(w.ObjectBox->Text(), QStringLiteral("刘芳"));
        w.bill().setValue("fkje", QVariant::fromValue(decimal("80")));
        w.bill().setValue("fkyy", QStringLiteral("超额完成回款"));
        QVERIFY(w.grab().save(QDir(screenshots.path()).filePath("reward-bill.png")));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar("select fk_mc from fkd where fklx=4 and fk_id=2").toString(),
                 QStringLiteral("刘芳"));
    }

    void salaryWindowStartsWithALoan_data() { addBackendRows(); }
    void salaryWindowStartsWithALoan()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "jfk");
        ShownMessages boxes;
        TFormNbjfkgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(entries(w.KindBox), (QStringList{"发工资", "借款", "还款"}));
        w.PersonBox->SelectKeyValue(2);
        QCOMPARE(w.PersonBox->Text(), QStringLiteral("刘芳"));
        QCOMPARE(w.KindBox->currentText(), QStringLiteral("借款"));
        w.bill().setValue("jh", QVariant::fromValue(decimal("500")));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar("select count(*) from jfk where lx=2 and jh=500 and rs_bh=:p",
                           {{"p", w.bill().value("rs_bh")}})
                     .toInt(),
                 1);
    }
};

QINTRA_TEST(TestInternalWindows)
#include "tst_internalwindows.moc"
