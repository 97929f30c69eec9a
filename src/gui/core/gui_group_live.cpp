/*
 * Decides, without any window, whether each live-page operation on a resource group may go ahead,
 * which Yes/No question it asks, and which sentence follows an expected agent code. The caller
 * fills a GUI_GroupLiveState and then calls GUI_GroupLiveCheck. Only when that returns "" does it
 * call GUI_GroupLiveQuestion, and after the request it calls GUI_GroupLiveExpectedCode or
 * GUI_GroupLiveTraceNotice. The same online test drives both the move and bring-online checks and
 * the state button's label.
 */
#include "gui_group_live.h"

#include <cstdio>
#include <cstring>

#include "rm_records.h"

// The rule variable named in both tracing refusals.
const char* const GUI_GroupLiveVarTrace = "zr_Trace";
const char* const GUI_GroupLiveNotSaved = "Live View page will not be active until rule is saved.";
const char* const GUI_GroupLiveSaveFirstTitle = "Confirm Saving Changes";

namespace {

// Texts of the live page's operations.
const char* const kOfflineNotSaved = "Can not take Off-line until the group definition is saved.";
const char* const kOfflineNotEnabled = "Internal Error: Can not take Off-line. The rule is not enabled.";
const char* const kOfflineTitle = "Confirm Application Shutdown";
const char* const kOfflineQuestion = "Are you sure you want to take the group off-line?";
const char* const kAlreadyOffline = "Group Already Offline.";
const char* const kOnlineNotSaved = "Can not bring on-line until the group definition is saved.";
const char* const kOnlineNotEnabled = "Internal Error: Can not bring on-line. The rule is not enabled.";
const char* const kSelectNode = "Select the destination node from the Preferred Nodes List.";
const char* const kAlreadyOnline = "Group is already online. Use relocate to move it.";
const char* const kMoveNotSaved = "Can not move application, rule must be saved first.";
const char* const kMoveNotEnabled = "Can not move application, rule is not enabled.";
const char* const kMoveNotOnline = "Group must be online to be moved.";
// The %s receives the selected node.
const char* const kMoveSameNode = "Resource Group is already running on \"%s\".";
const char* const kMoveNodeDown = "Can not move group to \"%s\", node is not available.";
const char* const kMoveTitle = "Confirm Resource Group Move";
// The first %s receives the node the group runs on and the second the selected node.
const char* const kMoveQuestion = "Are you sure you want to move the resource group?\nfrom \"%s\" to \"%s\"?";
const char* const kMonAlreadyOn = "Resource Group monitoring is already enabled.";
const char* const kMonAlreadyOff = "Resource Group monitoring is already disabled.";
const char* const kMonNotSaved = "Resource Group must be saved before monitoring can be disabled.";
const char* const kTraceNotSaved = "Can not change tracing, rule must be saved first.";
const char* const kTraceOnNoVar = "Can not enable tracing, rule variable \"%s\" is not defined.";
const char* const kTraceOffNoVar = "Can not disable tracing, rule variable \"%s\" is not defined.";
const char* const kTraceOnNotice =
    "Trace output will now be displayed in Event Log Console if \"Show Rule Tracing\" is enabled.";
const char* const kSaveFirst = "You have made changes to \"%s\" in your\n"
                               "Edit View. Do you want to save your changes,\n"
                               "then update the Live View to show them?";
const char* const kSyntaxError = "Can not read Availability Rule, syntax error at line %d";
const char* const kPreferredNodes = "Preferred Nodes";
const char* const kAllRunningNodes = "All Running Nodes";
const char* const kBringOnline = "Bring Group Online";
const char* const kTakeOffline = "Take Group Offline";
const char* const kEnableMonitoring = "Enable Monitoring";
const char* const kDisableMonitoring = "Disable Monitoring";

// A format with one %s ignores b. Results longer than 511 characters are cut.
std::string fmt(const char* f, const char* a, const char* b = "") {
    char buf[512];
    snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// A pending on-line counts as on-line. So while a start is pending, bring-online is refused, a
// move is allowed, and the state button offers Take Group Offline.
bool online(const GUI_GroupLiveState& s) {
    return s.resourceState == RC_RES_ONLINE || s.resourceState == RC_RES_ONLINE_PENDING;
}

// A null node, an empty name or the separator row are all unusable.
bool usableNode(const char* node) {
    return node && *node && strcmp(node, GUI_GroupNodeSeparator) != 0;
}

} // namespace

// Each case returns its first failing check in order. For example, a Move with saved, enabled,
// node "B", on-line, runsOn "A" and nodeActive false gives "Can not move group to "B", node is not
// available."
std::string GUI_GroupLiveCheck(GUI_GroupLiveOp op, const GUI_GroupLiveState& s, const char* node,
                               bool nodeActive) {
    switch (op) {
    case GUI_GroupLiveOp::TakeOffline:
        if (!s.saved) return kOfflineNotSaved;
        if (!s.enabled) return kOfflineNotEnabled;
        // Taking off-line does not look at the resource state. An already off-line group is
        // reported afterwards through agent code 6015.
        return "";
    case GUI_GroupLiveOp::BringOnline:
        if (!s.saved) return kOnlineNotSaved;
        if (!s.enabled) return kOnlineNotEnabled;
        if (!usableNode(node)) return kSelectNode;
        if (online(s)) return kAlreadyOnline;
        return "";
    case GUI_GroupLiveOp::Move:
        if (!s.saved) return kMoveNotSaved;
        if (!s.enabled) return kMoveNotEnabled;
        if (!usableNode(node)) return kSelectNode;
        if (!online(s)) return kMoveNotOnline;
        // node is non-null here because usableNode passed. With runsOn "A" and node "A", this
        // returns "Resource Group is already running on "A"."
        if (s.runsOn == node) return fmt(kMoveSameNode, node);
        if (!nodeActive) return fmt(kMoveNodeDown, node);
        return "";
    // Enabling monitoring needs no saved group; only disabling it does.
    case GUI_GroupLiveOp::EnableMonitoring:
        if (s.monitored) return kMonAlreadyOn;
        return "";
    case GUI_GroupLiveOp::DisableMonitoring:
        if (!s.saved) return kMonNotSaved;
        if (!s.monitored) return kMonAlreadyOff;
        return "";
    // Preview checks neither the enabled rule nor the resource state.
    case GUI_GroupLiveOp::Preview:
        if (!s.saved) return GUI_GroupLiveNotSaved;
        if (!usableNode(node)) return kSelectNode;
        return "";
    case GUI_GroupLiveOp::TraceOn:
    case GUI_GroupLiveOp::TraceOff:
        if (!s.saved) return kTraceNotSaved;
        // Both directions make the same checks and differ only in the refusal's wording.
        if (!s.traceVarDefined)
            return fmt(op == GUI_GroupLiveOp::TraceOn ? kTraceOnNoVar : kTraceOffNoVar,
                       GUI_GroupLiveVarTrace);
        return "";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// No checks are repeated here; GUI_GroupLiveCheck must already have returned "". A null node is
// shown as an empty name.
bool GUI_GroupLiveQuestion(GUI_GroupLiveOp op, const GUI_GroupLiveState& s, const char* node,
                           std::string* title, std::string* text) {
    if (op == GUI_GroupLiveOp::TakeOffline) {
        *title = kOfflineTitle;
        *text = kOfflineQuestion;
        return true;
    }
    if (op == GUI_GroupLiveOp::Move) {
        *title = kMoveTitle;
        *text = fmt(kMoveQuestion, s.runsOn.c_str(), node ? node : "");
        return true;
    }
    return false;
}

// Only these two pairings are recognised. Code 6015 with BringOnline, for example, returns "".
std::string GUI_GroupLiveExpectedCode(GUI_GroupLiveOp op, int32_t code) {
    if (op == GUI_GroupLiveOp::TakeOffline && code == 6015) return kAlreadyOffline;
    if (op == GUI_GroupLiveOp::BringOnline && code == 6014) return kAlreadyOnline;
    return "";
}

std::string GUI_GroupLiveTraceNotice(GUI_GroupLiveOp op) {
    return op == GUI_GroupLiveOp::TraceOn ? kTraceOnNotice : "";
}

// Startup objects are kept in sequence order when GUI_GroupHasShutdownClone accepts their kind.
// That drops scripts, delays, posts and utility processes.
std::vector<gui_ARDObject> GUI_GroupLiveObjects(const GUI_GroupModel& g) {
    std::vector<gui_ARDObject> out;
    for (const gui_ARDObject& o : g.startup)
        if (GUI_GroupHasShutdownClone(o.objectType)) out.push_back(o);
    return out;
}

std::string GUI_GroupLiveSaveFirstQuestion(const char* name) {
    return fmt(kSaveFirst, name ? name : "");
}

// The text is cut at 127 characters.
std::string GUI_GroupLiveSyntaxError(int line) {
    char buf[128];
    snprintf(buf, sizeof buf, kSyntaxError, line);
    return buf;
}

// A group set to all nodes, or one whose list holds only separator rows, is labelled "All Running
// Nodes".
const char* GUI_GroupLiveNodesLabel(const GUI_GroupModel& g) {
    return g.allNodes || GUI_GroupScopeNodes(g).empty() ? kAllRunningNodes : kPreferredNodes;
}

const char* GUI_GroupLiveStateButton(const GUI_GroupLiveState& s) {
    return online(s) ? kTakeOffline : kBringOnline;
}

const char* GUI_GroupLiveMonitorButton(const GUI_GroupLiveState& s) {
    return s.monitored ? kDisableMonitoring : kEnableMonitoring;
}
