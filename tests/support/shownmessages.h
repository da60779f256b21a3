#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QThread>

// What every window says to an operator who lacks the right to use it.
inline const QString kRightsMessage = QStringLiteral("对不起，你没有这个功能权限，无法操作本功能");

// While alive, answers every message box in place of an operator and keeps
// what each box showed. A question that throws the operator's work away with Enter fails the
// test that shows it, whichever window asks. A box saying `slowText` is read for `readingMs`
// first, as a clerk may leave it standing.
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
            if (s.text == QStringLiteral("数据已改变，是否不保存直接退出？") &&
                s.defaultButton != Messages::Answer::No)
                QTest::qFail("Enter on the close question throws the work away", __FILE__,
                             __LINE__);
            if (!slowText.isEmpty() && s.text == slowText)
                QThread::msleep(readingMs);
            return answer;
        });
    }
    ~ShownMessages() { Messages::setInterceptor({}); }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
};
