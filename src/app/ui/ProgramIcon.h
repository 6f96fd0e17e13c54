#pragma once

#include <QIcon>

// The program's own icon (data/desktop/quenvoipodclarvix.svg), at every size
// the build rendered it: the windows' icon and the About window's picture.
QIcon ProgramIcon();
