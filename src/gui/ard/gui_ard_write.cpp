/*
 * Builds the descriptor text in text_, one statement per line. begin writes "# " and the keyword,
 * attr, value, yesNo, list, params and wait append attributes, and end closes the line with a line
 * feed. The BEGIN_ calls set section_, and WriteARD_OBJECT reads it to choose which attributes an
 * object carries, so objects must come after the BEGIN_ call of their section. Text values pass
 * through cleanValue so every object stays on one line.
 */
#include "gui_ard_write.h"

#include <cstring>
#include <string>

#include "hc_string.h"

namespace {

const char* const unit = "gui_ard_write";

// Text values are written without leading and trailing white space. A line feed inside a value
// would end the object's line and let the rest of the value read as a statement of its own, so
// it is written as a blank.
std::string cleanValue(const char* text) {
    std::string v = HC_String_StripWhitespace(text);
    for (char& c : v)
        if (c == '\n') c = ' ';
    return v;
}

// A text field of the record taken whole, even if a caller filled it to the last byte.
std::string field(const char* array, size_t size) { return std::string(array, strnlen(array, size)); }
// The std::string made here lives only until the end of the full expression, so the pointer is
// good only as an argument of the call it is written in.
#define ARD_FIELD(a) field((a), sizeof(a)).c_str()

} // namespace

gui_AvailRuleDescriptor_Write::gui_AvailRuleDescriptor_Write()
    : section_(gui_ARDSeq_None), text_("", 4096, 4096) {}

void gui_AvailRuleDescriptor_Write::begin(const char* keyword) {
    text_.strcat("# ");
    text_.strcat(keyword);
}

void gui_AvailRuleDescriptor_Write::end() { text_.strcat("\n"); }

void gui_AvailRuleDescriptor_Write::line(const char* keyword) {
    begin(keyword);
    end();
}

void gui_AvailRuleDescriptor_Write::attr(const char* name) {
    text_.strcat(" ");
    text_.strcat(name);
    text_.strcat(" ");
}

void gui_AvailRuleDescriptor_Write::value(const char* text) { text_.strcat(cleanValue(text).c_str()); }

void gui_AvailRuleDescriptor_Write::yesNo(const char* name, int flag) {
    attr(name);
    text_.strcat(flag ? "YES" : "NO");
}

void gui_AvailRuleDescriptor_Write::list(const char* name, const char* items) {
    attr(name);
    // Items go out between the markers with a blank on each side. The reader splits on runs of
    // blanks, so "a  b" reads back as "a b" and an empty item text reads back as an empty list.
    text_.strcat("<BEGIN_LIST> ");
    value(items);
    text_.strcat(" <END_LIST>");
}

void gui_AvailRuleDescriptor_Write::params(int hasParams, const char* text) {
    if (hasParams) {
        list("PARAMS=", text);
    } else {
        attr("PARAMS=");
        // The reader takes any value other than "<BEGIN_LIST>" as no parameters, so "NO" reads
        // back with hasParams 0.
        text_.strcat("NO");
    }
}

void gui_AvailRuleDescriptor_Write::wait(const char* name, int hasWait, int32_t seconds) {
    attr(name);
    if (hasWait)
        text_.strcat(seconds);
    else
        text_.strcat("NONE");
}

void gui_AvailRuleDescriptor_Write::WriteARD_BEGIN_HEADER(int version) {
    section_ = gui_ARDSeq_Header;
    line("BEGIN_HEADER");
    // The extra blanks are harmless: the reader's tokens are separated by runs of blanks.
    begin("VERSION:   NUMBER= ");
    text_.strcat(int32_t(version));
    end();
}

void gui_AvailRuleDescriptor_Write::WriteARD_VALID_NODES(ARD_HEADER_ValidNodesType type,
                                                         const char* nodeList) {
    begin("VALID_NODES:");
    switch (type) {
    case ARD_HEADER_ValidNodes_All:
        attr("TYPE=");
        text_.strcat("ALL");
        break;
    case ARD_HEADER_ValidNodes_List:
        // A missing list is written as the empty list: a bare "TYPE= " would not read back.
        list("TYPE=", nodeList);
        break;
    default:
        attr("TYPE=");
        GUI_ARD_InternalError("WriteARD_VALID_NODES: Bad valid_nodes_type", unit, __LINE__);
        break;
    }
    end();
}

void gui_AvailRuleDescriptor_Write::WriteARD_OPTIONS(int failback, int autoZoneChange, int emailNotify,
                                                     int zoneChangeNotify, const char* recipients) {
    begin("OPTIONS:");
    yesNo("FAILBACK=", failback);
    end();
    if (rdf_installed) {
        begin("OPTIONS2:");
        yesNo("AUTO_ZONE_CHANGE=", autoZoneChange);
        end();
    }
    begin("NOTIFICATION:");
    yesNo("EMAIL=", emailNotify);
    // The recipients are written as a list even when EMAIL= is NO, so the reader hands them back
    // either way.
    list("RECIPIENTS=", recipients);
    end();
    if (rdf_installed) {
        begin("NOTIFICATION2:");
        yesNo("ZONE_CHANGE_NOTIFY=", zoneChangeNotify);
        end();
    }
}

void gui_AvailRuleDescriptor_Write::WriteARD_END_HEADER() { line("END_HEADER"); }

void gui_AvailRuleDescriptor_Write::WriteARD_BEGIN_STARTUP() {
    section_ = gui_ARDSeq_Startup;
    line("BEGIN_STARTUP");
}

void gui_AvailRuleDescriptor_Write::WriteARD_END_STARTUP() { line("END_STARTUP"); }

void gui_AvailRuleDescriptor_Write::WriteARD_BEGIN_SHUTDOWN() {
    section_ = gui_ARDSeq_Shutdown;
    line("BEGIN_SHUTDOWN");
}

void gui_AvailRuleDescriptor_Write::WriteARD_END_SHUTDOWN() { line("END_SHUTDOWN"); }

void gui_AvailRuleDescriptor_Write::WriteARD_OBJECT(const gui_ARDObject& o) {
    const bool startup = section_ == gui_ARDSeq_Startup;
    const bool shutdown = section_ == gui_ARDSeq_Shutdown;
    switch (o.objectType) {
    case ARD_OBJECT_IP:
        begin("IP:");
        // ARD_FIELD takes the whole address array, but the reader keeps at most ARD_IPADDR_LEN
        // characters of it.
        attr("ADDRESS="), value(ARD_FIELD(o.u.ip.address));
        // Release flags go out only in the startup section. The reader reads them from a version-3
        // startup section and sets both to 1 everywhere else.
        if (startup) {
            yesNo("REL_IPFAIL=", o.u.ip.relIPFail);
            yesNo("REL_PATHFAIL=", o.u.ip.relPathFail);
        }
        break;
    case ARD_OBJECT_DATA_SOURCE:
        begin("DATA_SOURCE:");
        attr("NAME="), value(ARD_FIELD(o.u.dataSource.name));
        if (startup) {
            yesNo("REL_DETACH=", o.u.dataSource.relDetach);
            yesNo("REL_NR=", o.u.dataSource.relNR);
        }
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        const bool process = o.objectType == ARD_OBJECT_PROCESS;
        const auto& p = o.u.proc;
        begin(process ? "PROCESS:" : "SERVICE:");
        attr("CLASS="), value(ARD_FIELD(p.className));
        attr(process ? "PROCESS=" : "SERVICE="), value(ARD_FIELD(p.procName));
        // Parameters appear only at startup. A process carries a wait only at shutdown, while a
        // service carries WAIT_START at startup and WAIT_STOP otherwise, the same choices the
        // reader makes.
        if (startup) params(p.hasParams, ARD_FIELD(p.params));
        if (process) {
            if (shutdown) wait("WAIT_STOP=", p.hasWait, p.waitTime);
        } else {
            wait(startup ? "WAIT_START=" : "WAIT_STOP=", p.hasWait, p.waitTime);
        }
        // The failure response is written in every startup section, but the reader takes it only
        // from a version-3 one and otherwise sets restart 1, shutdown 0.
        if (startup) {
            yesNo("RESTART=", p.restart);
            yesNo("SHUTDOWN=", p.shutdown);
        }
        break;
    }
    case ARD_OBJECT_NODE_ALIAS:
        begin("NODE_ALIAS:");
        attr("NAME="), value(ARD_FIELD(o.u.nodeAlias.name));
        break;
    case ARD_OBJECT_UTIL_PROC:
        begin("UTIL_PROC:");
        attr("NAME="), value(ARD_FIELD(o.u.utilProc.name));
        params(o.u.utilProc.hasParams, ARD_FIELD(o.u.utilProc.params));
        wait("WAIT_DONE=", o.u.utilProc.hasWait, o.u.utilProc.waitTime);
        break;
    case ARD_OBJECT_DELAY:
        begin("DELAY:");
        attr("TIME=");
        text_.strcat(o.u.delay.time);
        break;
    case ARD_OBJECT_POST:
        begin("POST:");
        list("MESSAGE=", ARD_FIELD(o.u.post.message));
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT: {
        begin(o.objectType == ARD_OBJECT_SCRIPT ? "SCRIPT:" : "TARGETED_SCRIPT:");
        attr("NAME=");
        // The script name is written untrimmed; only a line feed is replaced, as in other values.
        std::string name = field(o.u.script.name, sizeof o.u.script.name);
        for (char& c : name)
            if (c == '\n') c = ' ';
        text_.strcat(name.c_str());
        text_.strcat(" TEXT= <BEGIN_TEXT>");
        end();
        // One "# " line per script line; a final line feed starts no further line.
        std::string script = field(o.u.script.text, sizeof o.u.script.text);
        // Example: text "a\n\nb" gives "# a", "# " and "# b". The reader drops the first two
        // characters of each line and ends each with a line feed, so it reads back as "a\n\nb\n".
        size_t pos = 0;
        while (pos < script.size()) {
            size_t lf = script.find('\n', pos);
            if (lf == std::string::npos) lf = script.size();
            begin(script.substr(pos, lf - pos).c_str());
            end();
            pos = lf + 1;
        }
        // No line feed here: the end() after the switch closes this line.
        text_.strcat("# <END_TEXT>");
        break;
    }
    default:
        // Nothing but the closing line feed is written for an unknown kind, and the reader skips
        // the resulting empty line.
        GUI_ARD_InternalError("WriteARD_OBJECT: Bad object type", unit, __LINE__);
        break;
    }
    end();
}
