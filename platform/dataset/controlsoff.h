#pragma once

#include "dataset.h"

// Switches a data set's views off for a scope, and on again however the scope is left.
class ControlsOff
{
public:
    explicit ControlsOff(DataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~ControlsOff() { m_dataSet.enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    DataSet &m_dataSet;
};
