#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>

// What every window says to an operator who lacks the right to use it.
inline const QString kRightsMessage = QStringLiteral("对不起，你没有这个功能权限，无法操作本功能");

// While alive, answers every message box in place of an operator and keeps
// what each box showed.
struct ShownMessages {
    QList<Messages::Shown> shown;
    QStringList texts;
    Messages::Answer answer = Messages::Answer::Ok;

    ShownMessages()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            shown << s;
            texts << s.text;
            return answer;
        });
    }
    ~ShownMessages() { Messages::setInterceptor({}); }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
};
