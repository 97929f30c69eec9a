// zrctl's data source commands (attach, detach and information on a node, with the data source
// console's sentences) and a node's shared disks as its shared disk tool reports them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dm.h"
#include "gui_datasource.h"
#include "mm.h"
#include "zrctl.h"

namespace {

// Copies at most N - 1 characters and always terminates the field.
template <size_t N> void setName(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// Reads at most n bytes, so an unterminated full field is still bounded.
std::string nameOf(const char* t, size_t n) {
    return std::string(t, strnlen(t, n));
}

std::string checkName(const std::string& what, const std::string& name) {
    if (name.empty()) return what + " must not be empty";
    if (name.size() > 31) return what + " \"" + name + "\" is longer than 31 characters";
    return "";
}

// Runs the command on the node. On success *out holds the tool's answer (release it); on a
// failed request the data source console's sentence is reported.
int issue(ZrContext& ctx, GUI_DSCommand cmd, const std::string& ds, const std::string& type,
          const std::string& node, int timeoutSeconds, dm_output** out) {
    // The environment passed is zero-initialized, so no variables are sent with the command.
    dm_sourceID src{};
    setName(src.name, ds);
    rc_nodeID id{};
    setName(id.name, node);
    rc_envVar env{};
    zemError err;
    if (dm_IssueDataSourceCmd(GUI_DSCommandText(cmd, type.c_str()), &src, &id, &env, out, &err) == 0)
        return ZRCTL_OK;
    const zemErrorCode* e = zem_newestError(&err);
    // The sentence is built from the newest error's kind and code together with the command,
    // source, type, node and time-out. With no entry the sentence is empty.
    return zrctl_reportFailure(
        ctx, &err, e ? GUI_DSCommandFailureText(e->kind, e->code, cmd, ds, type, node, timeoutSeconds) : "");
}

// A failed tool: its output on standard error and the exit code's text as the refusal.
int toolFailed(ZrContext& ctx, const dm_output* out) {
    // The tool's text goes to standard error only when it is non-empty. The refusal sentence comes
    // from the tool's exit status.
    if (out->text && out->text[0]) fprintf(ctx.err, "%s\n", out->text);
    return zrctl_reportRefusal(ctx, GUI_DSToolExitText(out->status));
}

int attachDetach(ZrContext& ctx, const std::vector<std::string>& a) {
    const bool attach = a[0] == "attach";
    // The type and time-out name what failed, when something does.
    dm_sourceID id{};
    setName(id.name, a[1]);
    dm_sourceDef* def = nullptr;
    zemError err;
    std::string type;
    int timeout = 0;
    // The lookup is best-effort: when it fails, type stays empty and timeout stays 0, and the
    // request is still sent. The time-out is read from index 2 when attaching and index 3 when
    // detaching.
    if (dm_GetDataSource(&id, &def, &err) == 0) {
        type = nameOf(def->volumeType.name, sizeof def->volumeType.name);
        timeout = def->values[attach ? 2 : 3];
        rc_free(def);
    }
    dm_output* out = nullptr;
    // A non-zero rc is the status already reported by issue.
    if (int rc = issue(ctx, attach ? GUI_DSCommand::Attach : GUI_DSCommand::Detach, a[1], type, a[2], timeout,
                       &out))
        return rc;
    ZrScopeFree f{out};
    // A null out is treated as success.
    if (out && out->status != 0) return toolFailed(ctx, out);
    char buf[256];
    snprintf(buf, sizeof buf,
             attach ? "Data Source \"%s\" is being attached on \"%s\"."
                    : "Data Source \"%s\" is being detached from \"%s\".",
             a[1].c_str(), a[2].c_str());
    return zrctl_printDone(ctx, buf);
}

// Get-information on a node: the one given, else the first valid node where the source is
// attached, else its first valid node.
int info(ZrContext& ctx, const std::vector<std::string>& a) {
    dm_sourceID id{};
    setName(id.name, a[1]);
    dm_sourceDef* def = nullptr;
    zemError err;
    if (dm_GetDataSource(&id, &def, &err) != 0) {
        const zemErrorCode* e = zem_newestError(&err);
        return zrctl_reportFailure(
            ctx, &err, e && e->code == 10045 ? "Data Source \"" + a[1] + "\" is not defined." : "");
    }
    ZrScopeFree f{def};
    const std::string type = nameOf(def->volumeType.name, sizeof def->volumeType.name);
    if (!GUI_DSCommandText(GUI_DSCommand::GetInfo, type.c_str()))
        return zrctl_reportRefusal(ctx, "Operation not available on the selected Data Source.");
    std::string node = a.size() > 2 ? a[2] : "";
    // The first node whose state has the attached bit is used. If none has it, the first valid
    // node is used, then the first node of the scope.
    for (uint32_t i = 0; node.empty() && def->nodes && i < def->nodeCount; i++)
        if (def->nodes[i].state & DM_STATE_ATTACHED)
            node = nameOf(def->nodes[i].node.name, sizeof def->nodes[i].node.name);
    if (node.empty() && def->nodes && def->nodeCount)
        node = nameOf(def->nodes[0].node.name, sizeof def->nodes[0].node.name);
    if (node.empty() && def->scope.nodes && def->scope.count)
        node = nameOf(def->scope.nodes[0].name, sizeof def->scope.nodes[0].name);
    // This refusal is reached only when no node was given and the source has no valid or scope
    // nodes.
    if (node.empty()) return zrctl_reportRefusal(ctx, "Node must be selected in Valid Nodes list.");
    // The field number picks text1 or text2 for the heading. Any other number leaves the value
    // empty.
    const int field = GUI_DSGetInfoField(type.c_str());
    const std::string value = field == 1   ? nameOf(def->text1, sizeof def->text1)
                              : field == 2 ? nameOf(def->text2, sizeof def->text2)
                                           : std::string();
    const std::string heading = GUI_DSGetInfoText(type.c_str(), value.c_str());
    dm_output* out = nullptr;
    // Get-information uses the time-out at index 3.
    if (int rc = issue(ctx, GUI_DSCommand::GetInfo, a[1], type, node, def->values[3], &out)) return rc;
    ZrScopeFree f2{out};
    if (out && out->status != 0) return toolFailed(ctx, out);
    const std::string text = out && out->text ? out->text : "";
    if (ctx.json) {
        ZrJson j;
        j.beginObject()
            .field("command", ctx.command)
            .field("ok", true)
            .field("name", a[1])
            .field("type", type);
        j.field("node", node).field("heading", heading).field("output", text).endObject();
        zrctl_emitJson(ctx, j);
        return ZRCTL_OK;
    }
    // A newline is added after the output only when it is non-empty and does not already end with
    // one.
    fprintf(ctx.out, "%s (node %s)\n%s%s", heading.c_str(), node.c_str(), text.c_str(),
            text.empty() || text.back() == '\n' ? "" : "\n");
    return ZRCTL_OK;
}

// Runs the shared disk tool on node; false after reporting what failed.
bool diskTool(ZrContext& ctx, const std::string& node, const char* command, const char* failure,
              std::vector<GUI_DiskEntry>* disks, int* status) {
    zemError err;
    int32_t exit = 0;
    std::string text;
    if (GUI_RunSharedDiskTool(node, command, &exit, &text, &err) != 0) {
        const zemErrorCode* e = zem_newestError(&err);
        std::string s =
            e ? GUI_DSCommandFailureText(e->kind, e->code, GUI_DSCommand::Query, "", "", node, 0) : "";
        *status = zrctl_reportFailure(ctx, &err, s.empty() ? failure : s);
        return false;
    }
    if (exit != 0 || !GUI_ParseDiskList(text.c_str(), disks)) {
        if (exit != 0 && !text.empty()) fprintf(ctx.err, "%s\n", text.c_str());
        *status = zrctl_reportRefusal(ctx, failure);
        return false;
    }
    return true;
}

} // namespace

std::string zrctl_checkDs(const std::vector<std::string>& a) {
    // info needs a name and takes an optional node. attach and detach need both a name and a node.
    if (a[0] == "info") {
        std::string r = checkName("data source", a[1]);
        return r.empty() && a.size() > 2 ? checkName("node", a[2]) : r;
    }
    if (a[0] != "attach" && a[0] != "detach") return "ds takes attach, detach or info";
    if (a.size() < 3) return "ds " + a[0] + " needs a NAME and a NODE";
    std::string r = checkName("data source", a[1]);
    return r.empty() ? checkName("node", a[2]) : r;
}

int zrctl_cmdDs(ZrContext& ctx, const std::vector<std::string>& a) {
    return a[0] == "info" ? info(ctx, a) : attachDetach(ctx, a);
}

std::string zrctl_checkDisks(const std::vector<std::string>& a) {
    return checkName("node", a[0]);
}

int zrctl_cmdDisks(ZrContext& ctx, const std::vector<std::string>& a) {
    std::vector<GUI_DiskEntry> all, shared;
    int status = ZRCTL_OK;
    // The shared list is requested only if the available list succeeded, because || stops at the
    // first false.
    if (!diskTool(ctx, a[0], GUI_SharedDiskListAvailable,
                  "Unable to get available disk information from node.", &all, &status) ||
        !diskTool(ctx, a[0], GUI_SharedDiskListShared, "Unable to get shared disk information from node.",
                  &shared, &status))
        return status;
    ZrTable t;
    t.columns = {{"disk", "DISK"}, {"shared", "SHARED"}, {"description", "DESCRIPTION"}};
    for (const GUI_DiskEntry& d : all) {
        // A disk counts as shared when any entry of the shared list has the same disk string.
        // Disks that appear only in the shared list are not shown.
        bool on = false;
        for (const GUI_DiskEntry& s : shared)
            on = on || s.disk == d.disk;
        t.add({zrText(d.disk), zrBool(on, on ? "yes" : "no"), zrText(d.description)});
    }
    return zrctl_printTable(ctx, "disks", t, "node", a[0]);
}
