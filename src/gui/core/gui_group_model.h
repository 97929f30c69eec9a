// A resource group as the availability wizard and zrctl edit it: preferred nodes, options,
// notification and the startup and shutdown sequences, read from and written to its availability
// rule descriptor; the rules that need no window (shutdown clones, script templates and checks,
// the row text of a sequence object), the names and definitions of the triggers generated for a
// group, and the checks a group passes before it is saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui_ard.h"
#include "sam_records.h"

// ---------------------------------------------------------------------------------------------
// The group

// The row of the preferred node list that separates node groups.
extern const char* const GUI_GroupNodeSeparator; // "--------"
// The descriptor version the console writes.
inline constexpr int GUI_GROUP_ARD_VERSION = 3;
// Resource group names are limited so that generated trigger names hold them.
inline constexpr int GUI_GROUP_NAME_MAX = 16;
inline constexpr int GUI_GROUP_DESC_MAX = 63;

// What a process or service does when it fails: RESTART=YES SHUTDOWN=NO, RESTART=NO SHUTDOWN=YES,
// or both NO.
enum class GUI_GroupFailureAction { Restart, Shutdown, NoAction };

struct GUI_GroupModel {
    // Preferred nodes in order of preference, separator rows included. allNodes: the descriptor
    // said "ALL" (written back as such until the list is set); the wizard always writes a list.
    std::vector<std::string> validNodes;
    bool allNodes = false;
    bool failback = false;
    bool autoZoneChange = false; // written only with zone support (rdf_installed)
    bool emailNotify = false;
    bool zoneChangeNotify = false; // written only with zone support
    std::string recipients;        // blank-separated
    std::vector<gui_ARDObject> startup;
    std::vector<gui_ARDObject> shutdown;
};

// The valid nodes without separator rows (the node-state trigger's scope; empty means all nodes).
std::vector<std::string> GUI_GroupScopeNodes(const GUI_GroupModel& g);
// "(To %s)" with the first valid node, or "" when there is none.
std::string GUI_GroupFailbackLabel(const GUI_GroupModel& g);
// Recipients are active while e-mail or zone-change notification is on.
inline bool GUI_GroupRecipientsActive(const GUI_GroupModel& g) {
    return g.emailNotify || g.zoneChangeNotify;
}

// ---------------------------------------------------------------------------------------------
// Descriptor text

struct GUI_GroupLoadError {
    enum Kind {
        None = 0,
        BadVersion,   // the version seen is not 2 or 3
        SyntaxError,  // at line
        NoDescriptor, // no "# BEGIN_HEADER" statement in the text
        Incomplete,   // the text ends before "# END_SHUTDOWN"
        Misplaced,    // an object outside the startup and shutdown sequences
    } kind = None;
    int version = 0; // BadVersion: the version seen
    int line = 0;    // SyntaxError: 1-based line
    // The box title and text the wizard shows ("Availability Read Error", ...), or zrctl's text.
    std::string title;
    std::string message;
};

struct GUI_GroupLoadOptions {
    bool anyVersion = false;      // the live page reads every version
    bool requireComplete = false; // zrctl: a text must hold a whole descriptor
};

// Reads a group from a rule text with the descriptor reader. False with the reason on a refused
// version, a syntax error and, as the options ask, a text without a (whole) descriptor; *out is
// then left as it was.
bool GUI_GroupLoadDescriptor(const char* text, GUI_GroupModel* out, GUI_GroupLoadError* err,
                             GUI_GroupLoadOptions options = {});

// The descriptor text of a group (version 3; the zone lines while rdf_installed is set).
std::string GUI_GroupWriteDescriptor(const GUI_GroupModel& g);

// ---------------------------------------------------------------------------------------------
// Sequence objects

// An empty object of a kind (flags at the wizard's defaults: restart on failure, release flags
// set, no parameters, no wait).
gui_ARDObject GUI_GroupNewObject(ARD_OBJECT_Type kind);

// Process and service failure action from and into the RESTART/SHUTDOWN flags.
GUI_GroupFailureAction GUI_GroupGetFailureAction(const gui_ARDObject& o);
void GUI_GroupSetFailureAction(gui_ARDObject* o, GUI_GroupFailureAction a);

// The object's label in a sequence list: the address, the name, the process or service name,
// "%d seconds", or the first 29 characters of a message followed by "...".
std::string GUI_GroupObjectLabel(const gui_ARDObject& o);
// The 48-character row: display name in 15 columns, a blank, the label in 32 columns.
std::string GUI_GroupObjectRowText(const gui_ARDObject& o);

// True for the kinds that get a shutdown clone (IP address, data source, process, service, node
// alias); the clone has the same name and class, no parameters, for a process or service a wait
// of 15 seconds, and the release and restart flags of the original.
bool GUI_GroupHasShutdownClone(ARD_OBJECT_Type kind);
gui_ARDObject GUI_GroupShutdownClone(const gui_ARDObject& startupObject);
// Appends a new object to the startup sequence and, for the kinds above, puts its clone at the
// top of the shutdown sequence.
void GUI_GroupAddStartupObject(GUI_GroupModel* g, const gui_ARDObject& o);

// Scripts. The comment template a new inline (9) or targeted (10) script starts with.
const char* GUI_GroupScriptTemplate(ARD_OBJECT_Type kind);
// The content check of a targeted script: the message ("Can not save script, it contains at
// least 1 ZR Rule\n..." or "Can not save script, it is missing \"exit (0);\" line.") or "" when it
// passes. The wizard shows it in a box titled GUI_GroupScriptCheckTitle.
std::string GUI_GroupCheckTargetedScript(const char* text);
extern const char* const GUI_GroupScriptCheckTitle; // "Script Validation Error"
// A script line that holds "<END_TEXT>" would end the script there in the descriptor (and the
// agent could not read the group): the message naming the first such line, or "".
std::string GUI_GroupCheckScriptText(const char* text);
// An object of a group by where it stands (its sequence and its index there), which holds for
// every copy of the group; the default names no object.
struct GUI_GroupObjectPos {
    gui_ARDSequenceType section = gui_ARDSeq_None;
    int index = -1;
};
// A script name already used by another script of the group (either kind, either sequence);
// 'except' is the object being modified, none when adding. "" or "Script Name \"%s\" already
// used in group.".
std::string GUI_GroupCheckScriptName(const GUI_GroupModel& g, const char* name,
                                     GUI_GroupObjectPos except = {});

// ---------------------------------------------------------------------------------------------
// Checks before save

// The first problem with a group name ("Can not save, rule name is missing.", "Name \"%s\" longer
// than %d characters", an illegal character) or "".
std::string GUI_GroupCheckName(const char* name);
// "Description \"%s\" longer than %d characters" with 63, or "".
std::string GUI_GroupCheckDescription(const char* text);

struct GUI_GroupCheck {
    enum Kind {
        Ok = 0,
        NoNodes, // valid node list empty and not yet accepted: ask (NoNodesQuestion)
        Refused, // message says why
    } kind = Ok;
    std::string message;
};
// Validation of the whole group: the empty node list (unless nodesAccepted), the startup sequence
// holding at least one process, service, data source, node alias or IP address, and the checks a
// group read from a file has not been through in an object box (script names unique, script
// length, targeted script content, numbers not negative).
GUI_GroupCheck GUI_GroupValidate(const GUI_GroupModel& g, bool nodesAccepted);
extern const char* const GUI_GroupNoNodesTitle;    // "Confirm Resource Group without Nodes"
extern const char* const GUI_GroupNoNodesQuestion; // "You have defined a resource group ..."
extern const char* const GUI_GroupNoNodesRefused;  // "Add a node to the preferred node list and resave."

// ---------------------------------------------------------------------------------------------
// Generated triggers. Each naming function returns a static buffer (one per function) holding the
// whole rule name and the suffix (with its index) in at most 31 characters, so that the names of
// two groups never meet. Where a group name of up to 16 characters leaves no room for
// "_IP_AddressState" or "_DataSourceState" and the index, the short suffix "_IPState" or
// "_DSState" takes its place; names that fit are as they always were. Only a rule name longer
// than a group name can be is cut to make room.

const char* GUI_GetAvailRule_NodeStateTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_OffLineTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_OnLineTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_RehostTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_TotalFailureTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_RetryStartTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_RetryCheckTriggerID(const char* ruleName);
const char* GUI_GetAvailRule_DSStateTriggerID(const char* ruleName, int n);
const char* GUI_GetAvailRule_IPAddrStateTriggerID(const char* ruleName, int n);
const char* GUI_GetAvailRule_ProcStateTriggerID(const char* ruleName, int n);

// One generated trigger: its identifier and definition. The definition's scope points into the
// members below, so keep the record where it is while the definition is used.
struct GUI_GroupTrigger {
    enum Kind { NodeState, ProcState, IPState, DSState, Signal } kind = Signal;
    std::string id;
    std::string description;
    std::string sensorClass, sensor;
    std::vector<std::string> scopeNodes;                        // NodeState
    std::vector<std::pair<std::string, std::string>> scopeObjs; // class, name
    // The definition to send (scope pointers refer to this record's storage).
    sam_monitorDef Definition() const;

private:
    mutable std::vector<rc_nodeID> nodeIds_;
    mutable std::vector<rc_procID> procIds_;
};

// The group's triggers in creation order: node state, one process-state trigger per process or
// service of the startup sequence, one per IP address, one per data source (each numbered from 1),
// then Rehost, RetryStart, RetryCheck, TakeOffline, BringOnline, TotalFailure.
std::vector<GUI_GroupTrigger> GUI_GroupTriggers(const char* ruleName, const GUI_GroupModel& g);
// Only the per-object (process-, IP- and data-source-state) triggers, in the same order.
std::vector<GUI_GroupTrigger> GUI_GroupObjectTriggers(const char* ruleName, const GUI_GroupModel& g);
// Of a rule's trigger list, those the naming functions give for this rule as its per-object
// triggers (what is deleted before they are created again), and those that an earlier console
// named by cutting the rule name.
std::vector<std::string> GUI_GroupObjectTriggerNames(const char* ruleName,
                                                     const std::vector<std::string>& triggers);
