/*
 * Builds descriptor objects for tests and renders them as text. describe turns an object into one
 * line listing every field of its kind, so recorded events can be compared as strings. newObject
 * gives a zeroed object of a kind. Each builder fills one kind's fields through a truncating copy,
 * so text too long for a field is cut rather than rejected.
 */
#include "ard_test_support.h"

#include <cstring>

std::string describe(const gui_ARDObject& o) {
    // Flags are printed as numbers, so a value other than 0 or 1 shows up in a comparison.
    auto yn = [](int32_t f) { return std::to_string(f); };
    // Taken for every object but read only in the process and service cases, which share this
    // layout.
    const auto& p = o.u.proc;
    switch (o.objectType) {
    case ARD_OBJECT_IP:
        return "IP [" + std::string(o.u.ip.address) + "] " + yn(o.u.ip.relIPFail) + yn(o.u.ip.relPathFail);
    case ARD_OBJECT_DATA_SOURCE:
        return "DS [" + std::string(o.u.dataSource.name) + "] " + yn(o.u.dataSource.relDetach) +
               yn(o.u.dataSource.relNR);
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        // Process and service share one field layout; only the prefix tells them apart.
        return std::string(o.objectType == ARD_OBJECT_PROCESS ? "PROC" : "SVC") + " [" + p.className + "] [" +
               p.procName + "] params " + yn(p.hasParams) + " [" + p.params + "] wait " + yn(p.hasWait) + " " +
               std::to_string(p.waitTime) + " restart " + yn(p.restart) + " shutdown " + yn(p.shutdown);
    case ARD_OBJECT_NODE_ALIAS:
        return "ALIAS [" + std::string(o.u.nodeAlias.name) + "]";
    case ARD_OBJECT_UTIL_PROC:
        return "UPROC [" + std::string(o.u.utilProc.name) + "] params " + yn(o.u.utilProc.hasParams) + " [" +
               o.u.utilProc.params + "] wait " + yn(o.u.utilProc.hasWait) + " " +
               std::to_string(o.u.utilProc.waitTime);
    case ARD_OBJECT_DELAY:
        return "DELAY " + std::to_string(o.u.delay.time);
    case ARD_OBJECT_POST:
        return "POST [" + std::string(o.u.post.message) + "]";
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        return std::string(o.objectType == ARD_OBJECT_SCRIPT ? "SCRIPT" : "TSCRIPT") + " [" +
               o.u.script.name + "] [" + o.u.script.text + "]";
    }
    // Kinds outside the switch, such as 0 or 11, still print their number instead of an empty
    // line.
    return "KIND " + std::to_string(int(o.objectType));
}

std::unique_ptr<gui_ARDObject> newObject(ARD_OBJECT_Type kind) {
    auto o = std::make_unique<gui_ARDObject>();
    // Zeroing the whole object clears every union member. Fields a builder leaves alone are
    // therefore 0 or empty strings.
    std::memset(o.get(), 0, sizeof *o);
    o->objectType = kind;
    return o;
}

namespace {
template <size_t N>
void put(char (&dest)[N], const char* src) {
    // strncpy leaves dest unterminated when src has N-1 or more characters, so the last byte is
    // set explicitly. Example: N = 4 and "abcdef" give "abc".
    std::strncpy(dest, src, N - 1);
    dest[N - 1] = '\0';
}
} // namespace

ObjPtr ip(const char* address, int relIPFail, int relPathFail) {
    auto o = newObject(ARD_OBJECT_IP);
    put(o->u.ip.address, address);
    o->u.ip.relIPFail = relIPFail;
    o->u.ip.relPathFail = relPathFail;
    return o;
}

ObjPtr ds(const char* name, int relDetach, int relNR) {
    auto o = newObject(ARD_OBJECT_DATA_SOURCE);
    put(o->u.dataSource.name, name);
    o->u.dataSource.relDetach = relDetach;
    o->u.dataSource.relNR = relNR;
    return o;
}

// The kind is a parameter because process and service objects share the same fields.
ObjPtr proc(ARD_OBJECT_Type kind, const char* cls, const char* name, int hasParams, const char* params,
            int hasWait, int wait, int restart, int shutdown) {
    auto o = newObject(kind);
    auto& p = o->u.proc;
    put(p.className, cls);
    put(p.procName, name);
    p.hasParams = hasParams;
    put(p.params, params);
    p.hasWait = hasWait;
    p.waitTime = wait;
    p.restart = restart;
    p.shutdown = shutdown;
    return o;
}

ObjPtr alias(const char* name) {
    auto o = newObject(ARD_OBJECT_NODE_ALIAS);
    put(o->u.nodeAlias.name, name);
    return o;
}

ObjPtr uproc(const char* name, int hasParams, const char* params, int hasWait, int wait) {
    auto o = newObject(ARD_OBJECT_UTIL_PROC);
    put(o->u.utilProc.name, name);
    o->u.utilProc.hasParams = hasParams;
    put(o->u.utilProc.params, params);
    o->u.utilProc.hasWait = hasWait;
    o->u.utilProc.waitTime = wait;
    return o;
}

ObjPtr delay(int seconds) {
    auto o = newObject(ARD_OBJECT_DELAY);
    o->u.delay.time = seconds;
    return o;
}

ObjPtr post(const char* message) {
    auto o = newObject(ARD_OBJECT_POST);
    put(o->u.post.message, message);
    return o;
}

// Takes either script kind, since both share the same fields.
ObjPtr script(ARD_OBJECT_Type kind, const char* name, const char* text) {
    auto o = newObject(kind);
    put(o->u.script.name, name);
    put(o->u.script.text, text);
    return o;
}
