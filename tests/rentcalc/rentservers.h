#pragma once

#include "remoteconnection.h"
#include "rentcompany.h"
#include "testserver.h"

#include <map>
#include <memory>

// One appserver per backend for a whole test class, started on first use: the contracts of
// each test are new rows of one company database, so tests share the server and stay
// independent.
class RentServers
{
public:
    RentCompany &company(TestServer::Backend backend)
    {
        auto &slot = m_servers[backend];
        if (!slot.server) {
            slot.server = std::make_unique<TestServer>(backend);
            slot.connection = slot.server->connect();
            slot.company = std::make_unique<RentCompany>(*slot.connection);
        }
        return *slot.company;
    }
    void stop() { m_servers.clear(); }

private:
    struct Slot {
        std::unique_ptr<TestServer> server;
        std::unique_ptr<RemoteConnection> connection;
        std::unique_ptr<RentCompany> company;
    };
    std::map<TestServer::Backend, Slot> m_servers;
};
