// Registers with the main window how the node family's windows open: the node console (20004),
// the domain attributes window (20021), failure detection (20023) and the node alias console
// (20028). Start-up calls it once, before the main window is built.
#pragma once

void GUI_RegisterNodeWindowOpeners();
