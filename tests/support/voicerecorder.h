#pragma once

#include "operatorvoice.h"

#include <QList>
#include <QStringList>

// Stands in for the operator of a rules class: keeps every word said and answers every
// question with `answer`.
struct VoiceRecorder : OperatorVoice {
    struct Said {
        QString text;
        Tone tone;
    };
    QList<Said> said;
    bool answer = true;

    QStringList texts() const
    {
        QStringList t;
        for (const Said &s : said)
            t << s.text;
        return t;
    }

protected:
    void say(const QString &text, Tone tone) override { said << Said{text, tone}; }
    bool pose(const QString &question, Tone tone) override
    {
        said << Said{question, tone};
        return answer;
    }
};
