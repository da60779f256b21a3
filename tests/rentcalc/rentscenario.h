#pragma once

#include "rentcompany.h"

#include <QDate>

// Two contracts whose statements for March 2024 are worked out by hand in the tests: a
// lease-out contract with history before the period, movements on its first and last day,
// a material without a price, and a bill of every kind of charge; and a sublease contract.
namespace rentscenario
{

inline const QDate start(2024, 3, 1);
inline const QDate end(2024, 3, 31);

struct Ids {
    int ht_bh = 0;
    int tube = 0; // the tubes' material name (clmc.cl_bh)
};

// Tubes (factor 6 and 4.5, 0.01 a metre a day), couplers (0.0075 a set a day) and timber
// without a price, on rule 0 ("算头不算尾"), bag price 1.5.
Ids leaseOut(RentCompany &company, const QString &htbh);
// Tubes taken in from a supplier and partly sent back, on rule 2, bag price 1.5.
Ids sublease(RentCompany &company, const QString &htbh);
// Tubes of a factor of five places (2.00001) on rule 0: 15 issued on the first of March
// (30.00015 metres), 3 returned on the 11th (6.00003 metres).
Ids fivePlaces(RentCompany &company, const QString &htbh);
// Tubes of factors of six places on rule 0: 2 of 193.666639 metres returned on 5 March before
// any went out (387.333278 metres), then 1 of 16.333331 metres issued on the 10th, which leaves
// 370.999947 metres owed back.
Ids sixPlaces(RentCompany &company, const QString &htbh);

} // namespace rentscenario
