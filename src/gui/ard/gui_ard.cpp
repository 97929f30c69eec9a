/*
 * Maps object kinds to their display names and routes internal errors of the descriptor code to
 * the receiver the console registers, falling back to HC_g_ProgramError.
 */
#include "gui_ard.h"

#include "hc_core.h"

int rdf_installed = 0;

namespace {

GUI_ARDInternalErrorCB g_internalErrorCB = nullptr;

const char* const kDisplayNames[] = {
    "IP Address",    "Data Source", "Process",       "Service",       "Node Alias",
    "Utility Process", "Delay",     "Event Message", "Inline Script", "Script",
};

} // namespace

const char* GUI_MapARDObjectTypeToDisplayString(int objectType) {
    if (objectType < ARD_OBJECT_IP || objectType > ARD_OBJECT_TARGETED_SCRIPT) {
        GUI_ARD_InternalError("GUI_MapARDObjectTypeToDisplayString: bad objectType", "gui_ard", __LINE__);
        return "";
    }
    // The names follow the kinds in order, so kind 1 (IP) is index 0 and kind 10 is index 9.
    return kDisplayNames[objectType - ARD_OBJECT_IP];
}

void GUI_ARD_RegisterInternalErrorCB(GUI_ARDInternalErrorCB cb) { g_internalErrorCB = cb; }

void GUI_ARD_InternalError(const char* message, const char* sourceFile, unsigned line) {
    if (g_internalErrorCB)
        g_internalErrorCB(message, sourceFile, line);
    else
        HC_g_ProgramError(message, sourceFile, line);
}
