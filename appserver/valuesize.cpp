/*
 * Strings count eight plus two bytes per UTF-16 unit, byte arrays eight plus length, others
 * sixteen.
 */
#include "valuesize.h"

qint64 approximateSize(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return 8 + value.toString().size() * 2;
    case QMetaType::QByteArray:
        return 8 + value.toByteArray().size();
    default:
        return 16;
    }
}
