#pragma once

#include "tdata.h"
#include "testserver.h"

#include <QTest>
#include <map>
#include <memory>

// A data module connected to a fresh appserver of one backend, as after the start-up. Its
// connection is the program's, watched as the program watches it: a write the rules send outside
// the one save stops the test. The test sets up and looks at what is stored through hands of its
// own, a second connection to the same company (`rado()`).
struct ConnectedData {
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Tdata> data;

    explicit ConnectedData(TestServer::Backend backend, bool withDemo = true)
        : ConnectedData(backend, TestServer::Setup{withDemo, {}, false, false})
    {
    }
    ConnectedData(TestServer::Backend backend, const TestServer::Setup &setup)
        : server(std::make_unique<TestServer>(backend, setup)), data(std::make_unique<Tdata>())
    {
        data->RADO().open(server->options());
    }
    // The test's hands, made on first use.
    RemoteConnection &rado()
    {
        if (!m_hands)
            m_hands = server->connect();
        return *m_hands;
    }
    // The first value of a query's first row.
    QVariant scalar(const QString &sql, const SqlParams &params = {})
    {
        const ResultSet r = rado().query(sql, params);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }

private:
    std::unique_ptr<RemoteConnection> m_hands;
};

// One data row per backend this run can test.

// One fixture of a kind per backend, made on first use and shared by the tests of a class that
// write nothing, or put back what they write.
template <class Server> class ServersByBackend
{
public:
    Server &of(TestServer::Backend backend)
    {
        std::unique_ptr<Server> &server = m_servers[backend];
        if (!server)
            server = std::make_unique<Server>(backend);
        return *server;
    }

private:
    std::map<TestServer::Backend, std::unique_ptr<Server>> m_servers;
};
