#pragma once

#include "decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

// One record of the issue batch list: an issue batch, a return credit, an over-return, or
// a record the matching inserts. Amounts and quantities are exact; a date never set is day
// 0 of the date system (1899-12-30).
struct Tzfqd_c {
    static const QDate dayZero;

    QString _clmc;
    Decimal _flsl;
    Decimal _slsl;
    int _ts = 0;
    Decimal _zjjg;
    Decimal _fy;
    Decimal _zcsl;
    QDate _slrq = dayZero;
    QDate _flrq = dayZero;
    QDate _zcrq = dayZero;
    QString s_flrq;
    QString s_zcrq;
    QString s_slrq;
    int flag = 0;  // 0 not yet settled by the matching, 1 settled
    int dj_lx = 0; // 1 issue batch, 2 return or over-return, 0 inserted by the matching

    Tzfqd_c *previous = nullptr;
    Tzfqd_c *next = nullptr;
};

// The working list of the by-name batch engine: a chain of records with one cursor through
// which every record is read and written, also field by field by name (names compare
// case-sensitively). The list owns its records; a saved cursor stays valid until its
// record is deleted.
class Tzfqd_jsc
{
public:
    Tzfqd_jsc() = default;
    ~Tzfqd_jsc() { clear(); }
    Tzfqd_jsc(const Tzfqd_jsc &) = delete;
    Tzfqd_jsc &operator=(const Tzfqd_jsc &) = delete;

    // A new record at the end of the chain; it becomes current.
    void Append();
    // A new record directly before the current one, or at the end when there is none; it
    // becomes current.
    void InsertBefore();
    // Frees the current record; its successor becomes current, else its predecessor.
    void DeleteCurrent();
    void First() { m_cursor = m_first; }
    void Next();
    bool Eof() const { return m_cursor == nullptr; }
    Tzfqd_c *GetCursor() const { return m_cursor; }
    // Makes a record of this list current; given none, leaves the cursor and answers false.
    bool SetCursor(Tzfqd_c *record);

    // The named field of the current record: a text, a Decimal, an integer or a date; an
    // empty text with no current record or a name not in the table.
    QVariant GetValue(const QString &name) const;
    // Stores a value converted to the field's type; false, storing nothing, with no current
    // record or a name not in the table. A value that is no number throws OperatorError.
    bool SetValue(const QString &name, const QVariant &value);

    int count() const { return m_count; }
    Tzfqd_c *firstRecord() const { return m_first; }
    Tzfqd_c *lastRecord() const { return m_last; }
    void clear();

private:
    void linkBefore(Tzfqd_c *record, Tzfqd_c *before);

    Tzfqd_c *m_first = nullptr;
    Tzfqd_c *m_last = nullptr;
    Tzfqd_c *m_cursor = nullptr;
    int m_count = 0;
};
