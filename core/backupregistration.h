#pragma once

class Tdata;

// The four backup and restore commands open their dialogs through the window
// registry; the database they work on is the connection name of Config.dat.
void registerBackupWindows(Tdata &data);
