#pragma once

#include "decimal.h"

#include <QDate>
#include <QString>
#include <optional>

class RemoteConnection;

// What the statement engines read of a contract: its header, its terms and its customer.
struct ContractHeader {
    int ht_bh = 0;
    int jsfs = 2; // day-count rule
    QString htbh; // contract number
    QString sldd; // project address, under the name the reports use
    QDate jssj;   // lease end
    QDate czsj;
    Decimal tzzf;   // rent increase; only in the variants that select it
    int zlztts = 0; // minimum lease days; only in the variant that selects it
    QString khqc;   // customer name
    QString gcmc;   // project name
    QString gcdz;   // project address
    QString htlx;   // "租出" for a lease-out contract, "转租" for a sublease
    QString lxr;
    QString khdm;
    int kh_bh = 0;

    bool isSublease() const;
};

// Which columns an engine's header query selects beside the common ones.
enum class HeaderVariant { Base, WithRaise, WithRaiseAndMinDays };

namespace contractheader
{

inline const QString leaseOut = QStringLiteral("租出");
inline const QString sublease = QStringLiteral("转租");

QString sql(HeaderVariant variant);
// The header of the contract, or nothing when the contract has no header row.
std::optional<ContractHeader> load(RemoteConnection &connection, int ht_bh, HeaderVariant variant);

} // namespace contractheader
