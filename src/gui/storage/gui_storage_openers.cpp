/*
 * Registers an opener for code 20026 that ignores its arguments and shows the data source console.
 */
#include "gui_storage_openers.h"

#include "gui_liveDataSourceConsole.h"
#include "gui_rgConsole.h"

void GUI_RegisterStorageWindowOpeners() {
    gui_rgConsole_c::SetOpener(
        20026, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveDataSourceConsole_c::ExternalOpen(); });
}
