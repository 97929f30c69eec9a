/*
 * Registers openers for codes 20027 and 20033; each ignores its arguments and opens the live
 * managed IP address or NIC console.
 */
#include "gui_network_openers.h"

#include "gui_liveIPAddrConsole.h"
#include "gui_liveNICConsole.h"
#include "gui_rgConsole.h"

void GUI_RegisterNetworkWindowOpeners() {
    gui_rgConsole_c::SetOpener(
        20027, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveIPAddrConsole_c::ExternalOpen(); });
    gui_rgConsole_c::SetOpener(
        20033, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveNICConsole_c::ExternalOpen(); });
}
