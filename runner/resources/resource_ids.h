// Resource numbers shared by quib.rc and the code that loads the resources.
#pragma once

// The application icon: the executable's icon in the shell and the main window's icon.
#define QUIB_ICON_ID 101
