#pragma once

#include <QFont>

// The window's font: an 8-point sans serif, 11 pixels high, in a face narrow enough for
// the buttons' captions. Faces that may not be known to the system are registered with
// the application first, once.
QFont WindowFont();
