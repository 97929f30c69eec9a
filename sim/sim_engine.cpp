// The live behaviour of the domain: groups going on-line and off-line through their sequences,
// relocation, node failure and failover, process start and stop, the state-change storm, and the
// downtime records that availability tracking reads.
#include <QDateTime>

#include <utility>

#include "sim.h"
#include "sim_ard.h"
#include "sim_util.h"

namespace sim {

// Model kinds the engine reads and changes; each object within a kind is found by its key.
static const QString kRules = QStringLiteral("rules");
static const QString kNodes = QStringLiteral("nodes");
static const QString kProcs = QStringLiteral("procs");
static const QString kIps = QStringLiteral("ips");
static const QString kAliases = QStringLiteral("aliases");
static const QString kDs = QStringLiteral("datasources");

// Rule manager texts the engine answers with.
static const char* rumText(int32_t code) {
    // Codes not listed give an empty text.
    switch (code) {
    case 6000: return "Rule is not running";
    case 6002: return "Unable to move rule";
    case 6014: return "Resource Group is already Online";
    case 6015: return "Resource Group is already Offline";
    default: return "";
    }
}

// Returns code unchanged so callers can return it directly; a non-empty own text overrides the
// standard one, and a null text pointer just skips setting it.
static int32_t failWith(int32_t code, QString* text, const QString& own = QString()) {
    if (text) *text = own.isEmpty() ? QString::fromLatin1(rumText(code)) : own;
    return code;
}

static bool nodeRunning(const Model& m, const QString& n) {
    const Obj* o = m.find(kNodes, n);
    // A node without a state field counts as running; an unknown node never does.
    return o && o->i("state", 2) == 2;
}

QStringList Sim::preferredNodes(const QString& group) {
    const Obj* g = model.find(kRules, group);
    if (!g) return {};
    GroupPlan plan;
    // A plan that fails to parse, or that allows all nodes, widens the choice to every node in the
    // model.
    if (!readPlan(g->str("text").toUtf8(), plan) || plan.allNodes) return model.nodeNames();
    return plan.validNodes;
}

QString Sim::chooseNode(const QString& group, const QString& exclude) {
    // Preference order decides: the first running node other than exclude wins, and an empty
    // result means none is available.
    for (const QString& n : preferredNodes(group))
        if (n != exclude && nodeRunning(model, n)) return n;
    return {};
}

// One object of a sequence, carried out on a node: a first state at once, a second one step later.
struct Engine {
    static void findIp(Sim& s, const QString& addrOrName, QString* key) {
        *key = ipKeyOf(s.model, addrOrName);
    }
    static QString ifaceFor(Sim& s, const Obj& ip, const QString& node) {
        // An explicit [node, interface] target on the IP wins; otherwise the first NIC found on
        // the node, and eth0 when the node has none.
        for (const QJsonValue& t : ip.f.value(QStringLiteral("targets")).toArray()) {
            QJsonArray p = t.toArray();
            if (p.size() == 2 && p[0].toString() == node) return p[1].toString();
        }
        for (const auto& [k, nic] : s.model.kind(QStringLiteral("nics")))
            if (nic.str("node") == node) return nic.str("iface");
        return QStringLiteral("eth0");
    }

    // Sets fields and announces the object once.
    static void set(Sim& s, const QString& kind, const QString& key, const char* field, const QJsonValue& v) {
        set(s, kind, key, {{field, v}});
    }
    static void set(Sim& s, const QString& kind, const QString& key,
                    std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
        // A missing object is ignored without a notification, so callers need not check that the
        // key still exists.
        Obj* o = s.model.find(kind, key);
        if (!o) return;
        for (const auto& [f, v] : fields) o->set(f, v);
        s.notify(kind, key);
    }
    // A process starting on a node: its new process id and start time come with the state.
    static void startingProc(Sim& s, const QString& key, const QString& node) {
        // The counter is shared by every Sim in the process; it rises by 7 and wraps to 4100 once
        // it reaches 32000, so the first pid handed out is 4107.
        static int nextPid = 4100;
        nextPid = nextPid >= 32000 ? 4100 : nextPid + 7;
        set(s, kProcs, key,
            {{"node", node}, {"state", 7}, {"pid", nextPid}, {"started", double(s.now())}});
    }
    static void setDs(Sim& s, const QString& key, const QString& node, int bits) {
        Obj* o = s.model.find(kDs, key);
        if (!o) return;
        // rt maps node name to state bits, and bits 0 removes the node; attached counts nodes
        // holding bit 4 or 8, so rt {a: 4, b: 1} gives 1. Bringing up sets 8 then 4, taking down 2
        // then 1.
        QJsonObject rt = o->f.value(QStringLiteral("rt")).toObject();
        if (bits == 0) rt.remove(node);
        else rt.insert(node, bits);
        o->set("rt", rt);
        int attached = 0;
        for (auto it = rt.begin(); it != rt.end(); ++it)
            if (it.value().toInt() & (4 | 8)) attached++;
        o->set("attached", attached);
        o->set("lastNode", node);
        s.notify(kDs, key);
    }

    // Runs step i of seq on node; calls done() after the last one. gen guards against a newer
    // transition of the same group.
    static void run(Sim& s, const QString& group, int gen, const std::vector<PlanStep>& seq, size_t i,
                    const QString& node, bool up, std::function<void()> done) {
        // alive holds only while the group's busy entry still carries this run's generation;
        // online, offline and failNode each store a newer one, which silences every pending
        // callback of the older run.
        auto alive = [&s, group, gen] {
            auto it = s.busyGroups_.find(group);
            return it != s.busyGroups_.end() && it->second == gen;
        };
        if (!alive()) return;
        // Past the last step the completion runs; it rechecks the generation itself.
        if (i >= seq.size()) {
            done();
            return;
        }
        const PlanStep& st = seq[i];
        int step = s.step();
        // next and later copy seq, so the sequence outlives the GroupPlan that online or offline
        // built locally and dropped on return.
        auto next = [&s, group, gen, seq, i, node, up, done, alive](int delay) {
            s.after(delay, [&s, group, gen, seq, i, node, up, done, alive] {
                if (alive()) run(s, group, gen, seq, i + 1, node, up, done);
            });
        };
        // later applies a step's second state one pace step after its first, again only while the
        // run is current.
        auto later = [&s, alive, step](std::function<void()> fn) {
            s.after(step, [alive, fn] {
                if (alive()) fn();
            });
        };
        switch (st.type) {
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE: {
            QString key = Model::key2(st.a, st.b);
            // An undefined object is reported at severity 2 and skipped at once instead of failing
            // the transition; a missing alias below is skipped silently.
            if (!s.model.has(kProcs, key)) {
                s.postEvent(2, QStringLiteral("Resource Group \"%1\": process \"%2\" is not defined.").arg(group, key));
                next(0);
                return;
            }
            // Up goes 7 with a fresh pid, then 3; down goes 5, then 2; the next object starts
            // after two steps, once the second state is set.
            if (up) {
                startingProc(s, key, node);
                later([&s, key] { set(s, kProcs, key, "state", 3); });
            } else {
                set(s, kProcs, key, "state", 5);
                later([&s, key] { set(s, kProcs, key, "state", 2); });
            }
            next(2 * step);
            return;
        }
        case ARD_OBJECT_IP: {
            QString key;
            findIp(s, st.a, &key);
            if (key.isEmpty()) {
                s.postEvent(2, QStringLiteral("Resource Group \"%1\": managed IP \"%2\" is not defined.").arg(group, st.a));
                next(0);
                return;
            }
            // Up moves the IP to the node's interface with state 1, then 2; down goes 3, then 4,
            // leaving node and interface as they were.
            if (up) {
                set(s, kIps, key, {{"iface", ifaceFor(s, *s.model.find(kIps, key), node)}, {"node", node}, {"state", 1}});
                later([&s, key] { set(s, kIps, key, "state", 2); });
            } else {
                set(s, kIps, key, "state", 3);
                later([&s, key] { set(s, kIps, key, "state", 4); });
            }
            next(2 * step);
            return;
        }
        case ARD_OBJECT_NODE_ALIAS: {
            QString key = st.a;
            if (!s.model.has(kAliases, key)) {
                next(0);
                return;
            }
            if (up) {
                set(s, kAliases, key, {{"node", node}, {"state", 1}});
                later([&s, key] { set(s, kAliases, key, "state", 2); });
            } else {
                set(s, kAliases, key, "state", 4);
            }
            // Taking an alias down is a single state, so the next object waits one step instead of
            // two.
            next(up ? 2 * step : step);
            return;
        }
        case ARD_OBJECT_DATA_SOURCE: {
            QString key = st.a;
            if (!s.model.has(kDs, key)) {
                s.postEvent(2, QStringLiteral("Resource Group \"%1\": data source \"%2\" is not defined.").arg(group, key));
                next(0);
                return;
            }
            setDs(s, key, node, up ? 8 : 2);
            later([&s, key, node, up] { setDs(s, key, node, up ? 4 : 1); });
            next(2 * step);
            return;
        }
        case ARD_OBJECT_DELAY: {
            // Delays keep their proportion to the pace: at the default pace they last their seconds.
            int64_t ms = int64_t(std::max(0, st.seconds)) * 1000 * step / 700;
            // With a pace step of 350 ms a 10-second delay waits 5000 ms; negative seconds wait 0,
            // and any delay is capped at 600000 ms.
            next(int(std::min<int64_t>(ms, 600000)));
            return;
        }
        case ARD_OBJECT_UTIL_PROC:
            s.postEvent(3, QStringLiteral("Utility process \"%1\" ran on node \"%2\" for Resource Group \"%3\".")
                               .arg(st.a, node, group));
            next(step);
            return;
        case ARD_OBJECT_POST:
            // The step's own text is posted, with the group as its source.
            s.postEvent(3, st.a, group);
            next(0);
            return;
        case ARD_OBJECT_SCRIPT:
        case ARD_OBJECT_TARGETED_SCRIPT:
            s.postEvent(3, QStringLiteral("Script \"%1\" of Resource Group \"%2\" ran on node \"%3\".").arg(st.a, group, node));
            next(step);
            return;
        // Other object types are passed over without delay.
        default: next(0); return;
        }
    }

    // A group without a shutdown sequence stops, releases and detaches what its startup brought
    // up, in reverse order; the startup's delays, utility processes, scripts and messages belong to
    // the startup alone.
    static GroupPlan plan(Sim& s, const QString& group) {
        GroupPlan p;
        const Obj* g = s.model.find(kRules, group);
        if (g) readPlan(g->str("text").toUtf8(), p);
        // A startup of [IP, delay, process] with no shutdown yields a shutdown of [process, IP].
        if (p.shutdown.empty())
            for (auto it = p.startup.rbegin(); it != p.startup.rend(); ++it)
                switch (it->type) {
                case ARD_OBJECT_PROCESS:
                case ARD_OBJECT_SERVICE:
                case ARD_OBJECT_IP:
                case ARD_OBJECT_NODE_ALIAS:
                case ARD_OBJECT_DATA_SOURCE:
                    p.shutdown.push_back(*it);
                    break;
                default:
                    break;
                }
        return p;
    }

    static void online(Sim& s, const QString& group, const QString& node, std::function<void()> done) {
        // A fresh generation cancels any transition of this group still in flight, whether on-line
        // or off-line.
        int gen = ++s.generation_;
        s.busyGroups_[group] = gen;
        set(s, kRules, group, {{"node", node}, {"state", 1}});
        s.ruleTrace(group, QStringLiteral("%1: bringing group on-line on %2").arg(group, node));
        GroupPlan p = plan(s, group);
        run(s, group, gen, p.startup, 0, node, true, [&s, group, node, gen, done] {
            // If a failure or newer transition arrived during the last step, this completion
            // leaves state, event and done untouched.
            if (s.busyGroups_[group] != gen) return;
            s.busyGroups_.erase(group);
            Obj* g = s.model.find(kRules, group);
            // If the group was deleted meanwhile, done is not called either.
            if (!g) return;
            set(s, kRules, group, {{"start", qint64(s.now())}, {"state", 2}});
            s.postEvent(3, QStringLiteral("Resource Group \"%1\" is on-line on node \"%2\".").arg(group, node), group);
            if (done) done();
        });
    }

    static void offline(Sim& s, const QString& group, std::function<void()> done) {
        int gen = ++s.generation_;
        s.busyGroups_[group] = gen;
        Obj* g = s.model.find(kRules, group);
        // The shutdown runs on the node the group is recorded on, which may be empty.
        QString node = g ? g->str("node") : QString();
        set(s, kRules, group, "state", 3);
        s.ruleTrace(group, QStringLiteral("%1: taking group off-line on %2").arg(group, node));
        GroupPlan p = plan(s, group);
        run(s, group, gen, p.shutdown, 0, node, false, [&s, group, node, gen, done] {
            if (s.busyGroups_[group] != gen) return;
            s.busyGroups_.erase(group);
            // It runs nowhere now.
            set(s, kRules, group, {{"state", 4}, {"node", QString()}, {"start", 0}});
            s.postEvent(3, QStringLiteral("Resource Group \"%1\" is off-line.").arg(group), group);
            if (done) done();
        });
    }
};

int32_t Sim::bringOnline(const QString& group, const QString& nodeIn, QString* text) {
    Obj* g = model.find(kRules, group);
    if (!g) return failWith(10023, text, QStringLiteral("Rule is not defined."));
    // Checks run in order: missing rule, type other than 2, none of flags 1, 4 and 8, then states
    // 1, 2 or 3 (a missing state counts as 4); a group in state 3 is reported as already on-line.
    if (g->i("type", 1) != 2) return failWith(6002, text);
    if (!(g->i("flags") & (1 | 4 | 8))) return failWith(6000, text);
    int st = g->i("state", 4);
    if (st == 1 || st == 2 || st == 3) return failWith(6014, text);
    QString node = nodeIn;
    // Without a node the first running preferred node is used; a named node must exist, be running
    // and be preferred.
    if (node.isEmpty()) {
        node = chooseNode(group, QString());
        if (node.isEmpty()) return failWith(6002, text, QStringLiteral("Unable to move rule: no preferred node is running."));
    } else {
        if (!model.has(kNodes, node)) return failWith(10014, text, QStringLiteral("Node is not defined."));
        if (!nodeRunning(model, node)) return failWith(1016, text, QStringLiteral("Target node is not currently running."));
        if (!preferredNodes(group).contains(node)) return failWith(6002, text);
    }
    // downSince is read before the transition, so the closed record dates from when the group went
    // down; 0 falls back to the completion time.
    int64_t down = g->f.value(QStringLiteral("downSince")).toInteger(0);
    Engine::online(*this, group, node, [this, group, node, down] {
        Obj* g2 = model.find(kRules, group);
        if (g2) g2->f.remove(QStringLiteral("downSince"));
        // An on-line record closes every open downtime of the group at now.
        addDowntime(group, 1, 0, down ? down : now(), now(), node);
    });
    // 0 means only that the transition started; its outcome arrives later through events and the
    // model.
    return 0;
}

int32_t Sim::takeOffline(const QString& group, QString* text, std::function<void()> then) {
    Obj* g = model.find(kRules, group);
    if (!g) return failWith(10023, text, QStringLiteral("Rule is not defined."));
    if (g->i("type", 1) != 2) return failWith(6002, text);
    if (!(g->i("flags") & (1 | 4 | 8))) return failWith(6000, text);
    int st = g->i("state", 4);
    // States 4, 0 and 3 all count as already off-line.
    if (st == 4 || st == 0 || st == 3) return failWith(6015, text);
    Engine::offline(*this, group, [this, group, then] {
        // downSince marks when the group stopped, so a later bringOnline can date the downtime.
        if (Obj* g2 = model.find(kRules, group)) g2->set("downSince", qint64(now()));
        // Without a continuation an open type 3 downtime is recorded; with one, the continuation
        // runs instead and records its own.
        if (!then) addDowntime(group, 3, 0, now(), 0, QString());
        else then();
    });
    return 0;
}

int32_t Sim::relocate(const QString& group, const QString& node, QString* text) {
    Obj* g = model.find(kRules, group);
    if (!g) return failWith(10023, text, QStringLiteral("Rule is not defined."));
    if (g->i("type", 1) != 2) return failWith(6002, text);
    if (!(g->i("flags") & (1 | 4 | 8))) return failWith(6000, text);
    // Only a fully on-line group (state 2) can move; any other state is refused as already
    // off-line.
    if (g->i("state", 4) != 2) return failWith(6015, text);
    // Without a named target the current node is excluded from the choice, and the checks below
    // apply to a chosen target as well.
    QString target = node.isEmpty() ? chooseNode(group, g->str("node")) : node;
    if (target.isEmpty()) return failWith(6002, text, QStringLiteral("Unable to move rule: no other preferred node is running."));
    if (!model.has(kNodes, target)) return failWith(10014, text, QStringLiteral("Node is not defined."));
    if (!nodeRunning(model, target)) return failWith(1016, text, QStringLiteral("Target node is not currently running."));
    if (target == g->str("node") || !preferredNodes(group).contains(target)) return failWith(6002, text);
    QString from = g->str("node");
    // t0 is the request time, so the relocation record spans both the off-line and the on-line
    // sequence.
    int64_t t0 = now();
    // The group goes off-line on its current node and only then on-line on target; the result is
    // takeOffline's, 0 once the checks above have passed.
    return takeOffline(group, text, [this, group, target, from, t0] {
        Engine::online(*this, group, target, [this, group, from, target, t0] {
            if (Obj* g2 = model.find(kRules, group)) g2->f.remove(QStringLiteral("downSince"));
            addDowntime(group, 4, 0, t0, now(), target);
            postEvent(3, QStringLiteral("Resource Group \"%1\" relocated from \"%2\" to \"%3\".").arg(group, from, target), group);
        });
    });
}

void Sim::failNode(const QString& node, int32_t newState) {
    Obj* n = model.find(kNodes, node);
    if (!n) return;
    stopAgent(node);
    // newState 3 is reported as a node failure and any other value as a stopped agent; the state
    // is stored as given.
    n->set("state", newState);
    notify(kNodes, node);
    postEvent(1, newState == 3 ? QStringLiteral("Node \"%1\" has failed.").arg(node)
                               : QStringLiteral("The agent on node \"%1\" has stopped.").arg(node),
              node);
    // What ran on the node is gone. Listed through the read-only model, so that only the objects
    // that change are noted for the journal.
    const Model& m = model;
    // each collects the matching keys first and changes them afterwards through the notifying
    // Engine::set.
    auto each = [&](const QString& kind, auto&& pred, auto&& change) {
        QStringList keys;
        for (const auto& [k, o] : m.kind(kind))
            if (pred(o)) keys << k;
        for (const QString& k : keys) change(k);
    };
    auto lost = [&](const QString& kind) {
        // IPs and aliases on the node become state 4 unless they already are.
        each(kind, [&](const Obj& o) { return o.str("node") == node && o.i("state") != 4; },
             [&](const QString& k) { Engine::set(*this, kind, k, "state", 4); });
    };
    // Processes running (3) or in state 5 and above, starting (7) included, become 4; other
    // processes on the node keep their state.
    each(kProcs, [&](const Obj& p) { return p.str("node") == node && (p.i("state") == 3 || p.i("state") >= 5); },
         [&](const QString& k) { Engine::set(*this, kProcs, k, "state", 4); });
    lost(kIps);
    lost(kAliases);
    // Data sources drop the node from their runtime map, which recounts attached.
    each(kDs, [&](const Obj& d) { return d.f.value(QStringLiteral("rt")).toObject().contains(node); },
         [&](const QString& k) { Engine::setDs(*this, k, node, 0); });
    // Its groups fail over to the first running node of their preferred list.
    QStringList groups;
    for (const auto& [k, g] : m.kind(kRules)) {
        int st = g.i("state", 4);
        // Only groups of type 2 on this node that are coming on-line, on-line or going off-line
        // (states 1, 2, 3) fail.
        if (g.i("type", 1) == 2 && g.str("node") == node && (st == 1 || st == 2 || st == 3)) groups << k;
    }
    int64_t t0 = now();
    // Downtime type 8 for a failed node, 5 for a stopped agent, both with cause 3.
    int eventType = newState == 3 ? 8 : 5;
    for (const QString& group : groups) {
        busyGroups_[group] = ++generation_; // cancels a transition in progress
        model.find(kRules, group)->set("downSince", qint64(t0));
        // State 5 marks a failed group; while its busy entry stays, the storm leaves it alone.
        Engine::set(*this, kRules, group, "state", 5);
        postEvent(1, QStringLiteral("Resource Group \"%1\" failed on node \"%2\".").arg(group, node), group);
        // The failover waits one pace step; if the group has left state 5 by then, nothing more
        // happens.
        after(step(), [this, group, node, t0, eventType] {
            Obj* g = model.find(kRules, group);
            if (!g || g->i("state") != 5) return;
            QString target = chooseNode(group, node);
            // With no running preferred node left, an open downtime is recorded and the group
            // stays in state 5, busy entry included, until a later online or offline replaces it.
            if (target.isEmpty()) {
                postEvent(1, QStringLiteral("Resource Group \"%1\": no preferred node is available.").arg(group), group);
                addDowntime(group, eventType, 3, t0, 0, node);
                return;
            }
            postEvent(2, QStringLiteral("Resource Group \"%1\" fails over from \"%2\" to \"%3\".").arg(group, node, target), group);
            Engine::online(*this, group, target, [this, group, target, t0, eventType] {
                if (Obj* g2 = model.find(kRules, group)) g2->f.remove(QStringLiteral("downSince"));
                // The closed record runs from the failure to the moment the group is on-line on
                // target.
                addDowntime(group, eventType, 3, t0, now(), target);
            });
        });
    }
    // One change notice covers the whole failure; the failover's downtime records raise their own
    // through addDowntime.
    changed(true);
}

void Sim::recoverNode(const QString& node) {
    Obj* n = model.find(kNodes, node);
    if (!n) return;
    QString why;
    // If the agent cannot restart, the node keeps its state and only an event reports why.
    if (!startAgent(node, &why)) {
        trace(why);
        postEvent(1, QStringLiteral("The agent on node \"%1\" could not restart: %2").arg(node, why), node);
        return;
    }
    // Groups that failed over stay where they are; recovery only marks the node running.
    n->set("state", 2);
    notify(kNodes, node);
    postEvent(3, QStringLiteral("Node \"%1\" is running.").arg(node), node);
    changed(true);
}

void Sim::addDowntime(const QString& group, int type, int cause, int64_t start, int64_t end, const QString& node) {
    // The record is created on first use, with the model's creation time as its start.
    Obj* d = model.find(QStringLiteral("downtime"), group);
    if (!d) {
        Obj o;
        o.set("group", group);
        o.set("start", qint64(model.createdAt));
        d = &model.put(QStringLiteral("downtime"), o);
    }
    QJsonArray evs = d->f.value(QStringLiteral("events")).toArray();
    if (type == 1) {
        // Coming on-line ends every downtime still open.
        for (int i = 0; i < evs.size(); i++) {
            QJsonArray e = evs[i].toArray();
            // Type 1 events are skipped, and an end of 0 marks an open event. Example: an open
            // type 3 event from 1000, closed at 1600, gets 0 unplanned and 600 planned seconds.
            if (e.at(0).toInt() != 1 && e.at(2).toInteger() == 0) {
                e[2] = qint64(end);
                int64_t len = end - e.at(1).toInteger();
                bool pl = e.at(0).toInt() == 3 || e.at(0).toInt() == 4;
                e[6] = qint64(pl ? 0 : len);
                e[7] = qint64(pl ? len : 0);
                evs[i] = e;
            }
        }
        // The on-line event itself is recorded with zero length at end.
        start = end;
    }
    // An open event (end 0) or a reversed span records no duration.
    int64_t dur = end > start ? end - start : 0;
    // type, time, end time, value, cause, value, unplanned seconds, planned seconds, node, group
    bool planned = type == 3 || type == 4;
    evs.append(QJsonArray{type, qint64(start), qint64(end), 0, cause, 0, qint64(planned ? 0 : dur),
                          qint64(planned ? dur : 0), node, group});
    while (evs.size() > 2000) evs.removeFirst();
    // The record holds at most 2000 events, the oldest dropped first.
    d->set("events", evs);
    changed(false);
}

void Sim::startProc(const QString& key, const QString& node, const QString& config) {
    Obj* p = model.find(kProcs, key);
    if (!p) return;
    // An empty config keeps the stored one.
    if (!config.isEmpty()) p->set("config", config);
    Engine::startingProc(*this, key, node);
    // Running (3) follows only if the process is still starting (7), so a stop or failure within
    // the step is not overwritten.
    after(step(), [this, key] {
        Obj* q = model.find(kProcs, key);
        if (q && q->i("state") == 7) Engine::set(*this, kProcs, key, "state", 3);
    });
}

void Sim::stopProc(const QString& key) {
    Engine::set(*this, kProcs, key, "state", 5);
    // Likewise 2 follows only if nothing moved the process out of 5 meanwhile; a missing key
    // changes nothing.
    after(step(), [this, key] {
        Obj* q = model.find(kProcs, key);
        if (q && q->i("state") == 5) Engine::set(*this, kProcs, key, "state", 2);
    });
}

// ---- the storm: rule state changes at a fixed rate, each pushed as a rule state message. Groups
// flip to their pending twin state and straight back (a group in a transition is left alone).

void Sim::startStorm(int perSecond, int seconds) {
    // perSecond changes per second for seconds seconds; the counters restart, so a new storm
    // replaces a running one.
    stormPerTick_ = perSecond;
    stormTicksLeft_ = seconds;
    stormSent_ = 0;
    stormCursor_ = 0;
    // Listed once: a tick touches only the groups it changes (a group deleted meanwhile is skipped).
    stormGroups_.clear();
    for (const auto& [k, g] : std::as_const(model).kind(kRules))
        if (g.i("type", 1) == 2) stormGroups_.push_back(k);
    // The start time rides on the timer so each tick derives its target from wall time, not tick
    // count; the 10 ms interval only sets how often it catches up.
    stormTimer_->setProperty("t0", QVariant::fromValue<qint64>(QDateTime::currentMSecsSinceEpoch()));
    stormTimer_->start(10);
}

void Sim::stormTick() {
    const std::vector<QString>& groups = stormGroups_;
    qint64 t0 = stormTimer_->property("t0").toLongLong();
    qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - t0;
    // At or past the end, elapsed is clamped so the final tick sends up to the exact total; 500
    // per second with 1230 ms elapsed gives a target of 615.
    bool last = elapsed >= qint64(stormTicksLeft_) * 1000;
    if (last) elapsed = qint64(stormTicksLeft_) * 1000;
    int64_t target = int64_t(stormPerTick_) * elapsed / 1000;
    // With no groups there is nothing to flip, and the timer stops without the done trace.
    if (groups.empty()) {
        stormTimer_->stop();
        return;
    }
    // 1 and 2 swap, as do 3 and 4; any other state maps to itself, so both messages repeat it.
    auto twin = [](int st) {
        switch (st) {
        case 2: return 1;
        case 1: return 2;
        case 4: return 3;
        case 3: return 4;
        default: return st;
        }
    };
    // Calls the rules notifier directly instead of notify, and the storm makes no changed() call.
    auto announce = [this](Obj* g) {
        auto it = notifiers_.find(kRules);
        if (it != notifiers_.end()) it->second(*g);
    };
    // Changes go in pairs on one group (to the twin state and back), so the domain ends as it began.
    size_t guard = 0;
    // guard counts groups skipped in a row, so a full lap of busy or deleted groups ends this tick
    // early; changes go in pairs, so the target can be overshot by one.
    while (stormSent_ < target && guard < groups.size()) {
        // stormCursor_ carries over between ticks, so changes rotate through the groups.
        const QString& key = groups[stormCursor_++ % groups.size()];
        Obj* g = busyGroups_.count(key) ? nullptr : model.find(kRules, key);
        if (!g) {
            guard++;
            continue;
        }
        guard = 0;
        int st = g->i("state", 4);
        g->set("state", twin(st));
        announce(g);
        // The state is restored at once, leaving the model as it was before the pair.
        g->set("state", st);
        announce(g);
        stormSent_ += 2;
    }
    if (last) {
        stormTimer_->stop();
        trace(QStringLiteral("storm done: %1 state changes").arg(stormSent_));
    }
}

} // namespace sim
