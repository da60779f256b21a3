#include "numberkeys.h"
#include "testregistry.h"

#include <QTest>
#include <functional>

// Whatever way a company came to be served, every table whose numbers must not repeat has its
// unique key, or a lock row that its saves take where the stored documents repeat a number.
class TestNumberKeys : public QObject
{
    Q_OBJECT

private slots:
    void everyPathLeavesKeysOrLocks_data();
    void everyPathLeavesKeysOrLocks();
};

namespace
{

// An upgrade cut short after the step that makes the lock table: the program was ended there.
void cutUpgrade(const TestServer &server)
{
    const auto c = server.connect();
    for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps()) {
        c->upgrade(step.changes);
        if (step.number == 64)
            return;
    }
}

struct Path {
    const char *name;
    std::function<void(TestServer &)> make;
    bool repeats; // the company's contracts repeat a number
};

const QList<Path> &paths()
{
    static const QList<Path> list{
        {"created", [](TestServer &) {}, false},
        {"older company upgraded",
         [](TestServer &s) {
             makeOlderCompany(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
         },
         true},
        {"older backup restored",
         [](TestServer &s) {
             restoreOlderCompany(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
         },
         true},
        {"new backup restored",
         [](TestServer &s) {
             backUp(s, QStringLiteral("new"));
             restore(s, QStringLiteral("new"));
             startProgram(s);
         },
         false},
        {"second start after a cut upgrade",
         [](TestServer &s) {
             makeOlderTables(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
             cutUpgrade(s);
             startProgram(s);
         },
         true},
    };
    return list;
}

} // namespace

void TestNumberKeys::everyPathLeavesKeysOrLocks_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("path");
    for (TestServer::Backend backend : TestServer::backends())
        for (int i = 0; i < paths().size(); ++i)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), paths()[i].name)
                << backend << i;
}

void TestNumberKeys::everyPathLeavesKeysOrLocks()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, path);
    TestServer server(backend, true);
    paths()[path].make(server);
    const auto rado = server.connect();
    const QStringList unguarded = unguardedTables(*rado, backend);
    qInfo("tables with neither key nor lock row: %s", qPrintable(unguarded.join(u',')));
    QCOMPARE(unguarded, QStringList());
    // Only the table whose documents repeat a number keeps its lock row.
    QStringList locked;
    for (const QVariantList &row : rado->query(QStringLiteral("select bm from djbh_lock")).rows)
        locked << row.value(0).toString().trimmed();
    QCOMPARE(locked, paths()[path].repeats ? QStringList{"htkzb"} : QStringList());
}

QINTRA_TEST(TestNumberKeys)
#include "tst_numberkeys.moc"
