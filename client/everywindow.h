#pragma once

class Tdata;

// Registers the windows of every subsystem with WindowRegistry, as the program does before
// its main window builds the menu.
void registerEveryWindow(Tdata &data);
