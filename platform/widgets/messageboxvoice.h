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

protected:
    void say(const QString &text, Tone tone) override;
    bool pose(const QString &question, Tone tone) override;

private:
    QWidget *m_parent;
};
