// The user command: add, modify and delete console users, with the security manager's sentences.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui_secusers.h"
#include "mm.h"
#include "sec.h"
#include "zrctl.h"

namespace {

// Node defaults to "*", which parseUser's message calls all nodes; hasDesc tells an explicit empty
// --desc apart from no --desc at all, so modify can clear a description.
struct UserArgs {
    std::string verb, name, node = "*", access, desc;
    bool hasDesc = false;
};

// The record limits: 30 characters of a user name, 31 of a node name, 62 of a description.
std::string parseUser(const std::vector<std::string>& a, UserArgs* out) {
    // Checks build into a local copy and reach *out only after every check passes, so a failed
    // parse leaves *out as it was; success returns the empty string. a must hold at least the verb
    // and the name.
    UserArgs u;
    u.verb = a[0];
    if (u.verb != "add" && u.verb != "modify" && u.verb != "delete")
        return "user takes add, modify or delete";
    u.name = a[1];
    if (u.name.empty()) return "user name must not be empty";
    if (u.name.size() > 30) return "user name \"" + u.name + "\" is longer than 30 characters";
    for (size_t i = 2; i < a.size(); i++) {
        // Whether a following element exists to serve as the option's value. With
        // {"add","bob","--node"}, i=2 gives 3<3 false, so the result is "unknown or incomplete
        // option --node".
        const bool value = i + 1 < a.size();
        if (a[i] == "--node" && value) {
            u.node = a[++i];
        } else if (a[i] == "--access" && value && u.verb != "delete") {
            u.access = a[++i];
            if (u.access != "read" && u.access != "full") return "--access takes read or full";
        } else if (a[i] == "--desc" && value && u.verb != "delete") {
            u.desc = a[++i];
            u.hasDesc = true;
        } else {
            return "unknown or incomplete option " + a[i];
        }
    }
    // The checks run after the loop, so they cover the "*" default and, when --node repeats, only
    // the last value given.
    if (u.node.empty()) return "node must not be empty (\"*\" stands for all nodes)";
    if (u.node.size() > 31) return "node \"" + u.node + "\" is longer than 31 characters";
    if (u.desc.size() > 62) return "description is longer than 62 characters";
    if (out) *out = u;
    return "";
}

std::string sentence(const zemError& err, const std::string& name, bool deleting) {
    const zemErrorCode* c = zem_newestError(&err);
    // OS-kind errors and codes without a failure text give an empty sentence. The text is a format
    // whose one argument is the user name, cut at 255 characters.
    const char* f = c && c->kind != ZEM_ERRKIND_OS ? GUI_SecUserFailureText(c->code, deleting) : nullptr;
    if (!f) return "";
    char buf[256];
    snprintf(buf, sizeof buf, f, name.c_str());
    return buf;
}

} // namespace

// Validation alone: a null out discards the parsed values.
std::string zrctl_checkUser(const std::vector<std::string>& a) {
    return parseUser(a, nullptr);
}

int zrctl_cmdUser(ZrContext& ctx, const std::vector<std::string>& a) {
    UserArgs u;
    parseUser(a, &u);
    sec_userID id{};
    // %s copies at most the buffer size minus one and always terminates; parseUser's 30 and 31
    // limits are meant to fit these fields.
    snprintf(id.user, sizeof id.user, "%s", u.name.c_str());
    snprintf(id.node.name, sizeof id.node.name, "%s", u.node.c_str());
    zemError err;
    if (u.verb == "delete") {
        if (sec_DeleteUser(&id, &err) != 0)
            return zrctl_reportFailure(ctx, &err, sentence(err, u.name, true));
        return zrctl_printDone(ctx, "User \"" + u.name + "\" deleted.");
    }
    sec_userDef def{};
    // An add starts from a zeroed record with restricted rights, so it stays restricted unless
    // --access full is given.
    def.rights = SEC_RIGHTS_RESTRICTED;
    if (u.verb == "modify") {
        // What the options leave out stays as it is.
        sec_userDef* old = nullptr;
        if (sec_GetUserDef(&id, &old, &err) != 0)
            return zrctl_reportFailure(ctx, &err, sentence(err, u.name, false));
        // The stored record is copied before rc_free releases the manager's allocation.
        def = *old;
        rc_free(old);
    }
    if (u.hasDesc) snprintf(def.description, sizeof def.description, "%s", u.desc.c_str());
    if (!u.access.empty()) def.rights = u.access == "full" ? SEC_RIGHTS_FULL : SEC_RIGHTS_RESTRICTED;
    def.value = 0;
    const bool add = u.verb == "add";
    if ((add ? sec_CreateUser(&id, &def, &err) : sec_ModifyUser(&id, &def, &err)) != 0)
        return zrctl_reportFailure(ctx, &err, sentence(err, u.name, false));
    return zrctl_printDone(ctx, "User \"" + u.name + (add ? "\" added." : "\" modified."));
}
