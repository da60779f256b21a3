#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>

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
