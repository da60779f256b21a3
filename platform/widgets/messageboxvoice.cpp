/*
 * Turns the operator voice's words into message boxes over the window held in m_parent: say() maps
 * the tone to a box icon and shows it, and pose() asks a yes/no question.
 */
#include "messageboxvoice.h"

#include "messages.h"

namespace
{

// Plain tone falls out of the switch and gives a box with no icon.
Messages::Icon iconOf(OperatorVoice::Tone tone)
{
    switch (tone) {
    case OperatorVoice::Tone::Information:
        return Messages::Icon::Information;
    case OperatorVoice::Tone::Warning:
        return Messages::Icon::Warning;
    case OperatorVoice::Tone::Error:
        return Messages::Icon::Error;
    case OperatorVoice::Tone::Question:
        return Messages::Icon::Question;
    case OperatorVoice::Tone::Plain:
        break;
    }
    return Messages::Icon::None;
}

} // namespace

void MessageBoxVoice::say(const QString &text, Tone tone)
{
    Messages::show(m_parent, text, iconOf(tone));
}

bool MessageBoxVoice::pose(const QString &question, Tone tone)
{
    static_cast<void>(tone); // a question is a question
    // The tone is dropped because askYesNo always shows the question icon; the answer is true only
    // for Yes.
    return Messages::askYesNo(m_parent, question);
}
