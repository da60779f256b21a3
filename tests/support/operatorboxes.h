/*
 * Installs a Messages interceptor for its lifetime. It answers yes/no boxes Yes without recording
 * them and every other box Ok, keeping non-success texts under a mutex for others() to copy.
 */
#pragma once

#include "messages.h"

#include <QMutex>
#include <QStringList>

// The messages of every operator's thread but those of success; a question is answered yes.
class OperatorBoxes
{
public:
    OperatorBoxes()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            if (s.buttons == Messages::Buttons::YesNo)
                return Messages::Answer::Yes;
            if (!s.text.contains(QStringLiteral("成功"))) {
                QMutexLocker locker(&m_lock);
                m_others << s.text;
            }
            return Messages::Answer::Ok;
        });
    }
    // Clearing the interceptor keeps it from calling into a destroyed object.
    ~OperatorBoxes() { Messages::setInterceptor({}); }
    OperatorBoxes(const OperatorBoxes &) = delete;
    OperatorBoxes &operator=(const OperatorBoxes &) = delete;
    QStringList others()
    {
        QMutexLocker locker(&m_lock);
        return m_others;
    }

private:
    QMutex m_lock;
    QStringList m_others;
};
