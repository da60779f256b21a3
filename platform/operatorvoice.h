#pragma once

#include <QString>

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
};
