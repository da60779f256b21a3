#pragma once

#include <QString>

// What an SQLite result code means to the operator, in a few words ("磁盘已满"). The
// library's own English text goes to the log; the operator reads this.
QString sqliteProblem(int resultCode);
