#pragma once

#include <QValidator>

// Stops typing at a text limit counted in GBK bytes, the way the database counts
// it: a character that would not fit whole is not taken.
class GbkLengthValidator : public QValidator
{
public:
    explicit GbkLengthValidator(int maxBytes, QObject *parent = nullptr)
        : QValidator(parent), m_maxBytes(maxBytes)
    {
    }
    int maxBytes() const { return m_maxBytes; }
    State validate(QString &input, int &pos) const override;

private:
    int m_maxBytes;
};
