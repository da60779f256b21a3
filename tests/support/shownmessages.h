#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>
#include <QThread>

// What every window says to an operator who lacks the right to use it.
inline const QString kRightsMessage = QStringLiteral("对不起，你没有这个功能权限，无法操作本功能");

// While alive, answers every message box in place of an operator and keeps
// what each box showed. A box saying `slowText` is read for `readingMs` first, as a
// clerk may leave it standing.
struct ShownMessages {
    QList<Messages::Shown> shown;
    QStringList texts;
    Messages::Answer answer = Messages::Answer::Ok;
    QString slowText;
    int readingMs = 0;

    ShownMessages()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            shown << s;
            texts << s.text;
            if (!slowText.isEmpty() && s.text == slowText)
                QThread::msleep(readingMs);
            return answer;
        });
    }
    ~ShownMessages() { Messages::setInterceptor({}); }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
};
