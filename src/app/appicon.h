#pragma once

#include <QIcon>

// The program's icon for the window and the About box.
QIcon applicationIcon();
