#pragma once

#include <QString>
#include <stdexcept>

// A data set operation that was refused or cannot be done. Listeners throw it to
// refuse an operation (a post, a field's new value); an empty message refuses
// silently, the way the windows end a command after showing their own message.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message = {})
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
