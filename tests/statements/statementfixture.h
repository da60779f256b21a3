#pragma once

#include "contractchoice.h"
#include "decimaltext.h"
#include "field.h"
#include "rentscenario.h"
#include "serverfixture.h"
#include "statementwindow.h"
#include "statementwindows.h"

#include <QDateEdit>
#include <memory>

// A data module on a fresh appserver with the rent engines' lease-out contract of March 2024
// (tests/rentcalc/rentscenario.h), and statement windows over it.
struct StatementFixture {
    ConnectedData db;
    RentCompany company;
    rentscenario::Ids lease;

    explicit StatementFixture(TestServer::Backend backend)
        : db(backend, false), company(db.rado()),
          lease(rentscenario::leaseOut(company, QStringLiteral("HT2024-031")))
    {
    }

    // 20 tubes of the lease stored on 5 March and 8 of them fetched on the 20th: rule 0 and
    // 0.01 a metre, factor 6.
    void addStorage()
    {
        const int thick = company.specification(lease.tube, QStringLiteral("Φ48×3.5"), dec("6"));
        company.bill(StatementBill::Storage, lease.ht_bh, QDate(2024, 3, 5),
                     {{thick, dec("20"), {}}});
        company.bill(StatementBill::StorageReturn, lease.ht_bh, QDate(2024, 3, 20),
                     {{thick, dec("8"), {}}});
    }

    static const StatementWindowSpec &spec(const QString &windowClass)
    {
        return *statementWindow(windowClass);
    }
    std::unique_ptr<StatementWindow> window(const QString &windowClass)
    {
        return std::make_unique<StatementWindow>(*db.data, spec(windowClass));
    }
};

// The sum of a field over the window table.
inline Decimal tableSum(WindowTable &table, const QString &field)
{
    Decimal sum;
    for (int i = 0; i < table.recordCount(); ++i) {
        DataSet::RecordScope scope(table, i);
        sum += table.fieldByName(field)->asDecimal();
    }
    return sum;
}

// The contract and the period of a window, as the operator gives them.
inline void choose(StatementWindow &w, int ht_bh, const QDate &start = rentscenario::start,
                   const QDate &end = rentscenario::end)
{
    w.Contract->take({ht_bh, QStringLiteral("HT2024-031"), QStringLiteral("杭州宏达建筑有限公司"),
                      QStringLiteral("工程"), QStringLiteral("租出")});
    w.cxDateEdit1->setDate(start);
    w.cxDateEdit2->setDate(end);
}
