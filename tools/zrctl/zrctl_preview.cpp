// online/move --dry-run: what bringing a group on-line on a node, or moving it there, would do,
// from the same computation as the console's preview window. Nothing that changes the domain is
// sent. Also the move command itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui_relocation_preview.h"
#include "rm.h"
#include "zrctl.h"

namespace {

// The flag may appear anywhere among the arguments. withoutDryRun drops each occurrence of it.
const char* const DryRun = "--dry-run";

// Returns an empty string when the name is acceptable, otherwise the sentence to show. Names may
// hold 1 to 31 characters.
std::string checkName(const std::string& what, const std::string& name) {
    if (name.empty()) return what + " must not be empty";
    if (name.size() > 31) return what + " \"" + name + "\" is longer than 31 characters";
    return "";
}

std::vector<std::string> withoutDryRun(const std::vector<std::string>& a) {
    std::vector<std::string> r;
    for (const auto& s : a)
        if (s != DryRun) r.push_back(s);
    return r;
}

void stringArray(ZrJson& j, const std::vector<std::string>& v) {
    j.beginArray();
    for (const auto& s : v)
        j.value(s);
    j.endArray();
}

// An empty string is written as JSON null, so an absent target or node reads as null rather than
// "".
void refOrNull(ZrJson& j, const std::string& key, const std::string& v) {
    j.key(key);
    if (v.empty())
        j.null();
    else
        j.value(v);
}

// A blocked preview exits with ZRCTL_REFUSED in both modes, and in JSON ok is false. Text mode
// prints the same text as the console's preview.
int printPreview(ZrContext& ctx, const GUI_RelocationPreview& p) {
    const bool blocked = p.Blocked();
    if (!ctx.json) {
        fputs(GUI_RelocationPreviewText(p).c_str(), ctx.out);
        return blocked ? ZRCTL_REFUSED : ZRCTL_OK;
    }
    ZrJson j;
    j.beginObject().field("command", ctx.command).field("ok", !blocked).field("dryRun", true);
    j.field("operation", p.op == GUI_PreviewOp::Move ? "move" : "online").field("group", p.group);
    refOrNull(j, "target", p.target);
    j.field("targetChosen", p.targetChosen);
    refOrNull(j, "currentNode", p.currentNode);
    refOrNull(j, "state", p.groupState);
    j.key("preferred").beginArray();
    for (const auto& n : p.preferred) {
        // A preferred node missing from nodeStates gets an empty state rather than being left out.
        auto it = p.nodeStates.find(n);
        j.beginObject()
            .field("node", n)
            .field("state", it == p.nodeStates.end() ? std::string() : it->second)
            .endObject();
    }
    j.endArray();
    j.field("blocked", blocked).key("blockers");
    stringArray(j, p.blockers);
    j.key("sequence").beginArray();
    for (const auto& s : p.steps) {
        j.beginObject().field("order", s.order).field("type", s.kind).field("typeCode", s.objectType);
        j.field("object", s.object).field("need", s.need).key("blockers");
        stringArray(j, s.blockers);
        j.endObject();
    }
    j.endArray();
    refOrNull(j, "failoverNode", p.failoverNode);
    j.endObject();
    zrctl_emitJson(ctx, j);
    return blocked ? ZRCTL_REFUSED : ZRCTL_OK;
}

} // namespace

bool zrctl_isDryRun(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), DryRun) != args.end();
}

// --dry-run is removed before counting arguments. Any other argument of two or more characters
// that starts with '-' is an unknown option, while a lone "-" counts as a name. online takes 1 or
// 2 names and move takes exactly 2, so "move g1" gets the usage line.
std::string zrctl_checkPreview(const std::vector<std::string>& args, bool move) {
    std::vector<std::string> a = withoutDryRun(args);
    for (const auto& s : a)
        if (s.size() > 1 && s[0] == '-') return "unknown option " + s;
    if (a.empty() || a.size() > 2 || (move && a.size() != 2))
        return move ? "usage: zrctl move GROUP NODE [--dry-run]"
                    : "usage: zrctl online GROUP [NODE] [--dry-run]";
    std::string r = checkName("group", a[0]);
    if (r.empty() && a.size() > 1) r = checkName("node", a[1]);
    return r;
}

// Relies on zrctl_checkPreview having passed, so a[0] exists. An empty target string means no node
// was given.
int zrctl_cmdPreview(ZrContext& ctx, const std::vector<std::string>& args, bool move) {
    std::vector<std::string> a = withoutDryRun(args);
    GUI_RelocationPreview p;
    zemError err;
    if (GUI_RelocationPreviewFor(a[0].c_str(), move ? GUI_PreviewOp::Move : GUI_PreviewOp::Online,
                                 a.size() > 1 ? a[1].c_str() : "", &p, &err) != 0)
        return zrctl_reportFailure(ctx, &err, "");
    return printPreview(ctx, p);
}

std::string zrctl_checkMove(const std::vector<std::string>& args) {
    return zrctl_checkPreview(args, true);
}

int zrctl_cmdMove(ZrContext& ctx, const std::vector<std::string>& args) {
    // With --dry-run only the preview runs. Otherwise the relocation request is sent to the agent.
    if (zrctl_isDryRun(args)) return zrctl_cmdPreview(ctx, args, true);
    std::vector<std::string> a = withoutDryRun(args);
    zemError err;
    rum_ruleID g{};
    // snprintf cuts the name to the field size and always terminates it.
    snprintf(g.name, sizeof g.name, "%s", a[0].c_str());
    rc_nodeID node{};
    snprintf(node.name, sizeof node.name, "%s", a[1].c_str());
    // When the newest error has code 6015 the console's sentence is added; err.count is tested
    // first. reportFailure still drops that sentence if the error is a special one.
    if (rum_RelocateGroup(&g, &node, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err,
            err.count && zem_newestError(&err)->code == 6015 ? "Group must be online to be moved." : "");
    // The sentence says the move is under way, because the request has only been accepted at this
    // point.
    std::string said = "Resource Group \"" + a[0] + "\" is being moved to \"" + a[1] + "\".";
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true).field("message", said).endObject();
        zrctl_emitJson(ctx, j);
    } else {
        fprintf(ctx.out, "%s\n", said.c_str());
    }
    return ZRCTL_OK;
}
