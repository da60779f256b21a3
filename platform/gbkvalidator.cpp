/*
 * Accepts input only while its GBK byte count stays within the limit.
 */
#include "gbkvalidator.h"

#include "gbk.h"

QValidator::State GbkLengthValidator::validate(QString &input, int &) const
{
    return gbk::byteLength(input) <= m_maxBytes ? Acceptable : Invalid;
}
