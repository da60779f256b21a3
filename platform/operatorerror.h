#pragma once

#include <QString>
#include <stdexcept>

// An error whose text is written for the operator, in the system's own words; an
// empty text means whoever raised it has told the operator already.
class OperatorError : public std::runtime_error
{
public:
    explicit OperatorError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Whether a text is in the system's own words rather than a library's English.
inline bool isChineseText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}
