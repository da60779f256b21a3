/*
 * Formats netting rows as pipe-joined text, so tests can compare whole statements as string lists.
 */
#pragma once

#include "nettingrows.h"

#include <QStringList>

// A monthly netting row as "XM|clmc|Frq|sl|ts|fy|ljfy", empty fields empty.
inline QString nettingText(const NettingRow &r)
{
    // An unset sl or ts becomes empty text, so an absent value reads differently from zero.
    return QStringList{r.XM,
                       r.clmc,
                       r.Frq,
                       r.sl ? r.sl->toGeneralString() : QString(),
                       r.ts ? QString::number(*r.ts) : QString(),
                       r.fy.toGeneralString(),
                       r.ljfy.toGeneralString()}
        .join(u'|');
}

inline QStringList nettingTexts(const QList<NettingRow> &rows)
{
    QStringList out;
    for (const NettingRow &r : rows)
        out << nettingText(r);
    return out;
}
