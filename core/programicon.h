#pragma once

#include <QIcon>

// The program's own icon, drawn rather than shipped as a picture: three scaffold tubes held by
// a coupler on the blue of the main window's bars. Every window inherits it from the
// application, the MDI children included.
QIcon programIcon();
