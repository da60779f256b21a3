#include "contractwindow.h"
#include "documentwindow.h"
#include "everywindow.h"
#include "menuwindows.h"
#include "recordform.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "staffwindow.h"
#include "testregistry.h"
#include "transportwindows.h"
#include "typedremark.h"
#include "unitwindows.h"
#include "warehousewindow.h"

#include <QLineEdit>
#include <functional>

// One icon for each kind of message, whatever window says it: what was done (saved, deleted)
// with the information icon, a question with the question icon (the question before a window
// drops what the operator typed too, whichever window asks it).

namespace
{

// A window's message: what the operator does to have it said, and the icon it is said with.
struct IconCase {
    const char *name;
    std::function<void(ConnectedData &db)> act;
    const char *text;
    Messages::Icon icon;
};

void iconNewEmployeeSaved(ConnectedData &db)
{
    Tdata &data = *db.data;
    TFormRsda window(data);
    qobject_cast<QLineEdit *>(window.form()->editor(QStringLiteral("xm")))
        ->setText(QStringLiteral("图标员工"));
    window.SaveClick();
}

void iconEmployeeDeleted(ConnectedData &db)
{
    Tdata &data = *db.data;
    TFormRsda window(data);
    qobject_cast<QLineEdit *>(window.form()->editor(QStringLiteral("xm")))
        ->setText(QStringLiteral("图标离职"));
    window.SaveClick();
    window.DeleteClick();
}

void iconVehicleSaved(ConnectedData &db)
{
    Tdata &data = *db.data;
    TFormClgl window(data);
    window.ADOQuery.append();
    for (const auto &[field, value] :
         {std::pair{"cz", "图标车主"}, {"cph", "苏A0I001"}, {"cdw", "5"}})
        window.ADOQuery.fieldByName(QLatin1String(field))->setValue(QString::fromUtf8(value));
    window.SaveRow();
}

void iconWarehouseLeftChanged(ConnectedData &db)
{
    Tdata &data = *db.data;
    TFormCkzlgl window(data);
    window.ADOck.first();
    window.ADOck.edit();
    window.ADOck.fieldByName(QStringLiteral("ckmc"))->setValue(QStringLiteral("图标库"));
    window.close();
}

void iconUnitDeleted(ConnectedData &db)
{
    // The unit is the test's own, made beside the program as another operator would.
    db.rado().exec(QStringLiteral("insert into dw(dwmc,is_delete) values('图标单位',0)"));
    TFormjldw window(*db.data);
    if (window.ADOjldw.locate(QStringLiteral("dwmc"), {QStringLiteral("图标单位")}))
        window.RemoveUnit();
}

// A window that keeps a document or a contract, given a remark and closed by its "关闭": the
// kind of window ("document", "contract"), empty for any other window.
QString changedAndClosed(QWidget &window)
{
    if (auto *document = qobject_cast<DocumentWindow *>(&window)) {
        document->document().editHeader();
        if (!typeRemark(document->document().header()))
            return {};
        document->closeClick();
        return QStringLiteral("document");
    }
    if (auto *contract = qobject_cast<ContractWindow *>(&window)) {
        contract->contract().editHeader();
        if (!typeRemark(contract->contract().header()))
            return {};
        contract->CloseClick();
        return QStringLiteral("contract");
    }
    return {};
}

const IconCase iconCases[]{
    {"人事管理 保存", iconNewEmployeeSaved, "保存成功！", Messages::Icon::Information},
    {"人事管理 删除", iconEmployeeDeleted, "你真的要删除这份人事档案吗？",
     Messages::Icon::Question},
    {"车辆管理 保存", iconVehicleSaved, "车辆信息保存成功！", Messages::Icon::Information},
    {"仓库资料管理 取消", iconWarehouseLeftChanged, "数据已经发生改变，是否需要保存？",
     Messages::Icon::Question},
    {"材料计量单位 删除", iconUnitDeleted, "你真的要删除这个单位吗", Messages::Icon::Question},
};

} // namespace

class TestMessageIcons : public QObject
{
    Q_OBJECT

private slots:
    void oneIconForEachKind_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(iconCases)); ++i)
            QTest::addRow("%s", iconCases[i].name) << i;
    }
    void oneIconForEachKind()
    {
        QFETCH(int, row);
        const IconCase &s = iconCases[row];
        ConnectedData &db = m_companies.of(TestServer::Backend::Sqlite);
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        s.act(db);
        const QString text = QString::fromUtf8(s.text);
        const auto box = std::find_if(shown.shown.cbegin(), shown.shown.cend(),
                                      [&](const Messages::Shown &b) { return b.text == text; });
        QVERIFY2(box != shown.shown.cend(), qPrintable(shown.texts.join(u'|')));
        QCOMPARE(box->icon, s.icon);
    }

    // Every window of a document or a contract the menu opens asks before it drops a remark
    // typed into the one it shows, with the question icon.
    void discardQuestionOfEveryWindow()
    {
        ConnectedData &db = m_companies.of(TestServer::Backend::Sqlite);
        registerEveryWindow(*db.data);
        const QString question = QStringLiteral("数据已改变，是否不保存直接退出？");
        QStringList asked, otherIcon;
        QSet<QString> kinds;
        for (const QString &windowClass : menuWindowClasses(false)) {
            const std::unique_ptr<QWidget> window = openWindow(windowClass, *db.data);
            if (!window)
                continue;
            ShownMessages shown;
            shown.answer = Messages::Answer::No;
            const QString kind = changedAndClosed(*window);
            for (const Messages::Shown &box : std::as_const(shown.shown)) {
                if (box.text != question)
                    continue;
                asked << windowClass;
                kinds << kind;
                if (box.icon != Messages::Icon::Question)
                    otherIcon << windowClass;
            }
        }
        qInfo("asked: %s", qPrintable(asked.join(u' ')));
        QVERIFY2(otherIcon.isEmpty(), qPrintable(otherIcon.join(u' ')));
        // Both kinds of window ask it.
        QCOMPARE(kinds, (QSet<QString>{QStringLiteral("document"), QStringLiteral("contract")}));
    }

private:
    ServersByBackend<ConnectedData> m_companies;
};

QINTRA_TEST(TestMessageIcons)
#include "tst_messageicons.moc"
