/*
 * Keeps a resource group as a model, reads and writes it as availability rule descriptor text, and
 * checks it before saving. It also derives the triggers generated for the group. Loader overrides
 * the reader's callbacks to fill a scratch model and to note whether the header began, the
 * shutdown sequence ended and an object stood outside both sequences. GUI_GroupLoadDescriptor then
 * judges those flags and moves the model out only on success. The writer emits the header, the
 * startup sequence and then the shutdown sequence. Trigger names fit a 31-character budget through
 * GeneratedName, and the name functions return static buffers that the next call to the same
 * function overwrites.
 */
#include "gui_group_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gui_ard_read.h"
#include "gui_ard_write.h"
#include "gui_rule_core.h"

// ---------------------------------------------------------------------------------------------
// Texts of this unit

const char* const GUI_GroupNodeSeparator = "--------";
const char* const GUI_GroupScriptCheckTitle = "Script Validation Error";
const char* const GUI_GroupNoNodesTitle = "Confirm Resource Group without Nodes";
const char* const GUI_GroupNoNodesQuestion =
    "You have defined a resource group without a Perferred Node List.\n"
    "This configuration is allowed only for advanced resource group management.\n"
    "If you do not plan on controlling node level failover of this\n"
    "resource group via a Rule you must add at least one node\n"
    "to the preferred node list.\n"
    "Do you wish to save the resource group without a node list?";
const char* const GUI_GroupNoNodesRefused = "Add a node to the preferred node list and resave.";

namespace {

// Every load failure is shown under this one title.
const char* const kReadErrorTitle = "Availability Read Error";
// The two %d are the version read and GUI_GROUP_ARD_VERSION.
const char* const kBadVersion = "This Resource Group can not be opened because its\n"
                                "format is obsolete (compatibility between beta releases\n"
                                "is not guaranteed). Version %d was seen, but version %d\n"
                                "was expected. Please delete rule then recreate it.";
const char* const kSyntaxError = "This Resource Group can not be opened,\n"
                                 "its definition contains a syntax error at line %d.";
const char* const kNoDescriptor =
    "The text holds no availability rule descriptor (no \"# BEGIN_HEADER\" line).";
const char* const kIncomplete = "The availability rule descriptor ends before its \"# END_SHUTDOWN\" line.";
const char* const kMisplaced = "An object stands outside the startup and shutdown sequences.";
const char* const kNoStartupObject =
    "Startup Sequence needs at least 1 Process, Service, Data Source, Node Alias, or IP Address.";
const char* const kScriptNameUsed = "Script Name \"%s\" already used in group.";
const char* const kScriptNameMissing = "Script Name must be specified.";
const char* const kMissingInclude = "Can not save script, it contains at least 1 ZR Rule\n"
                                    "API function call but does not start with these 2 lines:\n"
                                    "push (@INC, \"$ENV{ZR_DIR}/bin\");\n"
                                    "require \"zr.pl\";";
const char* const kMissingExit = "Can not save script, it is missing \"exit (0);\" line.";
const char* const kEndTextLine =
    "Can not save script, line %d contains \"<END_TEXT>\", which marks the end of a script in the group "
    "definition.";
const char* const kNameMissing = "Can not save, rule name is missing.";
const char* const kNameTooLong = "Name \"%s\" longer than %d characters";
const char* const kNameDigit = "Name may not start with a numeric character.";
const char* const kNameChar = "Name \"%s\" contains illegal character \"%c\".";
const char* const kDescTooLong = "Description \"%s\" longer than %d characters";
const char* const kFailbackLabel = "(To %s)";
const char* const kDelayLabel = "%d seconds";

// The inline template holds comments only. Since GUI_GroupValidate runs the include-and-exit check
// only on targeted scripts, a fresh inline script passes.
const char* const kInlineTemplate =
    "# Inline script\n"
    "#\n"
    "# This script is inlined into the resource group's startup sequence and\n"
    "# may run on any primary node of the group. It may call the same rule\n"
    "# functions as a custom rule (those whose names begin with zr').\n"
    "# It must not contain an exit statement: an exit would end the rule itself.\n"
    "#\n";
// The include lines and "exit (0);" are already present. Because every "zr'" sits inside a
// comment, which the check strips, a fresh targeted script passes GUI_GroupCheckTargetedScript.
const char* const kTargetedTemplate =
    "# Script\n"
    "#\n"
    "# This script runs on the node where the resource group's failover actions\n"
    "# run. A script that calls rule functions (those whose names begin with zr')\n"
    "# must begin with these two lines:\n"
    "#     push (@INC, \"$ENV{ZR_DIR}/bin\");\n"
    "#     require \"zr.pl\";\n"
    "# It must end with\n"
    "#     exit (0); # Indicates script succeeded\n"
    "# when it succeeded, and exit with a non-zero status when it failed.\n"
    "#\n"
    "push (@INC, \"$ENV{ZR_DIR}/bin\");\n"
    "require \"zr.pl\";\n"
    "\n"
    "exit (0); # Indicates script succeeded\n";

// These become GUI_GroupTrigger::description and are copied into the monitor definition.
const char* const kTrigNodeStateDesc = "Auto-generated NodeStateTrigger for Resource Group";
const char* const kTrigProcStateDesc = "Auto-generated ProcStateTrigger for Resource Group";
const char* const kTrigIPDesc = "Auto-generated IPTrigger for Resource Group";
const char* const kTrigDSDesc = "Auto-generated DSTrigger for Resource Group";
const char* const kTrigSignalDesc = "Auto-generated signalTrigger for Resource Group";

// State triggers of a group sample every 10 seconds.
constexpr int32_t kStateTriggerPeriod = 10;
// A process or service clone in the shutdown sequence waits this long for the stop.
constexpr int32_t kCloneWait = 15;

// Results longer than 511 characters are cut.
std::string format1(const char* fmt, const char* s) {
    char buf[512];
    snprintf(buf, sizeof buf, fmt, s);
    return buf;
}
// Results longer than 255 characters are cut.
std::string formatInt(const char* fmt, int n) {
    char buf[256];
    snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// A text field of a record taken whole, even when filled to its last byte.
std::string field(const char* a, size_t size) {
    // The macro needs a real array: given a pointer, sizeof would yield the pointer's size and cut
    // the text.
    return std::string(a, strnlen(a, size));
}
#define GROUP_FIELD(a) field((a), sizeof(a))

// The text is cut to size - 1 bytes and always terminated.
void copyField(char* dst, size_t size, const std::string& src) {
    snprintf(dst, size, "%s", src.c_str());
}

// Runs of spaces or tabs separate items. For example, "A  B\tC" gives {"A", "B", "C"}, and null or
// blank text gives an empty vector.
std::vector<std::string> splitBlanks(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Items are joined with single spaces. splitBlanks gives the same items back only when none is
// empty or holds a blank.
std::string joinBlanks(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    return out;
}

bool isScript(int kind) {
    return kind == ARD_OBJECT_SCRIPT || kind == ARD_OBJECT_TARGETED_SCRIPT;
}

// Fills a model from the reader's callbacks.
class Loader : public gui_AvailRuleDescriptor_Read {
public:
    // The model and error are not owned and must outlive the parse.
    Loader(GUI_GroupModel* g, GUI_GroupLoadError* err, bool anyVersion)
        : g_(g), err_(err), anyVersion_(anyVersion) {}

    // Read after ParseARD, these show whether "# BEGIN_HEADER" and "# END_SHUTDOWN" were seen.
    bool started = false;
    bool finished = false;

    void ReadARD_BEGIN_HEADER() override { started = true; }
    int ReadARD_VERSION(int version) override {
        // Versions 2 and 3 are accepted, or any version with anyVersion. Otherwise err is filled
        // and 0 returned; version 1, for example, reads "Version 1 was seen, but version
        // <GUI_GROUP_ARD_VERSION> was expected".
        if (anyVersion_ || version == 2 || version == 3) return 1;
        err_->kind = GUI_GroupLoadError::BadVersion;
        err_->version = version;
        err_->title = kReadErrorTitle;
        char buf[512];
        snprintf(buf, sizeof buf, kBadVersion, version, GUI_GROUP_ARD_VERSION);
        err_->message = buf;
        return 0;
    }
    // The list is kept even for type All. Separator rows in it are filtered later by
    // GUI_GroupScopeNodes.
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* nodeList) override {
        g_->allNodes = type == ARD_HEADER_ValidNodes_All;
        g_->validNodes = splitBlanks(nodeList);
    }
    void ReadARD_OPTIONS(int failback) override { g_->failback = failback != 0; }
    void ReadARD_OPTIONS2(int autoZoneChange) override { g_->autoZoneChange = autoZoneChange != 0; }
    void ReadARD_NOTIFICATION(int emailNotify, const char* recipients) override {
        g_->emailNotify = emailNotify != 0;
        g_->recipients = recipients ? recipients : "";
    }
    void ReadARD_NOTIFICATION2(int zoneChangeNotify) override {
        g_->zoneChangeNotify = zoneChangeNotify != 0;
    }
    void ReadARD_END_HEADER() override {}
    void ReadARD_BEGIN_STARTUP() override {}
    // An object outside both sequences only sets a flag, and GUI_GroupLoadDescriptor turns it into
    // an error after the parse.
    void ReadARD_OBJECT(gui_ARDSequenceType section, const gui_ARDObject& object) override {
        if (section == gui_ARDSeq_Startup)
            g_->startup.push_back(object);
        else if (section == gui_ARDSeq_Shutdown)
            g_->shutdown.push_back(object);
        else
            misplaced = true;
    }
    void ReadARD_END_STARTUP() override {}
    void ReadARD_BEGIN_SHUTDOWN() override {}
    void ReadARD_END_SHUTDOWN() override { finished = true; }
    // The error records the reader's line number in kind, line and message.
    void ReadARD_Error(int lineNumber) override {
        err_->kind = GUI_GroupLoadError::SyntaxError;
        err_->line = lineNumber;
        err_->title = kReadErrorTitle;
        err_->message = formatInt(kSyntaxError, lineNumber);
    }

    bool misplaced = false;

private:
    GUI_GroupModel* g_;
    GUI_GroupLoadError* err_;
    bool anyVersion_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The group

std::vector<std::string> GUI_GroupScopeNodes(const GUI_GroupModel& g) {
    // Separator rows are dropped and the order is kept.
    std::vector<std::string> out;
    for (const std::string& n : g.validNodes)
        if (n != GUI_GroupNodeSeparator) out.push_back(n);
    return out;
}

// The first node left after dropping separators names the failback target. For example,
// {"--------", "N1", "N2"} gives "(To N1)", and no node gives "".
std::string GUI_GroupFailbackLabel(const GUI_GroupModel& g) {
    const std::vector<std::string> nodes = GUI_GroupScopeNodes(g);
    if (nodes.empty()) return "";
    return format1(kFailbackLabel, nodes.front().c_str());
}

// ---------------------------------------------------------------------------------------------
// Descriptor text

bool GUI_GroupLoadDescriptor(const char* text, GUI_GroupModel* out, GUI_GroupLoadError* err,
                             GUI_GroupLoadOptions options) {
    // A local error lets callers pass a null err.
    GUI_GroupLoadError local;
    if (!err) err = &local;
    *err = GUI_GroupLoadError{};
    // Parsing goes into a scratch model, so *out stays untouched on every failure.
    GUI_GroupModel g;
    Loader loader(&g, err, options.anyVersion);
    if (!loader.ParseARD(text)) return false;
    // The begin and end checks apply only with requireComplete; misplaced objects are refused
    // either way.
    if (options.requireComplete && !loader.started) {
        err->kind = GUI_GroupLoadError::NoDescriptor;
        err->title = kReadErrorTitle;
        err->message = kNoDescriptor;
        return false;
    }
    if (options.requireComplete && !loader.finished) {
        err->kind = GUI_GroupLoadError::Incomplete;
        err->title = kReadErrorTitle;
        err->message = kIncomplete;
        return false;
    }
    if (loader.misplaced) {
        err->kind = GUI_GroupLoadError::Misplaced;
        err->title = kReadErrorTitle;
        err->message = kMisplaced;
        return false;
    }
    *out = std::move(g);
    return true;
}

std::string GUI_GroupWriteDescriptor(const GUI_GroupModel& g) {
    gui_AvailRuleDescriptor_Write w;
    w.WriteARD_BEGIN_HEADER(GUI_GROUP_ARD_VERSION);
    // The All form is written only when allNodes is set and the list is empty. Otherwise the list
    // form is written, even when allNodes is set.
    if (g.allNodes && g.validNodes.empty())
        w.WriteARD_VALID_NODES(ARD_HEADER_ValidNodes_All, nullptr);
    else
        w.WriteARD_VALID_NODES(ARD_HEADER_ValidNodes_List, joinBlanks(g.validNodes).c_str());
    // All four flags and the recipients go in one call, although the reader hands them back
    // through three callbacks.
    w.WriteARD_OPTIONS(g.failback, g.autoZoneChange, g.emailNotify, g.zoneChangeNotify, g.recipients.c_str());
    w.WriteARD_END_HEADER();
    w.WriteARD_BEGIN_STARTUP();
    for (const gui_ARDObject& o : g.startup)
        w.WriteARD_OBJECT(o);
    w.WriteARD_END_STARTUP();
    w.WriteARD_BEGIN_SHUTDOWN();
    for (const gui_ARDObject& o : g.shutdown)
        w.WriteARD_OBJECT(o);
    w.WriteARD_END_SHUTDOWN();
    return w.DoneWriting();
}

// ---------------------------------------------------------------------------------------------
// Sequence objects

gui_ARDObject GUI_GroupNewObject(ARD_OBJECT_Type kind) {
    gui_ARDObject o;
    // Zeroing the whole object clears every union member before the per-kind defaults are set. A
    // new IP object, for example, gets relIPFail and relPathFail set to 1.
    memset(&o, 0, sizeof o);
    o.objectType = kind;
    switch (kind) {
    case ARD_OBJECT_IP:
        o.u.ip.relIPFail = 1;
        o.u.ip.relPathFail = 1;
        break;
    case ARD_OBJECT_DATA_SOURCE:
        o.u.dataSource.relDetach = 1;
        o.u.dataSource.relNR = 1;
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        o.u.proc.restart = 1;
        break;
    default:
        break;
    }
    return o;
}

GUI_GroupFailureAction GUI_GroupGetFailureAction(const gui_ARDObject& o) {
    // Restart is tested first, so an object with both flags set reads as Restart.
    if (o.u.proc.restart) return GUI_GroupFailureAction::Restart;
    if (o.u.proc.shutdown) return GUI_GroupFailureAction::Shutdown;
    return GUI_GroupFailureAction::NoAction;
}

void GUI_GroupSetFailureAction(gui_ARDObject* o, GUI_GroupFailureAction a) {
    // Both flags are written, so at most one stays set.
    o->u.proc.restart = a == GUI_GroupFailureAction::Restart;
    o->u.proc.shutdown = a == GUI_GroupFailureAction::Shutdown;
}

std::string GUI_GroupObjectLabel(const gui_ARDObject& o) {
    switch (o.objectType) {
    case ARD_OBJECT_IP:
        return GROUP_FIELD(o.u.ip.address);
    case ARD_OBJECT_DATA_SOURCE:
        return GROUP_FIELD(o.u.dataSource.name);
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        return GROUP_FIELD(o.u.proc.procName);
    case ARD_OBJECT_NODE_ALIAS:
        return GROUP_FIELD(o.u.nodeAlias.name);
    case ARD_OBJECT_UTIL_PROC:
        return GROUP_FIELD(o.u.utilProc.name);
    case ARD_OBJECT_DELAY:
        return formatInt(kDelayLabel, o.u.delay.time);
    case ARD_OBJECT_POST:
        // "..." is always appended, even to a short message: "Hi" gives "Hi...". A delay of 5
        // gives "5 seconds".
        return GROUP_FIELD(o.u.post.message).substr(0, 29) + "...";
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        return GROUP_FIELD(o.u.script.name);
    }
    // Kinds without a label get an empty text.
    return "";
}

std::string GUI_GroupObjectRowText(const gui_ARDObject& o) {
    // The row is always 48 characters. The kind fills columns 0 to 14, cut at 15 characters, and
    // column 15 stays blank. The label fills columns 16 to 47, cut at 32 characters, and shorter
    // texts leave spaces behind them.
    std::string row(48, ' ');
    const std::string kind = GUI_MapARDObjectTypeToDisplayString(o.objectType);
    row.replace(0, std::min<size_t>(kind.size(), 15), kind, 0, 15);
    const std::string label = GUI_GroupObjectLabel(o);
    row.replace(16, std::min<size_t>(label.size(), 32), label, 0, 32);
    return row;
}

// The same kinds decide which objects the live page lists and whether a startup sequence holds a
// resource at all (GUI_GroupValidate).
bool GUI_GroupHasShutdownClone(ARD_OBJECT_Type kind) {
    switch (kind) {
    case ARD_OBJECT_IP:
    case ARD_OBJECT_DATA_SOURCE:
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
    case ARD_OBJECT_NODE_ALIAS:
        return true;
    default:
        return false;
    }
}

// The clone starts from the defaults of its kind. IP, data source and node alias copy their whole
// member. Process and service copy only the class and process names, drop the parameters, wait
// kCloneWait seconds and carry the failure flags. Any other kind comes back as a fresh default
// object.
gui_ARDObject GUI_GroupShutdownClone(const gui_ARDObject& s) {
    gui_ARDObject c = GUI_GroupNewObject(s.objectType);
    switch (s.objectType) {
    case ARD_OBJECT_IP:
        c.u.ip = s.u.ip;
        break;
    case ARD_OBJECT_DATA_SOURCE:
        c.u.dataSource = s.u.dataSource;
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        memcpy(c.u.proc.className, s.u.proc.className, sizeof c.u.proc.className);
        memcpy(c.u.proc.procName, s.u.proc.procName, sizeof c.u.proc.procName);
        c.u.proc.hasParams = 0;
        c.u.proc.hasWait = 1;
        c.u.proc.waitTime = kCloneWait;
        c.u.proc.restart = s.u.proc.restart;
        c.u.proc.shutdown = s.u.proc.shutdown;
        break;
    case ARD_OBJECT_NODE_ALIAS:
        c.u.nodeAlias = s.u.nodeAlias;
        break;
    default:
        break;
    }
    return c;
}

void GUI_GroupAddStartupObject(GUI_GroupModel* g, const gui_ARDObject& o) {
    g->startup.push_back(o);
    if (GUI_GroupHasShutdownClone(o.objectType))
        g->shutdown.insert(g->shutdown.begin(), GUI_GroupShutdownClone(o));
}

const char* GUI_GroupScriptTemplate(ARD_OBJECT_Type kind) {
    // Every kind other than a targeted script gets the inline template.
    return kind == ARD_OBJECT_TARGETED_SCRIPT ? kTargetedTemplate : kInlineTemplate;
}

namespace {
// Position after 'what' found at or after 'from', or npos.
size_t after(const std::string& s, const char* what, size_t from) {
    // npos passes straight through, so chained calls fail as soon as one step misses. For example,
    // after("exit (0)", "0", after("exit (0)", "exit", 0)) finds "exit" to give 4, then "0" at 6
    // to give 7.
    if (from == std::string::npos) return from;
    const size_t p = s.find(what, from);
    return p == std::string::npos ? p : p + strlen(what);
}
} // namespace

std::string GUI_GroupCheckTargetedScript(const char* text) {
    // Lines of either convention, each without its comment.
    std::vector<std::string> lines;
    std::string cur;
    for (const char* p = text ? text : ""; *p; ++p) {
        // A CR, an LF or a CRLF each end one line. The final segment is kept even when it is
        // empty.
        if (*p == '\n' || *p == '\r') {
            if (*p == '\r' && p[1] == '\n') ++p;
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    lines.push_back(cur);
    for (std::string& l : lines) {
        const size_t hash = l.find('#');
        // Everything from the first '#' is dropped, including a '#' inside a quoted string.
        if (hash != std::string::npos) l.erase(hash);
    }
    // firstUse is the first line mentioning "zr'" or "ZR'", or lines.size() when no line does.
    size_t firstUse = lines.size();
    for (size_t i = 0; i < lines.size() && firstUse == lines.size(); ++i)
        if (lines[i].find("zr'") != std::string::npos || lines[i].find("ZR'") != std::string::npos)
            firstUse = i;
    bool include = false;
    // Only lines before firstUse can hold the push line. On that line, "push", "(@INC," and the
    // quoted path must follow one another, and after optional blanks a ')' must come next. The
    // require "zr.pl" line may then stand anywhere from the push line to the end.
    for (size_t i = 0; i < firstUse && !include; ++i) {
        size_t p = after(lines[i], "push", 0);
        p = after(lines[i], "(@INC,", p);
        p = after(lines[i], "\"$ENV{ZR_DIR}/bin\"", p);
        if (p == std::string::npos) continue;
        while (p < lines[i].size() && (lines[i][p] == ' ' || lines[i][p] == '\t'))
            ++p;
        if (p >= lines[i].size() || lines[i][p] != ')') continue;
        for (size_t j = i; j < lines.size() && !include; ++j)
            include = after(lines[j], "\"zr.pl\"", after(lines[j], "require", 0)) != std::string::npos;
    }
    bool hasExit = false;
    // Any line where a "0" follows "exit", such as "exit (0);", counts as the exit line.
    for (const std::string& l : lines)
        hasExit = hasExit || after(l, "0", after(l, "exit", 0)) != std::string::npos;
    // The include is demanded only when a rule function is used, and its absence is reported
    // before a missing exit.
    if (firstUse < lines.size() && !include) return kMissingInclude;
    if (!hasExit) return kMissingExit;
    return "";
}

std::string GUI_GroupCheckScriptText(const char* text) {
    int line = 1;
    for (const char* p = text ? text : ""; *p; ++line) {
        const char* end = strchr(p, '\n');
        const std::string l(p, end ? size_t(end - p) : strlen(p));
        if (l.find("<END_TEXT>") != std::string::npos) {
            char buf[160];
            snprintf(buf, sizeof buf, kEndTextLine, line);
            return buf;
        }
        // A last line without a newline ends the scan.
        if (!end) break;
        p = end + 1;
    }
    return "";
}

std::string GUI_GroupCheckScriptName(const GUI_GroupModel& g, const char* name, GUI_GroupObjectPos except) {
    const std::string n = name ? name : "";
    for (gui_ARDSequenceType section : {gui_ARDSeq_Startup, gui_ARDSeq_Shutdown}) {
        const std::vector<gui_ARDObject>& seq = section == gui_ARDSeq_Startup ? g.startup : g.shutdown;
        for (size_t i = 0; i < seq.size(); ++i) {
            // Skipping the except position keeps an object from clashing with its own name. Both
            // sequences are searched, and names are compared whole and case-sensitively.
            if (section == except.section && int(i) == except.index) continue;
            if (isScript(seq[i].objectType) && GROUP_FIELD(seq[i].u.script.name) == n)
                return format1(kScriptNameUsed, n.c_str());
        }
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// Checks before save

std::string GUI_GroupCheckName(const char* name) {
    const std::string n = name ? name : "";
    char buf[256];
    // The checks run in order: empty, longer than GUI_GROUP_NAME_MAX (the message quotes at most
    // 64 characters), leading digit, then the first character that is not a letter, digit or
    // underscore. For example, "9ab" gets the digit message and "a-b" is refused for "-".
    if (n.empty()) return kNameMissing;
    if (n.size() > size_t(GUI_GROUP_NAME_MAX)) {
        snprintf(buf, sizeof buf, kNameTooLong, n.substr(0, 64).c_str(), GUI_GROUP_NAME_MAX);
        return buf;
    }
    if (n[0] >= '0' && n[0] <= '9') return kNameDigit;
    for (char c : n)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') {
            snprintf(buf, sizeof buf, kNameChar, n.c_str(), c);
            return buf;
        }
    return "";
}

std::string GUI_GroupCheckDescription(const char* text) {
    const std::string d = text ? text : "";
    // Only the length is checked; the message quotes at most 64 characters.
    if (d.size() <= size_t(GUI_GROUP_DESC_MAX)) return "";
    char buf[256];
    snprintf(buf, sizeof buf, kDescTooLong, d.substr(0, 64).c_str(), GUI_GROUP_DESC_MAX);
    return buf;
}

GUI_GroupCheck GUI_GroupValidate(const GUI_GroupModel& g, bool nodesAccepted) {
    GUI_GroupCheck r;
    // NoNodes asks a question rather than refusing outright. Once the caller has accepted it,
    // nodesAccepted skips this check.
    if (!nodesAccepted && !g.allNodes && GUI_GroupScopeNodes(g).empty()) {
        r.kind = GUI_GroupCheck::NoNodes;
        r.message = GUI_GroupNoNodesQuestion;
        return r;
    }
    // At least one startup object must be of a kind that has a shutdown clone.
    const bool hasResource = std::any_of(g.startup.begin(), g.startup.end(), [](const gui_ARDObject& o) {
        return GUI_GroupHasShutdownClone(o.objectType);
    });
    r.kind = GUI_GroupCheck::Refused;
    if (!hasResource) {
        r.message = kNoStartupObject;
        return r;
    }
    // Every script in either sequence is checked in order, and the first failure is returned. Each
    // needs a name that is present and unique and text without "<END_TEXT>". A targeted script
    // must also pass the include-and-exit check.
    for (gui_ARDSequenceType section : {gui_ARDSeq_Startup, gui_ARDSeq_Shutdown}) {
        const std::vector<gui_ARDObject>& seq = section == gui_ARDSeq_Startup ? g.startup : g.shutdown;
        for (size_t i = 0; i < seq.size(); ++i) {
            const gui_ARDObject& o = seq[i];
            if (!isScript(o.objectType)) continue;
            const std::string name = GROUP_FIELD(o.u.script.name);
            if (name.empty()) {
                r.message = kScriptNameMissing;
                return r;
            }
            // Passing the script's own position keeps it from matching itself.
            r.message = GUI_GroupCheckScriptName(g, name.c_str(), {section, int(i)});
            if (!r.message.empty()) return r;
            r.message = GUI_GroupCheckScriptText(o.u.script.text);
            if (!r.message.empty()) return r;
            if (o.objectType == ARD_OBJECT_TARGETED_SCRIPT) {
                r.message = GUI_GroupCheckTargetedScript(o.u.script.text);
                if (!r.message.empty()) return r;
            }
        }
    }
    // A default GUI_GroupCheck means the group may be saved.
    return GUI_GroupCheck{};
}

// ---------------------------------------------------------------------------------------------
// Generated triggers

namespace {
// Names hold at most 31 characters, so the 32-byte buffers fit a name and its terminator.
constexpr size_t kTriggerNameMax = 31;

std::string tailOf(const char* suffix, int n) {
    // A negative n means no index. For example, ("_ProcState", 2) gives "_ProcState2".
    return n >= 0 ? suffix + std::to_string(n) : std::string(suffix);
}

// The rule name cut so that the tail fits in 31 characters: how the first groups named their
// triggers. Two names that share their start share these names, so they are only generated
// where nothing else fits, and recognised wherever a group's own triggers are looked for.
std::string LegacyName(const char* rule, const std::string& tail) {
    // The rule name is first cut at 31 characters, then to 31 minus the tail's length. A
    // 25-character rule with "_ProcState1" (11) keeps 20 characters, giving 31 in all.
    const std::string name(rule ? rule : "", rule ? strnlen(rule, kTriggerNameMax) : 0);
    return name.substr(0, kTriggerNameMax - std::min(tail.size(), kTriggerNameMax)) + tail;
}

// The whole rule name and the suffix; where that passes 31 characters, the whole rule name and
// the short suffix (the address and data source state triggers of long group names); only a
// rule name longer than a group's can be is still cut.
std::string GeneratedName(const char* rule, const char* suffix, const char* shortSuffix, int n) {
    // Counting stops at 32, which is enough to tell that a name is too long without scanning
    // further.
    const size_t ruleLen = rule ? strnlen(rule, kTriggerNameMax + 1) : 0;
    // The full suffix is tried first, then the short one. A 15-character rule with
    // "_IP_AddressState1" would reach 32 characters, so "_IPState1" is used and the name has 24.
    for (const char* sfx : {suffix, shortSuffix}) {
        if (!sfx) continue;
        const std::string tail = tailOf(sfx, n);
        if (ruleLen + tail.size() <= kTriggerNameMax) return std::string(rule ? rule : "", ruleLen) + tail;
    }
    // The fallback cuts the rule name before the long suffix.
    return LegacyName(rule, tailOf(suffix, n));
}

const char* Generated(char (&buf)[32], const char* rule, const char* suffix,
                      const char* shortSuffix = nullptr, int n = -1) {
    // snprintf caps the copy at 31 characters even when the tail alone passes that.
    snprintf(buf, sizeof buf, "%s", GeneratedName(rule, suffix, shortSuffix, n).c_str());
    return buf;
}

// The per-object triggers: suffix and short suffix.
struct IndexedTrigger {
    const char* suffix;
    const char* shortSuffix;
};
constexpr IndexedTrigger kProcStateName{"_ProcState", nullptr};
constexpr IndexedTrigger kIPStateName{"_IP_AddressState", "_IPState"};
constexpr IndexedTrigger kDSStateName{"_DataSourceState", "_DSState"};
} // namespace

// Each generated function owns its own static buffer. The pointer stays valid, but the next call
// to the same function overwrites its text; calls to different functions do not interfere.
#define GUI_TRIGGER_NAME(fn, suffix)                                                                         \
    const char* fn(const char* ruleName) {                                                                   \
        static char buf[32];                                                                                 \
        return Generated(buf, ruleName, suffix);                                                             \
    }
// For example, rule "Web" gives "Web_NodeState".
GUI_TRIGGER_NAME(GUI_GetAvailRule_NodeStateTriggerID, "_NodeState")
GUI_TRIGGER_NAME(GUI_GetAvailRule_OffLineTriggerID, "_TakeOffline")
GUI_TRIGGER_NAME(GUI_GetAvailRule_OnLineTriggerID, "_BringOnline")
GUI_TRIGGER_NAME(GUI_GetAvailRule_RehostTriggerID, "_Rehost")
GUI_TRIGGER_NAME(GUI_GetAvailRule_TotalFailureTriggerID, "_TotalFailure")
GUI_TRIGGER_NAME(GUI_GetAvailRule_RetryStartTriggerID, "_RetryStart")
GUI_TRIGGER_NAME(GUI_GetAvailRule_RetryCheckTriggerID, "_RetryCheck")
#undef GUI_TRIGGER_NAME

#define GUI_INDEXED_TRIGGER_NAME(fn, names)                                                                  \
    const char* fn(const char* ruleName, int n) {                                                            \
        static char buf[32];                                                                                 \
        return Generated(buf, ruleName, names.suffix, names.shortSuffix, n);                                 \
    }
GUI_INDEXED_TRIGGER_NAME(GUI_GetAvailRule_DSStateTriggerID, kDSStateName)
GUI_INDEXED_TRIGGER_NAME(GUI_GetAvailRule_IPAddrStateTriggerID, kIPStateName)
GUI_INDEXED_TRIGGER_NAME(GUI_GetAvailRule_ProcStateTriggerID, kProcStateName)
#undef GUI_INDEXED_TRIGGER_NAME

sam_monitorDef GUI_GroupTrigger::Definition() const {
    // Fields left unset stay zero. The texts are cut to fit, and value2 and scope.kind are set for
    // every kind.
    sam_monitorDef d{};
    copyField(d.description, sizeof d.description, description);
    copyField(d.sensor.procClass.name, sizeof d.sensor.procClass.name, sensorClass);
    copyField(d.sensor.name, sizeof d.sensor.name, sensor);
    d.value2 = 1;     // generated for an availability rule
    d.scope.kind = 1; // all
    // A signal trigger is a demand type with testType -1 and an integer value. It gets no
    // condition, period or scope list.
    if (kind == Signal) {
        d.value1 = GUI_TRIG_TYPE_DEMAND;
        d.testType = -1;
        d.value.type = SAM_VALUE_INT;
        return d;
    }
    d.value1 = GUI_TRIG_TYPE_SENSOR;
    d.value3 = kStateTriggerPeriod;
    // Fires on every change of the state.
    GUI_TrigCondition any;
    any.kind = GUI_TrigCondition::AbsChange;
    any.delta = "1";
    GUI_EncodeTrigCondition(any, &d);
    // The scope pointers in d point into these member vectors, which each call rebuilds. The
    // returned definition is therefore usable only while this trigger lives and until its next
    // Definition call.
    nodeIds_.clear();
    procIds_.clear();
    if (kind == NodeState) {
        d.value4 = GUI_TARGET_NODE;
        for (const std::string& n : scopeNodes) {
            rc_nodeID id{};
            copyField(id.name, sizeof id.name, n);
            nodeIds_.push_back(id);
        }
        // With no scope node, scope.kind stays 1, meaning all nodes.
        if (!nodeIds_.empty()) {
            d.scope.kind = SAM_SCOPE_NODES;
            d.scope.count = uint16_t(nodeIds_.size());
            d.scope.nodes = nodeIds_.data();
        }
        return d;
    }
    // DSState, and any other kind that reaches this point, targets data sources.
    d.value4 = kind == ProcState ? GUI_TARGET_PROCESS
               : kind == IPState ? GUI_TARGET_IP
                                 : GUI_TARGET_DATASOURCE;
    for (const auto& [cls, name] : scopeObjs) {
        rc_procID id{};
        copyField(id.procClass.name, sizeof id.procClass.name, cls);
        copyField(id.procName, sizeof id.procName, name);
        procIds_.push_back(id);
    }
    // Unlike the node case, the process scope is set even when scopeObjs is empty, with a count of
    // 0.
    d.scope.kind = SAM_SCOPE_PROCS;
    d.scope.count = uint16_t(procIds_.size());
    d.scope.procs = procIds_.data();
    return d;
}

// Triggers are numbered from 1 per kind in startup order, and the output groups them as processes,
// then IP addresses, then data sources. For example, startup [IP, Proc, IP, DS] with rule "G"
// gives G_ProcState1, G_IP_AddressState1, G_IP_AddressState2, G_DataSourceState1.
std::vector<GUI_GroupTrigger> GUI_GroupObjectTriggers(const char* ruleName, const GUI_GroupModel& g) {
    std::vector<GUI_GroupTrigger> procs, ips, dss;
    for (const gui_ARDObject& o : g.startup) {
        GUI_GroupTrigger t;
        switch (o.objectType) {
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE:
            t.kind = GUI_GroupTrigger::ProcState;
            t.id = GUI_GetAvailRule_ProcStateTriggerID(ruleName, int(procs.size()) + 1);
            t.description = kTrigProcStateDesc;
            // A process trigger samples the object's own class, while IP and data source triggers
            // use their target's class.
            t.sensorClass = GROUP_FIELD(o.u.proc.className);
            t.sensor = GUI_TrigTargetStateSensor(GUI_TARGET_PROCESS);
            t.scopeObjs.emplace_back(t.sensorClass, GROUP_FIELD(o.u.proc.procName));
            procs.push_back(std::move(t));
            break;
        case ARD_OBJECT_IP:
            t.kind = GUI_GroupTrigger::IPState;
            t.id = GUI_GetAvailRule_IPAddrStateTriggerID(ruleName, int(ips.size()) + 1);
            t.description = kTrigIPDesc;
            t.sensorClass = GUI_TrigTargetClass(GUI_TARGET_IP);
            t.sensor = GUI_TrigTargetStateSensor(GUI_TARGET_IP);
            t.scopeObjs.emplace_back(t.sensorClass, GROUP_FIELD(o.u.ip.address));
            ips.push_back(std::move(t));
            break;
        case ARD_OBJECT_DATA_SOURCE:
            t.kind = GUI_GroupTrigger::DSState;
            t.id = GUI_GetAvailRule_DSStateTriggerID(ruleName, int(dss.size()) + 1);
            t.description = kTrigDSDesc;
            t.sensorClass = GUI_TrigTargetClass(GUI_TARGET_DATASOURCE);
            t.sensor = GUI_TrigTargetStateSensor(GUI_TARGET_DATASOURCE);
            t.scopeObjs.emplace_back(t.sensorClass, GROUP_FIELD(o.u.dataSource.name));
            dss.push_back(std::move(t));
            break;
        default:
            break;
        }
    }
    std::vector<GUI_GroupTrigger> out = std::move(procs);
    for (auto* v : {&ips, &dss})
        for (GUI_GroupTrigger& t : *v)
            out.push_back(std::move(t));
    return out;
}

std::vector<GUI_GroupTrigger> GUI_GroupTriggers(const char* ruleName, const GUI_GroupModel& g) {
    std::vector<GUI_GroupTrigger> out;
    // The order is fixed: the node state trigger, then the object triggers, then the six signal
    // triggers in the listed order.
    GUI_GroupTrigger node;
    node.kind = GUI_GroupTrigger::NodeState;
    node.id = GUI_GetAvailRule_NodeStateTriggerID(ruleName);
    node.description = kTrigNodeStateDesc;
    node.sensorClass = GUI_TrigTargetClass(GUI_TARGET_NODE);
    node.sensor = GUI_TrigTargetStateSensor(GUI_TARGET_NODE);
    // Separator rows are excluded, and an empty list makes the definition cover all nodes.
    node.scopeNodes = GUI_GroupScopeNodes(g);
    out.push_back(std::move(node));
    for (GUI_GroupTrigger& t : GUI_GroupObjectTriggers(ruleName, g))
        out.push_back(std::move(t));
    using Fn = const char* (*)(const char*);
    for (Fn fn : {GUI_GetAvailRule_RehostTriggerID, GUI_GetAvailRule_RetryStartTriggerID,
                  GUI_GetAvailRule_RetryCheckTriggerID, GUI_GetAvailRule_OffLineTriggerID,
                  GUI_GetAvailRule_OnLineTriggerID, GUI_GetAvailRule_TotalFailureTriggerID}) {
        GUI_GroupTrigger s;
        s.kind = GUI_GroupTrigger::Signal;
        s.id = fn(ruleName);
        s.description = kTrigSignalDesc;
        out.push_back(std::move(s));
    }
    return out;
}

namespace {
// n >= 1 when name ends in a decimal index after at least one other character.
int TrailingIndex(const std::string& name) {
    size_t i = name.size();
    // The digits must be preceded by another character and number at most six. For example,
    // "G_ProcState12" gives 12, while "123" and "G_X" give 0, and a trailing "0" also yields 0.
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9')
        --i;
    if (i == name.size() || i == 0 || name.size() - i > 6) return 0;
    return atoi(name.c_str() + i);
}
} // namespace

std::vector<std::string> GUI_GroupObjectTriggerNames(const char* ruleName,
                                                     const std::vector<std::string>& triggers) {
    std::vector<std::string> out;
    for (const std::string& id : triggers) {
        const int n = TrailingIndex(id);
        // A name with no index of 1 or more cannot be a per-object trigger.
        if (n < 1) continue;
        // As they are generated now, or as a cut name gave them before.
        for (const IndexedTrigger& t : {kProcStateName, kDSStateName, kIPStateName})
            if (id == GeneratedName(ruleName, t.suffix, t.shortSuffix, n) ||
                id == LegacyName(ruleName, tailOf(t.suffix, n))) {
                out.push_back(id);
                break;
            }
    }
    return out;
}
