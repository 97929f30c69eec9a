// Registers with the main window how the network family's windows open: the managed IP address
// console (20027) and the NIC console (20033). Start-up calls it once, before the main window is
// built.
#pragma once

void GUI_RegisterNetworkWindowOpeners();
