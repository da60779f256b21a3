#pragma once

#include "billframe.h"
#include "billtexts.h"
#include "fieldvalue.h"
#include "serverfixture.h"
#include "stockrule.h"

// The demonstration company, its two warehouses (江宁总仓 1, 浦口分仓 2) and its catalogue,
// for the purchase, sale, transfer and stock-count bills, with the stock the stock rule gives.
struct MaterialBillServer : ConnectedData {
    static constexpr int Jiangning = 1;
    static constexpr int Pukou = 2;
    static constexpr int Tube6m = 1;    // factor 6, 3.33 kg per metre
    static constexpr int Tube1_5m = 11; // factor 1.5
    static constexpr int Coupler = 4;   // factor 1, 1.25 kg
    static constexpr int Formwork = 7;  // factor 0.45, 39 kg per square metre

    explicit MaterialBillServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        data->loginState().setAdministrator();
    }

    // Appends a line of `pieces` (and `price` when given) and posts it.
    static void addLine(BillFrame &bill, int specification, const QString &pieces,
                        const QString &price = QString())
    {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
        bill.ADO_mx().fieldByName("sl")->setText(pieces);
        if (!price.isEmpty())
            bill.ADO_mx().fieldByName("dj")->setText(price);
        bill.ADO_mx().post();
    }

    // The stock of a specification in a warehouse by the stock rule, in pieces.
    qint64 stock(int warehouse, int specification)
    {
        const ResultSet r = rado().query(StockRule().perSpecification(), {{"ck_bh", warehouse}});
        for (int i = 0; i < r.rows.size(); ++i)
            if (r.value(i, "clgg_bh").toInt() == specification)
                return fieldvalue::toDecimal(r.value(i, "sl")).rounded(0).toInt64Truncated();
        return 0;
    }
    // The company's stock of a specification over every warehouse.
    qint64 companyStock(int specification)
    {
        return stock(Jiangning, specification) + stock(Pukou, specification);
    }

    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        return fieldvalue::toInteger(scalar(sql, params));
    }
    // The rows of a kind's header and line tables, compared before and after a refused save.
    std::pair<qint64, qint64> billRows(const BillKind &kind)
    {
        const auto rows = [this](const char *table) {
            return count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        };
        return {rows(kind.header), rows(kind.lines)};
    }
};
