// The operations of a saved resource group's live page without a window: which objects it lists,
// the checks each operation makes before its request, the questions it asks and the sentences it
// shows for the expected agent codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui_group_model.h"

// What the page knows of the group when an operation is chosen.
struct GUI_GroupLiveState {
    bool saved = false;          // the group exists in the domain
    bool enabled = false;        // its rule is enabled (state flags 1, 4 or 8)
    int32_t resourceState = 0;   // rc_resourceState_t
    std::string runsOn;          // node it runs on, when on-line
    bool monitored = true;       // monitoring is enabled
    bool traceVarDefined = true; // the rule has the variable "zr_Trace"
};

enum class GUI_GroupLiveOp {
    TakeOffline,
    BringOnline,
    Move,
    EnableMonitoring,
    DisableMonitoring,
    TraceOn,
    TraceOff,
    Preview // the relocation preview for the selected node (on-line, or a move when it runs)
};

// The first refusal of an operation (shown on the error line), or "" to go on. node: the row
// selected in the node list (null or the separator row when none is usable), nodeActive: whether
// that node runs (for a move).
std::string GUI_GroupLiveCheck(GUI_GroupLiveOp op, const GUI_GroupLiveState& s, const char* node = nullptr,
                               bool nodeActive = true);

// The Yes/No question asked after the checks (take off-line, move); false when the operation asks
// none.
bool GUI_GroupLiveQuestion(GUI_GroupLiveOp op, const GUI_GroupLiveState& s, const char* node,
                           std::string* title, std::string* text);

// The sentence for an agent code the operation expects (6015 when taking off-line, 6014 when
// bringing on-line), or "" for any other code, which goes to the agent error display.
std::string GUI_GroupLiveExpectedCode(GUI_GroupLiveOp op, int32_t code);

// The info line after tracing was switched on ("" after switching it off).
std::string GUI_GroupLiveTraceNotice(GUI_GroupLiveOp op);

// The startup-sequence objects the page lists with their live state: IP addresses, data
// sources, processes, services and node aliases, in sequence order.
std::vector<gui_ARDObject> GUI_GroupLiveObjects(const GUI_GroupModel& g);

// Texts of the page.
extern const char* const GUI_GroupLiveVarTrace; // "zr_Trace"
extern const char* const GUI_GroupLiveNotSaved; // "Live View page will not be active until rule is saved."
extern const char* const GUI_GroupLiveSaveFirstTitle; // "Confirm Saving Changes"
// "You have made changes to \"%s\" in your\nEdit View. Do you want ..." with the group's name.
std::string GUI_GroupLiveSaveFirstQuestion(const char* name);
// "Can not read Availability Rule, syntax error at line %d"
std::string GUI_GroupLiveSyntaxError(int line);
// "Preferred Nodes" for a group with a node list, "All Running Nodes" for one without.
const char* GUI_GroupLiveNodesLabel(const GUI_GroupModel& g);
// "Bring Group Online" / "Take Group Offline" and "Enable Monitoring" / "Disable Monitoring": the
// button offers the opposite of the current state.
const char* GUI_GroupLiveStateButton(const GUI_GroupLiveState& s);
const char* GUI_GroupLiveMonitorButton(const GUI_GroupLiveState& s);
