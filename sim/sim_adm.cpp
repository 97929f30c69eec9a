// Administration (component 90): trace settings, dumps, agent shutdown, up-times, agent list.
#include <QDateTime>
#include <QHash>

#include <memory>
#include <utility>

#include "adm_records.h"
#include "sim_util.h"

namespace sim {

// Answers the administration requests against the shared model and the node agents. Most handlers
// read their fields, return when decoding failed or the client may not change anything, then
// require the named node to run an agent. Trace levels and trace info are stored on the node
// object and committed at once with changed(true). Dump, print and file requests only add a line
// to the simulator's trace ring. Shutdown is deferred through after(0), and the up-time statistics
// reuse one tally until the model's revision moves.
static const QString kNodes = QStringLiteral("nodes");

// The node must exist and run an agent; false after failing the request.
static bool agentRunning(Req& r, const QString& node) {
    const Obj* n = std::as_const(r.sim.model).find(kNodes, node);
    Agent* a = r.sim.agent(node);
    // A node with no "state" field counts as state 2. Both the model entry and a listening agent
    // are required, so a defined node whose agent was stopped still fails with 15001.
    if (n && n->i("state", 2) == 2 && a && a->listening()) return true;
    r.fail(15001, QStringLiteral("Node \"%1\" is not defined or is not currently running an Agent.").arg(node));
    return false;
}

static const QString kTrace = QStringLiteral("trace");

void registerAdmHandlers(Sim& s) {
    s.on(ADM_COMPONENT, ADM_REQ_SET_TRACE_COMPONENT, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        auto c = r.get<adm_componentDef>();
        // Both records are decoded before r.bad() is checked, so one check covers a short or
        // malformed body.
        if (r.bad() || !r.mayChange()) return;
        if (!agentRunning(r, nameOf(node))) return;
        QString comp = qs(c.name);
        if (comp.isEmpty()) return tableFail(r, ADM_message_table, ADM_ERR_INVALID_COMPONENT);
        // Only the second value is range-checked, from 0 to 10 inclusive. The first and third are
        // stored as given.
        if (c.value2 < 0 || c.value2 > 10) return tableFail(r, ADM_message_table, ADM_ERR_INVALID_LEVEL);
        Obj* n = r.sim.model.find(kNodes, nameOf(node));
        // n is not null here because agentRunning has just found the same node. The new triple
        // replaces any earlier entry for this component name in the node's "trace" object.
        QJsonObject t = n->f.value(kTrace).toObject();
        t.insert(comp, QJsonArray{c.value1, c.value2, c.value3});
        n->set("trace", t);
        r.sim.changed(true);
    });
    s.on(ADM_COMPONENT, ADM_REQ_GET_TRACE_INFO, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        if (!agentRunning(r, nameOf(node))) return;
        const Obj* n = r.sim.model.find(kNodes, nameOf(node));
        QJsonObject t = n->f.value(kTrace).toObject();
        // The reply always lists these twelve components in this order. A component whose level
        // was never set reports zeros, because missing array elements read as 0.
        static const char* comps[] = {"nm", "fdm", "cam", "apm", "rum", "sam", "atm", "ipm", "dm", "em", "adm", "sec"};
        r.putI32(int32_t(std::size(comps)));
        for (const char* c : comps) {
            adm_componentDef d{};
            QJsonArray v = t.value(QLatin1String(c)).toArray();
            d.value1 = v.at(0).toInt(0);
            setText(d.name, QLatin1String(c));
            d.value2 = v.at(1).toInt(0);
            d.value3 = v.at(2).toInt(0);
            r.put(d);
        }
        adm_traceInfoDef info{};
        // The record was stored by SET_TRACE_INFO as base64 of its wire form and is decoded back
        // into a zero-initialised record.
        fromWire(QByteArray::fromBase64(n->str("traceInfo").toLatin1()), info);
        r.put(info);
    });
    s.on(ADM_COMPONENT, ADM_REQ_SET_TRACE_INFO, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        auto info = r.get<adm_traceInfoDef>();
        if (r.bad() || !r.mayChange()) return;
        if (!agentRunning(r, nameOf(node))) return;
        r.sim.model.find(kNodes, nameOf(node))->set("traceInfo", QString::fromLatin1(wireOf(info).toBase64()));
        r.sim.changed(true);
    });
    // Dumps are written into the agent's trace ring (the simulator writes no files for a client).
    auto dump = [](const char* what) {
        // Each returned handler captures the text naming the dump. The integer field is read and
        // dropped, and the destination appears only in the trace line.
        return [what](Req& r) {
            auto node = r.get<rc_nodeID>();
            r.i32();
            QString dest = r.fixedText(256);
            if (r.bad() || !r.mayChange()) return;
            if (!agentRunning(r, nameOf(node))) return;
            r.sim.trace(QStringLiteral("%1 of %2 requested (destination \"%3\")").arg(QLatin1String(what), nameOf(node), dest));
        };
    };
    s.on(ADM_COMPONENT, ADM_REQ_DUMP_TRACE_BUFFER, dump("trace buffer dump"));
    s.on(ADM_COMPONENT, ADM_REQ_DUMP_CM_INFO, dump("cluster manager dump"));
    s.on(ADM_COMPONENT, ADM_REQ_DUMP_MEMORY, dump("memory dump"));
    s.on(ADM_COMPONENT, ADM_REQ_SHUTDOWN_NODE, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        int32_t mode = r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(node);
        if (!agentRunning(r, n)) return;
        // Answer first: the agent that shuts down may be the one this client talks to.
        Sim* sim = &r.sim;
        r.sim.after(0, [sim, n, mode] {
            // Only mode 2 stops the node's processes in state 3 before failing it. Any other mode
            // goes straight to failNode(n, 1).
            if (mode == 2)
                for (auto& [k, p] : sim->model.kind(QStringLiteral("procs")))
                    if (p.str("node") == n && p.i("state") == 3) sim->stopProc(k);
            sim->failNode(n, 1);
        });
    });
    s.on(ADM_COMPONENT, ADM_REQ_DISTRIBUTE_TEXT_FILE, [](Req& r) {
        QString name = r.fixedText(256);
        // The 20-byte field is consumed only to reach the text. Nothing is stored; the trace line
        // records the name and the UTF-8 size of the text.
        r.fixedText(20);
        QString text = qs(r.str());
        if (r.bad() || !r.mayChange()) return;
        r.sim.trace(QStringLiteral("text file \"%1\" (%2 bytes) distributed").arg(name).arg(text.toUtf8().size()));
    });
    // The agents' counters, tallied for every node in one pass over the processes and rules and
    // kept while the model stays as it was: a scrape asks every node in turn.
    struct UpTimeTally {
        uint64_t revision = 0;
        QHash<QString, int> runningProcs; // by node
        int activeRules = 0;
        int monitors = 0;
    };
    // The lambda captures a shared pointer to the tally, so every call of this handler sees and
    // updates the same counts.
    auto tally = std::make_shared<UpTimeTally>();
    s.on(ADM_COMPONENT, ADM_REQ_GET_NODE_UP_TIME_STATS, [tally](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        QString n = nameOf(node);
        if (!agentRunning(r, n)) return;
        // Read through the const model: a question changes nothing, so nothing goes to the journal.
        const Model& m = r.sim.model;
        // Revision 0 in the tally forces a rebuild, so the first request always counts, even at
        // model revision 0. For example, three nodes scraped in turn at one revision cause one
        // rebuild and two cached reads.
        if (tally->revision != m.revision() || tally->revision == 0) {
            *tally = UpTimeTally{};
            for (const auto& [k, p] : m.kind(QStringLiteral("procs")))
                if (p.i("state") == 3) tally->runningProcs[p.str("node")]++;
            // A rule counts as active when its flags share any bit with 13.
            for (const auto& [k, g] : m.kind(QStringLiteral("rules"))) tally->activeRules += (g.i("flags") & 13) ? 1 : 0;
            tally->monitors = int(m.kind(QStringLiteral("statemons")).size());
            tally->revision = m.revision();
        }
        adm_nodeUpTimeStats st{};
        int agents = 0;
        // Listening agents are counted on every request rather than taken from the tally.
        for (Agent* a : r.sim.agents()) agents += a->listening() ? 1 : 0;
        const int procs = tally->runningProcs.value(n), rules = tally->activeRules, monitors = tally->monitors;
        // Each count is clamped to 32767 so it fits the 16-bit fields. For example, 40000 running
        // processes report 32767.
        st.value1 = int16_t(std::min(agents, 32767));
        st.value2 = int16_t(std::min(procs, 32767));
        st.value3 = int16_t(std::min(rules, 32767));
        st.value4 = int16_t(std::min(monitors, 32767));
        // agent(n) is not null here because agentRunning succeeded for n. The start time is
        // narrowed to 32 bits.
        st.value5 = int32_t(r.sim.agent(n)->startedAt);
        r.put(st);
    });
    s.on(ADM_COMPONENT, ADM_REQ_GET_DOMAIN_UP_TIME, [](Req& r) { r.putI32(int32_t(r.sim.model.createdAt)); });
    s.on(ADM_COMPONENT, ADM_REQ_LIST_AGENTS, [](Req& r) {
        std::vector<Agent*> all = r.sim.agents();
        r.putI32(int32_t(all.size()));
        for (Agent* a : all) {
            adm_agentSummary as{};
            const Obj* n = r.sim.model.find(kNodes, a->node());
            setText(as.text1, a->node());
            setText(as.text2, a->address().toString());
            // A node missing from the model, or whose type is not 1, is reported as primary.
            setText(as.text3, n && n->i("type") == 1 ? QStringLiteral("secondary") : QStringLiteral("primary"));
            setText(as.text4, a->listening() ? QStringLiteral("running") : QStringLiteral("stopped"));
            // A stopped agent reports an empty start time.
            setText(as.text5, a->listening() ? QDateTime::fromSecsSinceEpoch(a->startedAt).toString(Qt::ISODate) : QString());
            r.put(as);
        }
    });
    auto traceOnly = [](const char* what) {
        return [what](Req& r) { r.sim.trace(QStringLiteral("%1 requested by %2").arg(QLatin1String(what), r.conn.user)); };
    };
    s.on(ADM_COMPONENT, ADM_REQ_PRINT_AGENT, traceOnly("agent print"));
    s.on(ADM_COMPONENT, ADM_REQ_PRINT_LOCAL_AGENT, traceOnly("local agent print"));
    s.on(ADM_COMPONENT, ADM_REQ_DUMP_ADDR, traceOnly("address dump"));
    s.on(ADM_COMPONENT, ADM_REQ_PRINT_CM_INFO, traceOnly("cluster manager print"));
    s.on(ADM_COMPONENT, ADM_REQ_WREAK_HAVOC, [](Req& r) {
        // The integer is consumed but not acted on. Only the refusal is traced.
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        r.sim.trace(QStringLiteral("fault injection through the administration request is refused; use zrsimd ctl"));
    });
    s.on(ADM_COMPONENT, ADM_REQ_DELETE_CM_PROC, [](Req& r) {
        auto p = r.get<rc_procID>();
        if (r.bad() || !r.mayChange()) return;
        if (!r.sim.model.has(QStringLiteral("procs"), Model::key2(nameOf(p.procClass), qs(p.procName)))) return dbFail(r, 10021);
    });
    s.on(ADM_COMPONENT, ADM_REQ_DUMP_STATE_MON_INFO, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        // This dump needs a running agent but not mayChange().
        if (!agentRunning(r, nameOf(node))) return;
        r.sim.trace(QStringLiteral("state monitor dump of %1").arg(nameOf(node)));
    });
}

} // namespace sim
