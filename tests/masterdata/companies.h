#pragma once

#include "serverfixture.h"

#include <map>
#include <memory>

// One company database per backend, made on first use and kept for the whole test class, so
// that a table of cases does not start a server per row.
class Companies
{
public:
    ConnectedData &of(TestServer::Backend backend, bool withDemo = false)
    {
        auto &slot = m_companies[{backend, withDemo}];
        if (!slot) {
            slot = std::make_unique<ConnectedData>(backend, withDemo);
            slot->data->loginState().setAdministrator();
        }
        return *slot;
    }
    void clear() { m_companies.clear(); }

private:
    std::map<std::pair<TestServer::Backend, bool>, std::unique_ptr<ConnectedData>> m_companies;
};

// A row of a case table crossed with the backends: "sqlite/name" and so on. The first column
// of the table is "backend".
inline QTestData &newBackendRow(TestServer::Backend backend, const QString &name)
{
    return QTest::newRow(qPrintable(TestServer::backendName(backend) + u'/' + name)) << backend;
}
