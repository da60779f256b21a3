/*
 * Makes a caption label, coloured red by style sheet when required.
 */
#include "requiredcaption.h"

#include <QLabel>

QLabel *fieldCaption(const QString &text, bool required)
{
    auto *label = new QLabel(text);
    if (required)
        label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}
