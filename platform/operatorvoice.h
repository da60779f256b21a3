#pragma once

#include <QString>

// Where a refused save sends the operator: the window puts the focus on the control that
// holds it. One list for every document, so windows of every kind read it alike.
enum class Place { None, Contract, InternalFreight, Weight, Counterpart, Warehouse };

// How a rules class speaks to the operator without knowing of windows. A window answers with
// message boxes (MessageBoxVoice), a test with a recorder that keeps what was said.
class OperatorVoice
{
public:
    enum class Tone { Plain, Information, Warning, Error, Question };

    virtual ~OperatorVoice() = default;

    // A message the operator acknowledges.
    virtual void tell(const QString &text, Tone tone = Tone::Warning) = 0;
    // A yes-or-no question; true for yes.
    virtual bool ask(const QString &question, Tone tone = Tone::Question) = 0;
    // A refusal that names where the operator must look before trying again.
    virtual void refuse(const QString &text, Place place)
    {
        static_cast<void>(place);
        tell(text, Tone::Warning);
    }
};
