#include "gui_ard_read.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char* const unit = "gui_ard_read";

bool eq(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// Copies at most limit characters and a NUL; longer text is cut without error.
void keep(char* dest, size_t limit, const char* src) {
    size_t n = strnlen(src, limit);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}
#define ARD_KEEP(array, src) keep((array), sizeof(array) - 1, (src))

// A number converted as atoi does (leading digits, 0 for none), held within the int range
// instead of overflowing.
int32_t toInt(const char* text) {
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

} // namespace

gui_AvailRuleDescriptor_Read::gui_AvailRuleDescriptor_Read()
    : section_(gui_ARDSeq_None), version_(0), lineCursor_(0), token_(nullptr), started_(false),
      done_(false), parsing_(false), lineNumber_(0) {
    std::memset(&object_, 0, sizeof object_);
}

gui_AvailRuleDescriptor_Read::~gui_AvailRuleDescriptor_Read() = default;

// Lines end at line feeds only (a carriage return stays in the line); a final line feed
// starts no further line.
char* gui_AvailRuleDescriptor_Read::nextLine() {
    if (lineCursor_ >= copy_.size()) return nullptr;
    char* start = copy_.data() + lineCursor_;
    size_t lf = copy_.find('\n', lineCursor_);
    if (lf == std::string::npos) {
        lineCursor_ = copy_.size();
    } else {
        copy_[lf] = '\0';
        lineCursor_ = lf + 1;
    }
    return start;
}

// Tokens of the current line, separated by runs of blanks (tabs belong to tokens).
const char* gui_AvailRuleDescriptor_Read::nextToken() {
    if (!token_) return nullptr;
    while (*token_ == ' ') token_++;
    if (!*token_) return nullptr;
    char* start = token_;
    while (*token_ && *token_ != ' ') token_++;
    if (*token_) *token_++ = '\0';
    return start;
}

// The value of the attribute that must come next, or null when the name differs or no value
// follows.
const char* gui_AvailRuleDescriptor_Read::attribute(const char* name) {
    if (!eq(nextToken(), name)) return nullptr;
    return nextToken();
}

// The tokens up to "<END_LIST>" joined by single blanks; false when the line ends first.
bool gui_AvailRuleDescriptor_Read::readList(std::string& out) {
    out.clear();
    for (;;) {
        const char* t = nextToken();
        if (!t) return false;
        if (eq(t, "<END_LIST>")) return true;
        if (!out.empty()) out += ' ';
        out += t;
    }
}

int gui_AvailRuleDescriptor_Read::ParseARD(const char* text) {
    if (parsing_) {
        // The parse state belongs to the running parse; a nested one would destroy it.
        GUI_ARD_InternalError("ParseARD: called while a parse is in progress", unit, __LINE__);
        return 0;
    }
    parsing_ = true;
    copy_ = text ? text : "";
    lineCursor_ = 0;
    lineNumber_ = 0;
    started_ = false;
    done_ = false;
    section_ = gui_ARDSeq_None;
    version_ = 0;

    int result = 1;
    while (!done_) {
        char* line = nextLine();
        if (!line) break;
        lineNumber_++;
        if (std::strlen(line) <= 2 || line[0] != '#' || line[1] != ' ') continue;
        token_ = line + 2;
        const char* keyword = nextToken();
        if (!started_) {
            if (eq(keyword, "BEGIN_HEADER")) {
                started_ = true;
                section_ = gui_ARDSeq_Header;
                ReadARD_BEGIN_HEADER();
            }
            continue;
        }
        Step step = keyword ? statement(keyword) : Step::Error;
        if (step == Step::Error) ReadARD_Error(lineNumber_);
        if (step != Step::Ok) {
            result = 0;
            break;
        }
    }
    copy_.clear();
    copy_.shrink_to_fit();
    token_ = nullptr;
    parsing_ = false;
    return result;
}

gui_AvailRuleDescriptor_Read::Step gui_AvailRuleDescriptor_Read::statement(const char* kw) {
    static const struct {
        const char* keyword;
        ARD_OBJECT_Type kind;
    } objects[] = {
        {"IP:", ARD_OBJECT_IP},
        {"DATA_SOURCE:", ARD_OBJECT_DATA_SOURCE},
        {"PROCESS:", ARD_OBJECT_PROCESS},
        {"SERVICE:", ARD_OBJECT_SERVICE},
        {"NODE_ALIAS:", ARD_OBJECT_NODE_ALIAS},
        {"UTIL_PROC:", ARD_OBJECT_UTIL_PROC},
        {"DELAY:", ARD_OBJECT_DELAY},
        {"POST:", ARD_OBJECT_POST},
        {"SCRIPT:", ARD_OBJECT_SCRIPT},
        {"TARGETED_SCRIPT:", ARD_OBJECT_TARGETED_SCRIPT},
    };
    std::string list;

    if (eq(kw, "VERSION:")) {
        const char* v = attribute("NUMBER=");
        if (!v) return Step::Error;
        int version = toInt(v);
        if (!ReadARD_VERSION(version)) return Step::Refused;
        version_ = version;
    } else if (eq(kw, "VALID_NODES:")) {
        const char* v = attribute("TYPE=");
        if (eq(v, "ALL")) {
            ReadARD_VALID_NODES(ARD_HEADER_ValidNodes_All, nullptr);
        } else if (eq(v, "<BEGIN_LIST>")) {
            if (!readList(list)) return Step::Error;
            ReadARD_VALID_NODES(ARD_HEADER_ValidNodes_List, list.c_str());
        } else {
            return Step::Error;
        }
    } else if (eq(kw, "OPTIONS:")) {
        const char* v = attribute("FAILBACK=");
        if (!v) return Step::Error;
        ReadARD_OPTIONS(eq(v, "YES"));
    } else if (eq(kw, "OPTIONS2:")) {
        const char* v = attribute("AUTO_ZONE_CHANGE=");
        if (!v) return Step::Error;
        ReadARD_OPTIONS2(eq(v, "YES"));
    } else if (eq(kw, "NOTIFICATION:")) {
        const char* v = attribute("EMAIL=");
        if (!v) return Step::Error;
        int email = eq(v, "YES");
        const char* r = attribute("RECIPIENTS=");
        if (!r) return Step::Error;
        if (eq(r, "<BEGIN_LIST>")) {
            if (!readList(list)) return Step::Error;
            ReadARD_NOTIFICATION(email, list.c_str());
        } else {
            ReadARD_NOTIFICATION(email, nullptr);
        }
    } else if (eq(kw, "NOTIFICATION2:")) {
        const char* v = attribute("ZONE_CHANGE_NOTIFY=");
        if (!v) return Step::Error;
        ReadARD_NOTIFICATION2(eq(v, "YES"));
    } else if (eq(kw, "END_HEADER")) {
        ReadARD_END_HEADER();
    } else if (eq(kw, "BEGIN_STARTUP")) {
        section_ = gui_ARDSeq_Startup;
        ReadARD_BEGIN_STARTUP();
    } else if (eq(kw, "END_STARTUP")) {
        ReadARD_END_STARTUP();
    } else if (eq(kw, "BEGIN_SHUTDOWN")) {
        section_ = gui_ARDSeq_Shutdown;
        ReadARD_BEGIN_SHUTDOWN();
    } else if (eq(kw, "END_SHUTDOWN")) {
        ReadARD_END_SHUTDOWN();
        done_ = true;
    } else {
        for (const auto& o : objects)
            if (eq(kw, o.keyword)) return object(o.kind);
        return Step::Error;
    }
    return Step::Ok;
}

// Release flags of an IP address or data source. A version-3 descriptor carries them in the
// startup sequence only; everywhere else, and in a descriptor of any other version or with no
// "VERSION:" line yet, an object releases on both failures, as the shutdown sequence of a
// version-3 descriptor reads.
bool gui_AvailRuleDescriptor_Read::releaseFlags(const char* first, const char* second, int32_t* a,
                                                int32_t* b) {
    if (version_ == 3 && section_ == gui_ARDSeq_Startup) {
        const char* v = attribute(first);
        if (!v) return false;
        *a = eq(v, "YES");
        v = attribute(second);
        if (!v) return false;
        *b = eq(v, "YES");
    } else {
        *a = 1;
        *b = 1;
    }
    return true;
}

bool gui_AvailRuleDescriptor_Read::params(int32_t* hasParams, char* out, size_t limit) {
    *hasParams = 0;
    out[0] = '\0';
    const char* v = attribute("PARAMS=");
    if (!v) return false;
    if (eq(v, "<BEGIN_LIST>")) {
        std::string list;
        if (!readList(list)) return false;
        *hasParams = 1;
        keep(out, limit, list.c_str());
    }
    return true;
}

bool gui_AvailRuleDescriptor_Read::wait(const char* name, int32_t* hasWait, int32_t* seconds) {
    *hasWait = 0;
    *seconds = 0;
    const char* v = attribute(name);
    if (!v) return false;
    if (!eq(v, "NONE")) {
        *hasWait = 1;
        *seconds = toInt(v);
    }
    return true;
}

gui_AvailRuleDescriptor_Read::Step gui_AvailRuleDescriptor_Read::object(ARD_OBJECT_Type kind) {
    std::memset(&object_, 0, sizeof object_);
    object_.objectType = kind;
    const bool startup = section_ == gui_ARDSeq_Startup;
    const char* v;
    bool ok = true;

    switch (kind) {
    case ARD_OBJECT_IP:
        if (!(v = attribute("ADDRESS="))) return Step::Error;
        keep(object_.u.ip.address, ARD_IPADDR_LEN, v);
        ok = releaseFlags("REL_IPFAIL=", "REL_PATHFAIL=", &object_.u.ip.relIPFail, &object_.u.ip.relPathFail);
        break;
    case ARD_OBJECT_DATA_SOURCE:
        if (!(v = attribute("NAME="))) return Step::Error;
        ARD_KEEP(object_.u.dataSource.name, v);
        ok = releaseFlags("REL_DETACH=", "REL_NR=", &object_.u.dataSource.relDetach,
                          &object_.u.dataSource.relNR);
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        auto& p = object_.u.proc;
        const bool process = kind == ARD_OBJECT_PROCESS;
        if (!(v = attribute("CLASS="))) return Step::Error;
        ARD_KEEP(p.className, v);
        if (!(v = attribute(process ? "PROCESS=" : "SERVICE="))) return Step::Error;
        ARD_KEEP(p.procName, v);
        if (startup && !params(&p.hasParams, p.params, ARD_PARAMS_LEN)) return Step::Error;
        if (process) {
            if (section_ == gui_ARDSeq_Shutdown && !wait("WAIT_STOP=", &p.hasWait, &p.waitTime))
                return Step::Error;
        } else if (!wait(startup ? "WAIT_START=" : "WAIT_STOP=", &p.hasWait, &p.waitTime)) {
            return Step::Error;
        }
        // Failure response: carried by the startup sequence of a version-3 descriptor; anywhere
        // else the process is restarted (restart set, shutdown clear).
        if (version_ == 3 && startup) {
            if (!(v = attribute("RESTART="))) return Step::Error;
            p.restart = eq(v, "YES");
            if (!(v = attribute("SHUTDOWN="))) return Step::Error;
            p.shutdown = eq(v, "YES");
        } else {
            p.restart = 1;
            p.shutdown = 0;
        }
        break;
    }
    case ARD_OBJECT_NODE_ALIAS:
        if (!(v = attribute("NAME="))) return Step::Error;
        ARD_KEEP(object_.u.nodeAlias.name, v);
        break;
    case ARD_OBJECT_UTIL_PROC: {
        auto& u = object_.u.utilProc;
        if (!(v = attribute("NAME="))) return Step::Error;
        ARD_KEEP(u.name, v);
        ok = params(&u.hasParams, u.params, ARD_PARAMS_LEN) && wait("WAIT_DONE=", &u.hasWait, &u.waitTime);
        break;
    }
    case ARD_OBJECT_DELAY:
        if (!(v = attribute("TIME="))) return Step::Error;
        object_.u.delay.time = toInt(v);
        break;
    case ARD_OBJECT_POST: {
        // The value after "MESSAGE=" is the list opener; it is taken without comparison.
        if (!attribute("MESSAGE=")) return Step::Error;
        std::string list;
        if (!readList(list)) return Step::Error;
        keep(object_.u.post.message, ARD_MESSAGE_LEN, list.c_str());
        break;
    }
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        ok = script();
        break;
    }
    if (!ok) return Step::Error;
    ReadARD_OBJECT(section_, object_);
    return Step::Ok;
}

// "NAME= name TEXT= <BEGIN_TEXT>", then every following line up to the one that contains
// "<END_TEXT>" is a line of the script, without its first two characters.
bool gui_AvailRuleDescriptor_Read::script() {
    const char* v = attribute("NAME=");
    if (!v) return false;
    ARD_KEEP(object_.u.script.name, v);
    if (!eq(attribute("TEXT="), "<BEGIN_TEXT>")) return false;

    char* text = object_.u.script.text;
    size_t n = 0;
    auto append = [&](const char* s, size_t len) {
        size_t room = ARD_SCRIPT_TEXT_LEN - n;
        if (len > room) len = room;
        std::memcpy(text + n, s, len);
        n += len;
    };
    for (;;) {
        char* line = nextLine();
        if (!line) return false; // the text ended inside the script
        lineNumber_++;
        if (std::strstr(line, "<END_TEXT>")) break;
        size_t len = std::strlen(line);
        if (len > 2) append(line + 2, len - 2);
        append("\n", 1);
    }
    text[n] = '\0';
    return true;
}
