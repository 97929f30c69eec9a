// watch: prints every asynchronous message as one line (or one JSON object) while the pump keeps
// the connection alive, until interrupted.
#include <poll.h>

#include <cerrno>
#include <csignal>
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

ZrContext* g_ctx = nullptr;
volatile sig_atomic_t g_stop = 0;

// One message: the kind and name first, then key/value pairs.
struct Line {
    ZrJson j;
    std::string text;
    Line(const char* kind, const std::string& name) {
        j.beginObject().field("type", kind).field("name", name);
        text = std::string(kind) + " " + name;
    }
    Line& add(const char* k, const std::string& v) {
        j.field(k, v);
        text += std::string(" ") + k + "=" + (v.find(' ') != std::string::npos || v.empty() ? ZrJson::quote(v) : v);
        return *this;
    }
    Line& num(const char* k, int64_t v) {
        j.field(k, v);
        return *this;
    }
    void emit() {
        j.endObject();
        if (g_ctx->json) zrctl_emitJson(*g_ctx, j);
        else {
            fprintf(g_ctx->out, "%s\n", text.c_str());
            fflush(g_ctx->out);
        }
    }
};

int onNode(nm_nodeSummary* s) {
    Line("node", s->node.name)
        .add("state", GUI_MapNodeStateToDisplayString(s->state))
        .add("type", GUI_MapNodeTypeToDisplayString(s->nodeType))
        .num("stateCode", s->state)
        .emit();
    return 0;
}

int onProc(apm_procSummary* s) {
    Line("proc", std::string(s->proc.procClass.name) + "/" + s->proc.procName)
        .add("state", GUI_MapProcStateToDisplayString(s->state))
        .add("node", s->node.name)
        .add("kind", GUI_MapProcTypeToDisplayString(s->procType))
        .num("stateCode", s->state)
        .emit();
    return 0;
}

int onRule(rum_ruleSummary* s) {
    bool group = s->ruleType == RUM_RULE_AVAIL || s->ruleType == RUM_RULE_XRSERVICE;
    Line l(group ? "group" : "rule", s->rule.name);
    if (group) {
        l.add("state", GUI_MapRGStateToDisplayString(s->resourceState))
            .add("node", s->node)
            .add("monitored", s->ruleType == RUM_RULE_XRSERVICE ? "XR+" : (s->flag == 1 ? "Y" : "N"));
    }
    l.add("enabled", GUI_MapRuleStateToDisplayString(s->stateFlags))
        .num("resourceState", s->resourceState)
        .num("stateFlags", s->stateFlags)
        .emit();
    return 0;
}

int onTrace(char* text) {
    std::string t = text ? text : "";
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    ZrJson j;
    j.beginObject().field("type", "trace").field("text", t).endObject();
    if (g_ctx->json) zrctl_emitJson(*g_ctx, j);
    else {
        fprintf(g_ctx->out, "trace %s\n", t.c_str());
        fflush(g_ctx->out);
    }
    return 0;
}

int onDataSource(dm_sourceSummary* s, dm_nodeRT* rt) {
    Line("datasource", s->source.name)
        .add("node", rt->node.name)
        .add("state", GUI_MapDSNodeRTStateToDisplayString(rt->state))
        .add("attached", std::to_string(s->attached))
        .num("stateBits", rt->state)
        .emit();
    return 0;
}

int onAlias(cam_aliasInfo* a) {
    Line("alias", a->alias.name)
        .add("state", GUI_MapAliasStateToDisplayString(a->stateFlags))
        .add("node", (a->stateFlags & 4) ? "" : a->node.name)
        .num("stateFlags", a->stateFlags)
        .emit();
    return 0;
}

int onIp(ipm_ipSummary* s) {
    bool unassigned = s->state == 4;
    Line("ip", s->ip.name)
        .add("state", GUI_MapIPAddrStateToDisplayString(s->state))
        .add("node", unassigned ? "" : s->node.name)
        .add("interface", unassigned ? "" : s->interface.name)
        .num("stateCode", s->state)
        .emit();
    return 0;
}

int onNic(ipm_nicDef* n) {
    Line("nic", std::string(n->target.node.name) + "/" + n->target.interface.name)
        .add("state", GUI_MapNICStateToDisplayString(n->state))
        .add("usage", GUI_MapNICUsageToDisplayString(n->usage))
        .num("stateCode", n->state)
        .emit();
    return 0;
}

int onEvent(em_event* e) {
    static const char* const sev[] = {"FATAL", "ERROR", "WARN", "Info", "TRACE"};
    const char* word = (e->severity >= 0 && e->severity <= 4) ? sev[e->severity] : "Info";
    std::string msg = e->message ? e->message : "";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    ZrJson j;
    j.beginObject().field("type", "event").field("severity", word).field("time", int64_t(e->time));
    j.field("source", e->text1).field("text", msg).endObject();
    if (g_ctx->json) zrctl_emitJson(*g_ctx, j);
    else {
        fprintf(g_ctx->out, "event %s %s\n", word, msg.c_str());
        fflush(g_ctx->out);
    }
    return 0;
}

// Registers the callbacks with every manager proxy; the managers' initialisation installs their
// dispatchers with the pump.
bool registerAll(zemError* err) {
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
    return nm_SetNodeStateCB(onNode, err) == 0 && apm_SetProcStateCB(onProc, err) == 0 &&
           rum_SetRuleStateCB(onRule, err) == 0 && rum_SetTraceMsgCB(onTrace, err) == 0 &&
           dm_SetNodeStateCB(onDataSource, err) == 0 && cam_SetNodeAliasStateCB(onAlias, err) == 0 &&
           ipm_SetAddrStateCB(onIp, err) == 0 && ipm_SetNicStateCB(onNic, err) == 0;
}

} // namespace

void zrctl_stopWatch() { g_stop = 1; }

int zrctl_runWatch(ZrContext& ctx, const std::vector<std::string>&) {
    g_ctx = &ctx;
    zemError err;
    zem_clearError(&err);
    if (!registerAll(&err)) return zrctl_reportFailure(ctx, &err, "");
    // Messages that arrived with the connection's own replies are waiting in the queue already.
    while (!g_stop) {
        zem_clearError(&err);
        if (UPM_execute(&err) != 0) return zrctl_reportFailure(ctx, &err, "");
        // Readable input, or a one-second tick for the keep-alive.
        struct pollfd p {};
        p.fd = UPM_getProxySock();
        p.events = POLLIN;
        if (p.fd < 0) break;
        int r = poll(&p, 1, 1000);
        if (r < 0 && errno != EINTR) break;
    }
    if (!g_stop) {
        zem_clearError(&err);
        zem_pushError(&err, 0, "There is no current connection between the user and a proxy.", 13025, "zrctl", __LINE__);
        return zrctl_reportFailure(ctx, &err, "");
    }
    return ZRCTL_OK;
}
