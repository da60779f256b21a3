#pragma once

#include "tdata.h"
#include "testserver.h"
#include "writecheck.h"

#include <QTest>
#include <map>
#include <memory>

// A data module connected to a fresh appserver of one backend, as after the start-up.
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
        // The test writes what it sets up through the same connection as the rules it calls;
        // a test that runs windows as the program does watches it again (writecheck::watch).
        writecheck::unwatch(data->RADO());
    }
    RemoteConnection &rado() { return data->RADO(); }
    // The first value of a query's first row.
    QVariant scalar(const QString &sql, const SqlParams &params = {})
    {
        const ResultSet r = rado().query(sql, params);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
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
