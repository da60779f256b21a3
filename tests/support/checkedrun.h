#pragma once

#include "lockorder.h"
#include "operatorwait.h"
#include "writecheck.h"

// The checks every test program runs under, whatever its build: a test that makes the operator
// wait inside a transaction, writes beside the save through a program's connection, or has a
// save take a row out of the order of takes fails at that spot.
inline void turnChecksOn()
{
    operatorwait::setChecked(true);
    writecheck::setChecked(true);
    lockorder::holdTakesToTheList();
}
