#pragma once

#include <QDate>

// The month most report tests ask about: their fixtures' bills fall in March 2026.
inline const QDate march1(2026, 3, 1), march31(2026, 3, 31);
