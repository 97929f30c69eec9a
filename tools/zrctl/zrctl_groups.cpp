// Resource group definitions from descriptor files: group create|edit NAME --from FILE [--desc
// TEXT] and group show NAME --descriptor. A file is read and checked before anything is sent; the
// save is the console's (generated triggers, rollback of a failed new group).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui_group_save.h"
#include "mm.h"
#include "rm.h"
#include "zrctl.h"

namespace {

// Larger than any descriptor the wizard writes (scripts of 20000 characters included).
constexpr size_t kMaxFile = 4u << 20;

// Usage text returned by parseArgs for an unknown verb or any argument it cannot place;
// zrctl_checkGroup passes it on as the error.
const char* const kGroupUsage =
    "usage: zrctl group NAME | create|edit NAME --from FILE [--desc TEXT] | show NAME [--descriptor]";

// Arguments of one group command, filled by parseArgs. An empty verb means the plain `group NAME`
// form.
struct GroupArgs {
    std::string verb; // "", create, edit, show
    std::string name;
    std::string file;
    std::string desc;
    // Set once any --desc appears, even with empty text. This lets saveGroup tell "no --desc"
    // apart from "--desc ''" when it keeps an existing description.
    bool descGiven = false;
    bool descriptor = false;
};

// What the check read from the file, for the run that follows.
GUI_GroupModel g_fileGroup;

// Formats one %s argument. The buffer is the format length plus the argument plus 16 spare bytes,
// so a single substitution always fits.
std::string fmt(const char* f, const std::string& a) {
    std::vector<char> buf(strlen(f) + a.size() + 16);
    snprintf(buf.data(), buf.size(), f, a.c_str());
    return buf.data();
}

// A single argument is a bare group name. Otherwise a[0] is the verb and a[1] the name. --from and
// --desc take a value and are refused for show; --descriptor is accepted only for show. If an
// option repeats, its last value wins.
bool parseArgs(const std::vector<std::string>& a, GroupArgs* out, std::string* error) {
    if (a.size() == 1) {
        out->name = a[0];
        return true;
    }
    out->verb = a[0];
    if (out->verb != "create" && out->verb != "edit" && out->verb != "show") {
        *error = kGroupUsage;
        return false;
    }
    out->name = a[1];
    for (size_t i = 2; i < a.size(); ++i) {
        if ((a[i] == "--from" || a[i] == "--desc") && i + 1 < a.size() && out->verb != "show") {
            (a[i] == "--from" ? out->file : out->desc) = a[i + 1];
            out->descGiven = out->descGiven || a[i] == "--desc";
            ++i;
        } else if (a[i] == "--descriptor" && out->verb == "show") {
            out->descriptor = true;
        } else {
            *error = kGroupUsage;
            return false;
        }
    }
    // create and edit cannot run without a file. A missing --from is caught here, not when the
    // file is opened.
    if (out->verb != "show" && out->file.empty()) {
        *error = "group " + out->verb + " needs --from FILE";
        return false;
    }
    return true;
}

bool readFile(const std::string& path, std::string* text, std::string* error) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) {
        *error = fmt("Unable to open file \"%s\"", path);
        return false;
    }
    std::string raw;
    char buf[4096];
    size_t got = 0;
    // The loop stops once the text passes kMaxFile, so at most one 4096-byte chunk beyond the cap
    // is read. The size check below then rejects the file without reading the rest.
    while ((got = fread(buf, 1, sizeof buf, in)) > 0 && raw.size() <= kMaxFile)
        raw.append(buf, got);
    const bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) {
        *error = fmt("Unable to read file \"%s\"", path);
        return false;
    }
    if (raw.size() > kMaxFile) {
        *error = fmt("File \"%s\" is too large for a descriptor", path);
        return false;
    }
    // Any NUL byte rejects the file. Past this point the text is handled as a C string, and a NUL
    // would silently cut it short.
    if (raw.find('\0') != std::string::npos) {
        *error = fmt("File \"%s\" is not a text file", path);
        return false;
    }
    *text = GUI_CanonicalNewlines(raw.c_str());
    return true;
}

// Reads and checks a descriptor file; the first problem, or "".
std::string checkFile(const GroupArgs& ga) {
    // Loading requires a complete descriptor, and validation then runs on the loaded model.
    // Newlines in either message become spaces so the error stays on one line after the file name.
    std::string text, error;
    if (!readFile(ga.file, &text, &error)) return error;
    GUI_GroupModel g;
    GUI_GroupLoadError le;
    GUI_GroupLoadOptions opts;
    opts.requireComplete = true;
    if (!GUI_GroupLoadDescriptor(text.c_str(), &g, &le, opts)) {
        std::string m = le.message;
        for (char& c : m)
            if (c == '\n') c = ' ';
        return ga.file + ": " + m;
    }
    // A file states its node list on purpose: an empty one needs no confirmation here.
    const GUI_GroupCheck check = GUI_GroupValidate(g, true);
    if (check.kind != GUI_GroupCheck::Ok) {
        std::string m = check.message;
        for (char& c : m)
            if (c == '\n') c = ' ';
        return ga.file + ": " + m;
    }
    // Only a file that passes both checks is kept. saveGroup reads g_fileGroup and nothing else
    // sets it, so zrctl_checkGroup must succeed for the same arguments before zrctl_cmdGroup
    // saves.
    g_fileGroup = std::move(g);
    return "";
}

// The save sequence's host: answers its questions with yes (the command is the operator's
// decision), prints its notices and keeps the first failure.
class CtlHost : public GUI_GroupDirectHost {
public:
    // Every question from the save sequence is answered Yes without prompting.
    GUI_SaveAnswer Ask(const char*, const std::string&, bool) override { return GUI_SaveAnswer::Yes; }
    void Info(const std::string& text) override { notices.push_back(text); }
    void ShowFailure(const zemError& err) override {
        // Only the first failure is kept, because later ones may follow from it. A refusal, by
        // contrast, is overwritten, so the last one wins.
        if (!failed) first = err;
        failed = true;
    }
    void Refuse(const std::string& text) override { refusal = text; }

    std::vector<std::string> notices;
    std::string refusal;
    zemError first;
    bool failed = false;
};

int saveGroup(ZrContext& ctx, const GroupArgs& ga) {
    GUI_GroupSaveRequest req;
    req.name = ga.name;
    // edit means the rule must already exist and create means it must not. The lookup below
    // enforces both before anything is saved.
    req.exists = ga.verb == "edit";
    req.group = g_fileGroup;
    req.description = ga.desc;

    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", ga.name.c_str());
    rum_ruleDef* def = nullptr;
    zemError err;
    const bool exists = rum_GetRuleDef(&id, &def, &err) == 0;
    // A lookup error other than 10023 stops the command. With 10023 the name is treated as free.
    if (!exists && !zem_newestIs(&err, 10023)) return zrctl_reportFailure(ctx, &err, "");
    if (exists) {
        const int32_t type = def->ruleType;
        // text64 may fill its whole array without a terminator, so strnlen bounds the copy. The
        // type and description are copied out before rc_free releases def.
        const std::string desc(def->text64, strnlen(def->text64, sizeof def->text64));
        rc_free(def);
        if (!req.exists)
            return zrctl_reportRefusal(ctx, "A Rule or Resource Group by this name already exists.");
        if (type != RUM_RULE_AVAIL)
            return zrctl_reportRefusal(ctx, fmt("Rule \"%s\" is not a resource group.", ga.name));
        // An edit without --desc keeps the stored description instead of clearing it.
        if (!ga.descGiven) req.description = desc;
    } else if (req.exists) {
        return zrctl_reportRefusal(ctx, fmt("Rule \"%s\" is not defined.", ga.name));
    }

    // The zone lines of a descriptor are written only where the domain has zone support.
    if (!GUI_GroupLookUpZoneSupport(&err)) return zrctl_reportFailure(ctx, &err, "");
    CtlHost host;
    GUI_GroupSaveSequence seq(&host);
    const bool ok = seq.Save(req);
    // On failure the notices go to the error stream first. The outcome is then reported in this
    // order: the first recorded failure, otherwise the last refusal, otherwise a generic not-saved
    // message.
    if (!ok) {
        for (const std::string& n : host.notices)
            fprintf(ctx.err, "%s\n", n.c_str());
        if (host.failed) return zrctl_reportFailure(ctx, &host.first, "");
        if (!host.refusal.empty()) return zrctl_reportRefusal(ctx, host.refusal);
        return zrctl_reportRefusal(ctx, fmt("Resource Group \"%s\" was not saved.", ga.name));
    }
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true).field("group", ga.name);
        j.field("action", ga.verb).key("triggers").beginArray();
        // The trigger ids are derived again from the saved group model and name. They are not
        // taken from the save sequence.
        for (const GUI_GroupTrigger& t : GUI_GroupTriggers(ga.name.c_str(), req.group))
            j.value(t.id);
        j.endArray().key("notices").beginArray();
        for (const std::string& n : host.notices)
            j.value(n);
        j.endArray().endObject();
        zrctl_emitJson(ctx, j);
    } else {
        for (const std::string& n : host.notices)
            fprintf(ctx.out, "%s\n", n.c_str());
    }
    return ZRCTL_OK;
}

int showDescriptor(ZrContext& ctx, const std::string& name) {
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    rum_ruleDef* def = nullptr;
    zemError err;
    if (rum_GetRuleDef(&id, &def, &err) != 0)
        return zrctl_reportFailure(ctx, &err,
                                   zem_newestIs(&err, 10023) ? fmt("Rule \"%s\" is not defined.", name) : "");
    const int32_t type = def->ruleType;
    // A null rule text prints as an empty descriptor.
    const std::string text = def->ruleText ? def->ruleText : "";
    rc_free(def);
    if (type != RUM_RULE_AVAIL)
        return zrctl_reportRefusal(ctx, fmt("Rule \"%s\" is not a resource group.", name));
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true).field("group", name);
        j.field("descriptor", text).endObject();
        zrctl_emitJson(ctx, j);
    } else {
        // The descriptor is written as stored, with no newline added.
        fputs(text.c_str(), ctx.out);
    }
    return ZRCTL_OK;
}

} // namespace

std::string zrctl_checkGroup(const std::vector<std::string>& a) {
    GroupArgs ga;
    std::string error;
    if (!parseArgs(a, &ga, &error)) return error;
    // Only create applies the full name check. edit and show refer to existing rules, so they only
    // need a length of 1 to 31; for example, a 32-character name is refused.
    if (ga.verb == "create") {
        const std::string bad = GUI_GroupCheckName(ga.name.c_str());
        if (!bad.empty()) return bad;
    } else if (ga.name.empty() || ga.name.size() > 31) {
        return "name must be 1 to 31 characters";
    }
    if (ga.descGiven) {
        const std::string bad = GUI_GroupCheckDescription(ga.desc.c_str());
        if (!bad.empty()) return bad;
    }
    // show reads no file, so it only needs the argument checks above.
    if (ga.verb == "create" || ga.verb == "edit") return checkFile(ga);
    return "";
}

int zrctl_cmdGroup(ZrContext& ctx, const std::vector<std::string>& a) {
    GroupArgs ga;
    std::string error;
    // The parse result is ignored here because zrctl_checkGroup has already rejected bad
    // arguments. show without --descriptor behaves like the bare `group NAME` form.
    parseArgs(a, &ga, &error);
    if (ga.verb.empty()) return zrctl_cmdGroupDefinition(ctx, {ga.name});
    if (ga.verb == "show")
        return ga.descriptor ? showDescriptor(ctx, ga.name) : zrctl_cmdGroupDefinition(ctx, {ga.name});
    return saveGroup(ctx, ga);
}
