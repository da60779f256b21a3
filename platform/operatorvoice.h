#pragma once

#include "operatorwait.h"

#include <QString>

// Where a refused save sends the operator: the window puts the focus on the control that
// holds it. One list for every document, so windows of every kind read it alike.
enum class Place { None, Contract, InternalFreight, Weight, Counterpart, Warehouse };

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
    // A yes-or-no question; true for yes.
    bool ask(const QString &question, Tone tone = Tone::Question)
    {
        operatorwait::check(question);
        return pose(question, tone);
    }
    // A refusal that names where the operator must look before trying again.
    void refuse(const QString &text, Place place)
    {
        operatorwait::check(text);
        sayRefusal(text, place);
    }

protected:
    virtual void say(const QString &text, Tone tone) = 0;
    virtual bool pose(const QString &question, Tone tone) = 0;
    virtual void sayRefusal(const QString &text, Place place)
    {
        static_cast<void>(place);
        say(text, Tone::Warning);
    }
};
