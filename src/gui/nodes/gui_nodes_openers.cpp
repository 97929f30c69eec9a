/*
 * Registers callbacks with gui_rgConsole_c so that four command codes open node-family windows.
 * Each lambda ignores the console and rule summary it receives and only calls the window's
 * ExternalOpen.
 */
#include "gui_nodes_openers.h"

#include "gui_attr_subord.h"
#include "gui_failDet.h"
#include "gui_liveAliasConsole.h"
#include "gui_liveNodeConsole.h"
#include "gui_rgConsole.h"

void GUI_RegisterNodeWindowOpeners() {
    gui_rgConsole_c::SetOpener(
        20004, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveNodeConsole_c::ExternalOpen(); });
    gui_rgConsole_c::SetOpener(20021, [](gui_rgConsole_c*, const rum_ruleSummary*) {
        gui_attr_globalBox_c::ExternalOpen(GUI_AttrDomainObj());
    });
    gui_rgConsole_c::SetOpener(
        20023, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_failDetMaster_c::ExternalOpen(); });
    gui_rgConsole_c::SetOpener(
        20028, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveAliasConsole_c::ExternalOpen(); });
}
