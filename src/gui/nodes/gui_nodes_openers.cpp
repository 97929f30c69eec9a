#include "gui_nodes_openers.h"

#include "gui_attr_subord.h"
#include "gui_rgConsole.h"

void GUI_RegisterNodeWindowOpeners() {
    gui_rgConsole_c::SetOpener(20021, [](gui_rgConsole_c*, const rum_ruleSummary*) {
        gui_attr_globalBox_c::ExternalOpen(GUI_AttrDomainObj());
    });
}
