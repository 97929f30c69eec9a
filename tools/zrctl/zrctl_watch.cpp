// watch: prints every asynchronous message as one line (or one JSON object) while the pump keeps
// the connection alive, until interrupted.
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "apm.h"
#include "cam.h"
#include "dm.h"
#include "em.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "nm.h"
#include "rm.h"
#include "upm_transport.h"
#include "zrctl.h"

namespace {

// Set by zrctl_runWatch before any callback is registered; every callback reads it for the output
// mode and stream.
ZrContext* g_ctx = nullptr;

// One message: its kind and the object's name first, then key/value pairs. The table form shows
// the words; JSON carries every value under the same keys as the list commands.
struct Line {
    ZrJson j;
    std::string text;
    // The JSON object is opened here and closed only by emit, so each add or json call must come
    // before emit.
    Line(const char* kind, const std::string& shownName) {
        j.beginObject().field("kind", kind);
        text = std::string(kind) + " " + shownName;
    }
    // A value in both forms.
    Line& add(const char* k, const ZrCell& c) {
        j.key(k);
        zrJsonValue(j, c);
        const std::string& v = c.text;
        // A value with a space or no text at all is quoted: "Up" prints state=Up, "Not running"
        // prints state="Not running", and an empty value still shows as state="".
        text += std::string(" ") + k + "=" +
                (v.find(' ') != std::string::npos || v.empty() ? ZrJson::quote(v) : v);
        return *this;
    }
    // A value in JSON only.
    Line& json(const char* k, const ZrCell& c) {
        j.key(k);
        zrJsonValue(j, c);
        return *this;
    }
    void emit() {
        j.endObject();
        if (g_ctx->json)
            zrctl_emitJson(*g_ctx, j);
        else {
            fprintf(g_ctx->out, "%s\n", text.c_str());
            // Each line is flushed so a reader of a pipe sees messages as they arrive, not when
            // the buffer fills.
            fflush(g_ctx->out);
        }
    }
};

int onNode(nm_nodeSummary* s) {
    Line("node", s->node.name)
        .json("name", zrText(s->node.name))
        .add("state", zrText(GUI_MapNodeStateToDisplayString(s->state)))
        .add("type", zrText(GUI_MapNodeTypeToDisplayString(s->nodeType)))
        .json("stateCode", zrNum(s->state))
        .json("typeCode", zrNum(s->nodeType))
        .emit();
    return 0;
}

int onProc(apm_procSummary* s) {
    Line("proc", std::string(s->proc.procClass.name) + "/" + s->proc.procName)
        .json("class", zrText(s->proc.procClass.name))
        .json("name", zrText(s->proc.procName))
        .add("state", zrText(GUI_MapProcStateToDisplayString(s->state)))
        .add("node", zrRef(s->node.name))
        .add("type", zrText(GUI_MapProcTypeToDisplayString(s->procType)))
        .json("stateCode", zrNum(s->state))
        .json("typeCode", zrNum(s->procType))
        .emit();
    return 0;
}

int onRule(rum_ruleSummary* s) {
    // AVAIL and XRSERVICE rules are printed as groups with resource state, node, monitoring and
    // enabling; every other type prints as a rule with its enable state only.
    bool group = s->ruleType == RUM_RULE_AVAIL || s->ruleType == RUM_RULE_XRSERVICE;
    bool xr = s->ruleType == RUM_RULE_XRSERVICE;
    Line l(group ? "group" : "rule", s->rule.name);
    l.json("name", zrText(s->rule.name));
    if (group) {
        l.add("state", zrText(GUI_MapRGStateToDisplayString(s->resourceState)))
            .add("node", zrRef(s->node))
            .add("monitored", xr ? zrNull("XR+") : zrBool(s->flag == 1, s->flag == 1 ? "Y" : "N"))
            .add("enabled", zrBool(GUI_RuleStateIsEnabled(s->stateFlags),
                                   GUI_MapRuleStateToDisplayString(s->stateFlags)))
            .json("enableState", zrText(GUI_MapRuleStateToDisplayString(s->stateFlags)))
            .json("stateCode", zrNum(s->resourceState));
    } else {
        l.add("state", zrText(GUI_MapRuleStateToDisplayString(s->stateFlags)))
            .json("stateCode", zrNum(s->stateFlags))
            .json("enabled", zrBool(GUI_RuleStateIsEnabled(s->stateFlags), ""))
            .json("enableState", zrText(GUI_MapRuleStateToDisplayString(s->stateFlags)));
    }
    // Type word and code are added for both branches before the single emit.
    l.json("type", zrText(zrctl_ruleTypeWord(s->ruleType))).json("typeCode", zrNum(s->ruleType)).emit();
    return 0;
}

int onTrace(char* text) {
    std::string t = text ? text : "";
    // Trailing CR and LF are stripped so one message stays one line, e.g. "done\r\n" prints as
    // "trace done".
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    ZrJson j;
    j.beginObject().field("kind", "trace").field("text", t).endObject();
    if (g_ctx->json)
        zrctl_emitJson(*g_ctx, j);
    else {
        fprintf(g_ctx->out, "trace %s\n", t.c_str());
        fflush(g_ctx->out);
    }
    return 0;
}

int onDataSource(dm_sourceSummary* s, dm_nodeRT* rt) {
    Line("datasource", s->source.name)
        .json("name", zrText(s->source.name))
        .add("node", zrRef(rt->node.name))
        .add("state", zrText(GUI_MapDSNodeRTStateToDisplayString(rt->state)))
        .add("attached", zrNum(s->attached))
        .json("stateCode", zrNum(rt->state))
        .emit();
    return 0;
}

int onAlias(cam_aliasInfo* a) {
    Line("alias", a->alias.name)
        .json("name", zrText(a->alias.name))
        .add("state", zrText(GUI_MapAliasStateToDisplayString(a->stateFlags)))
        .add("node", zrRef((a->stateFlags & 4) ? "" : a->node.name))
        .json("stateCode", zrNum(a->stateFlags))
        .emit();
    return 0;
}

int onIp(ipm_ipSummary* s) {
    // State 4 blanks both node and interface in the output.
    bool unassigned = s->state == 4;
    Line("ip", s->ip.name)
        .json("name", zrText(s->ip.name))
        .add("state", zrText(GUI_MapIPAddrStateToDisplayString(s->state)))
        .add("node", zrRef(unassigned ? "" : s->node.name))
        .add("interface", zrRef(unassigned ? "" : s->interface.name))
        .json("stateCode", zrNum(s->state))
        .emit();
    return 0;
}

int onNic(ipm_nicDef* n) {
    // The shown name joins node and interface, while JSON keeps the interface as name and the node
    // under its own key.
    Line("nic", std::string(n->target.node.name) + "/" + n->target.interface.name)
        .json("name", zrText(n->target.interface.name))
        .json("node", zrRef(n->target.node.name))
        .add("state", zrText(GUI_MapNICStateToDisplayString(n->state)))
        .add("usage", zrText(GUI_MapNICUsageToDisplayString(n->usage)))
        .json("stateCode", zrNum(n->state))
        .json("usageCode", zrNum(n->usage))
        .emit();
    return 0;
}

int onEvent(em_event* e) {
    static const char* const sev[] = {"FATAL", "ERROR", "WARN", "Info", "TRACE"};
    // Severities outside 0..4 print as "Info"; severity 7 gives word "Info" while severityCode
    // still carries 7.
    const char* word = (e->severity >= 0 && e->severity <= 4) ? sev[e->severity] : "Info";
    std::string msg = e->message ? e->message : "";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r'))
        msg.pop_back();
    ZrJson j;
    j.beginObject().field("kind", "event").field("severity", word).field("severityCode", e->severity);
    j.field("time", int64_t(e->time)).field("source", e->text1).field("text", msg).endObject();
    if (g_ctx->json)
        zrctl_emitJson(*g_ctx, j);
    else {
        fprintf(g_ctx->out, "event %s %s\n", word, msg.c_str());
        fflush(g_ctx->out);
    }
    return 0;
}

// Registers the callbacks with every manager proxy; the managers' initialisation installs their
// dispatchers with the pump.
bool registerAll(zemError* err) {
    // Failures from these initialisations land in init and are discarded; only the callback
    // registrations below report into err.
    zemError init; // a second initialisation only reports that it was done already
    nm_GuiInit(&init);
    apm_GuiInit(&init);
    rum_GuiInit(&init);
    dm_GuiInit(&init);
    ipm_GuiInit(&init);
    cam_GuiInit(&init);
    rc_procID identity{};
    snprintf(identity.procClass.name, sizeof identity.procClass.name, "%s", "zrctl");
    snprintf(identity.procName, sizeof identity.procName, "%s", "watch");
    em_UPMGuiInit(&identity, onEvent);
    // && stops at the first failing registration, so later managers stay unregistered and err
    // holds that first failure.
    return nm_SetNodeStateCB(onNode, err) == 0 && apm_SetProcStateCB(onProc, err) == 0 &&
           rum_SetRuleStateCB(onRule, err) == 0 && rum_SetTraceMsgCB(onTrace, err) == 0 &&
           dm_SetNodeStateCB(onDataSource, err) == 0 && cam_SetNodeAliasStateCB(onAlias, err) == 0 &&
           ipm_SetAddrStateCB(onIp, err) == 0 && ipm_SetNicStateCB(onNic, err) == 0;
}

} // namespace

int zrctl_runWatch(ZrContext& ctx, const std::vector<std::string>&) {
    g_ctx = &ctx;
    zemError err;
    zem_clearError(&err);
    if (!registerAll(&err)) return zrctl_reportFailure(ctx, &err, "");
    // Messages that arrived with the connection's own replies are waiting in the queue already.
    // The loop ends when the connection does (SIGINT and SIGTERM end the program).
    for (;;) {
        zem_clearError(&err);
        // Runs whatever the pump has queued, which is where the callbacks above are invoked; a
        // failure ends the watch with its report.
        if (UPM_execute(&err) != 0) return zrctl_reportFailure(ctx, &err, "");
        // Readable input, or a one-second tick for the keep-alive.
        struct pollfd p {};
        p.fd = UPM_getProxySock();
        p.events = POLLIN;
        // A negative socket means no connection remains, so the loop ends and falls to the
        // lost-connection report.
        if (p.fd < 0) break;
        // The one-second timeout brings UPM_execute round at least once a second even without
        // input; a signal-interrupted poll (EINTR) simply loops again.
        int r = poll(&p, 1, 1000);
        if (r < 0 && errno != EINTR) break;
    }
    zem_clearError(&err);
    // Either way out of the loop, the socket is gone or poll failed, and both are reported as a
    // lost connection.
    zem_pushError(&err, 0, "There is no current connection between the user and a proxy.", 13025, "zrctl",
                  __LINE__);
    return zrctl_reportFailure(ctx, &err, "");
}
