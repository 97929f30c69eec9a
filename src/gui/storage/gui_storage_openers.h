// Registers with the main window how the data source console opens (20026). Start-up calls it
// once, before the main window is built.
#pragma once

void GUI_RegisterStorageWindowOpeners();
