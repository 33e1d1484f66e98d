#pragma once

#include <QIcon>

// The window's icon, drawn as desktop/velkor.svg draws it (the picture the desktop shows
// for the installed program): a block of data beside a page of listing lines. Drawn here
// at the sizes window managers ask for, so that no image plugin is needed.
QIcon WindowIcon();
