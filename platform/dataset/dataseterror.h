#pragma once

#include "operatorerror.h"

// A data set operation that was refused or cannot be done. Listeners throw it to
// refuse an operation (a post, a field's new value); an empty message refuses
// silently, the way the windows end a command after showing their own message.
class DataSetError : public OperatorError
{
public:
    explicit DataSetError(const QString &message = {}) : OperatorError(message) {}
};
