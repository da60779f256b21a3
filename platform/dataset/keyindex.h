#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

// The stored rows of a data set grouped by the values of some of its fields,
// for lookup fields and for following a master without walking every row.
class KeyIndex
{
public:
    // `keyOf` gives the key text of the row at a position (fieldvalue::keyText
    // of each value, joined).
    void build(int storedCount, const std::function<QString(int)> &keyOf);
    // Ascending positions of the rows with that key; null when there are none.
    const std::vector<int> *positions(const QString &key) const;
    quint64 builtFor() const { return m_version; }
    void setBuiltFor(quint64 version) { m_version = version; }

private:
    QHash<QString, std::vector<int>> m_rows;
    quint64 m_version = ~quint64(0);
};
