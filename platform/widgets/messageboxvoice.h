#pragma once

#include "operatorvoice.h"

class QWidget;

// The operator voice of a window: every word is a message box over the window.
class MessageBoxVoice : public OperatorVoice
{
public:
    explicit MessageBoxVoice(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    QWidget *parent() const { return m_parent; }

    void tell(const QString &text, Tone tone = Tone::Warning) override;
    bool ask(const QString &question, Tone tone = Tone::Question) override;

private:
    QWidget *m_parent;
};
