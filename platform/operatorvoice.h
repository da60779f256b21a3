#pragma once

#include "operatorwait.h"

#include <QString>

// How a rules class speaks to the operator without knowing of windows. A window answers with
// message boxes (MessageBoxVoice), a test with a recorder that keeps what was said. Every word
// waits on the operator, so none is said while the program holds a transaction open.
class OperatorVoice
{
public:
    enum class Tone { Plain, Information, Warning, Error, Question };

    virtual ~OperatorVoice() = default;

    // A message the operator acknowledges.
    void tell(const QString &text, Tone tone = Tone::Warning)
    {
        operatorwait::check(text);
        say(text, tone);
    }
    // That something was done (saved, deleted): always the information icon.
    void tellDone(const QString &text) { tell(text, Tone::Information); }
    // A yes-or-no question, always with the question icon; true for yes.
    bool ask(const QString &question)
    {
        operatorwait::check(question);
        return pose(question, Tone::Question);
    }

protected:
    virtual void say(const QString &text, Tone tone) = 0;
    virtual bool pose(const QString &question, Tone tone) = 0;
};
