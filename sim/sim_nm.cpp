// Node manager (component 30), failure detection manager (75) and node alias manager (83).
#include <QDateTime>
#include <QJsonArray>

#include <vector>

#include "cam_records.h"
#include "dm_records.h"
#include "fdm_records.h"
#include "nm_records.h"
#include "sim_ard.h"
#include "sim_util.h"

namespace sim {

// Kind names handed to Model::kind, find, put and erase; the notifiers registered below are keyed
// by the same two names, so a notify(kNodes, …) or notify(kAliases, …) reaches them.
static const QString kNodes = QStringLiteral("nodes");
static const QString kAliases = QStringLiteral("aliases");

// Builds the node summary from readable fields alone, for both the async push and the list reply,
// so the two always agree. A node without "state" reads as NM_NODE_RUNNING and one without "type"
// as NM_NODE_PRIMARY; value1 carries the model "index", not the position in the list.
static nm_nodeSummary summaryOf(const Obj& o) {
    nm_nodeSummary s{};
    setText(s.node.name, o.str("name"));
    setText(s.text64, o.str("desc"));
    s.state = o.i("state", NM_NODE_RUNNING);
    s.nodeType = o.i("type", NM_NODE_PRIMARY);
    setText(s.osName, o.str("os"));
    setText(s.osVersion, o.str("osVersion"));
    setText(s.architecture, o.str("arch"));
    s.value1 = o.i("index");
    s.value2 = 0;
    return s;
}

// A missing "state" reads as CAM_ALIAS_UNASSIGNED, and an alias never assigned has an empty node
// name.
static cam_aliasInfo aliasOf(const Obj& o) {
    cam_aliasInfo a{};
    setText(a.alias.name, o.str("name"));
    a.stateFlags = o.i("state", CAM_ALIAS_UNASSIGNED);
    setText(a.node.name, o.str("node"));
    return a;
}

// "Windows" may appear anywhere in any case, but "NT" must open the text in exactly that case. For
// example, "windows 2000" counts and "nt4" does not.
static bool isNT(const Obj& n) {
    QString os = n.str("os");
    return os.contains(QLatin1String("Windows"), Qt::CaseInsensitive) || os.startsWith(QLatin1String("NT"));
}

// The definition as stored, with what the simulator keeps of its own laid over it.
static nm_nodeDef defOf(const Model& m, const Obj& o, std::vector<rc_inetAddr>& addrs, std::vector<rc_attrEntry>& attrs) {
    // Starts from the zeroed record, lays the stored wire definition over it, then overwrites it
    // with the readable fields. A missing "mem" or "vmem" comes back as -1. The address and
    // attribute arrays point into the caller's vectors, so those vectors must outlive the returned
    // record.
    nm_nodeDef d{};
    fromWire(o.wire, d);
    setText(d.osName, o.str("os"));
    setText(d.osVersion, o.str("osVersion"));
    setText(d.architecture, o.str("arch"));
    d.memoryMB = o.i("mem", -1);
    d.virtualMB = o.i("vmem", -1);
    QStringList al = toStrings(o.f.value(QStringLiteral("addrs")));
    addrs.resize(size_t(al.size()));
    for (int i = 0; i < al.size(); i++) setText(addrs[size_t(i)].addr, al[i]);
    d.addrCount = uint32_t(addrs.size());
    d.addrs = addrs.empty() ? nullptr : addrs.data();
    // Attributes come from the store that takeDef writes through setObjAttrs with the same 0 and
    // the node name, so they are read back under the name and not from the wire.
    auto av = objAttrs(m, 0, o.str("name"));
    attrs.resize(size_t(av.size()));
    for (int i = 0; i < av.size(); i++) {
        setText(attrs[size_t(i)].name, av[i].first);
        setText(attrs[size_t(i)].value, av[i].second);
    }
    // The attribute count is narrowed to 16 bits to fit the record field.
    d.attrs.count = uint16_t(attrs.size());
    d.attrs.attrs = attrs.empty() ? nullptr : attrs.data();
    d.nodeType = o.i("type", NM_NODE_PRIMARY);
    d.value = o.i("value", 2);
    d.fdmType = o.i("fdmType", NM_FDM_ENHANCED);
    return d;
}

// Takes over what a definition from the console says.
static void takeDef(Model& m, Obj& o, const nm_nodeDef& d) {
    // The wire is kept verbatim so fields the simulator ignores go back unchanged. Text fields are
    // taken only when non-empty and memory sizes only when non-zero, so a blank leaves the earlier
    // value. Addresses, type, value and fdmType are always replaced.
    o.wire = wireOf(d);
    if (d.osName[0]) o.set("os", qs(d.osName));
    if (d.osVersion[0]) o.set("osVersion", qs(d.osVersion));
    if (d.architecture[0]) o.set("arch", qs(d.architecture));
    if (d.memoryMB) o.set("mem", d.memoryMB);
    if (d.virtualMB) o.set("vmem", d.virtualMB);
    QStringList addrs;
    for (uint32_t i = 0; i < d.addrCount; i++) addrs << qs(d.addrs[i].addr);
    o.set("addrs", strList(addrs));
    o.set("type", d.nodeType);
    o.set("value", d.value);
    o.set("fdmType", d.fdmType);
    QList<QPair<QString, QString>> attrs;
    for (uint16_t i = 0; i < d.attrs.count; i++) attrs.append({qs(d.attrs.attrs[i].name), qs(d.attrs.attrs[i].value)});
    // Attributes are replaced as a whole, under o's current "name", so the caller must set the
    // name before calling.
    setObjAttrs(m, 0, o.str("name"), attrs);
}

// A node's failure-detection paths: the definition the console last sent, else the scenario's
// readable "paths" ([[net type, source, destination], ...]; no destination: multicast).
static std::vector<fdm_addrInfo> nodePaths(const Obj* o) {
    // A null object gives no paths. A decodable wire wins outright. Otherwise each readable triple
    // is used: [1, "src"] gives netType 1, source "src" and destination FDM_ADDR_NOT_SET. A first
    // element that is not a number gives FDM_NET_DOMAIN.
    std::vector<fdm_addrInfo> out;
    if (!o) return out;
    fdm_defineNodeAddrsArgs args{};
    if (fromWire(o->wire, args)) {
        out.assign(args.addrs, args.addrs + args.addrCount);
        return out;
    }
    for (const QJsonValue& v : o->f.value(QStringLiteral("paths")).toArray()) {
        const QJsonArray p = v.toArray();
        fdm_addrInfo a{};
        a.netType = p.at(0).toInt(FDM_NET_DOMAIN);
        setText(a.addr.addr, p.at(1).toString());
        const QString dst = p.at(2).toString();
        setText(a.addr2.addr, dst.isEmpty() ? QString::fromLatin1(FDM_ADDR_NOT_SET) : dst);
        out.push_back(a);
    }
    return out;
}

// Failures are looked up in each component's own message table, so the same number can mean
// different things for NM and CAM.
static void nmFail(Req& r, int32_t code) { tableFail(r, NM_message_table, code); }
static void camFail(Req& r, int32_t code) { tableFail(r, CAM_message_table, code); }

// Counts primaries, either all of them or only those whose state is NM_NODE_RUNNING. A missing
// state reads as 2, as everywhere else in this file.
static int primaries(const Model& m, bool runningOnly) {
    int n = 0;
    for (const auto& [k, o] : m.kind(kNodes))
        if (o.i("type") == NM_NODE_PRIMARY && (!runningOnly || o.i("state", 2) == NM_NODE_RUNNING)) n++;
    return n;
}

// A running agent that must restart to take a change (a new role, new domain lines): it shuts down
// and is running again two steps later. Its listener stays up and what ran there is left alone.
static void restartAgent(Sim& sim, const QString& n) {
    // Only a running node restarts. It is marked shut down at once, so clients see the change and
    // an event is posted.
    Obj* o = sim.model.find(kNodes, n);
    if (!o || o->i("state", 2) != NM_NODE_RUNNING) return;
    o->set("state", NM_NODE_SHUT_DOWN);
    sim.notify(kNodes, n);
    sim.postEvent(3, QStringLiteral("Agent on node \"%1\" is restarting.").arg(n), n);
    Sim* s = &sim;
    sim.after(2 * sim.step(), [s, n] {
        Obj* node = s->model.find(kNodes, n);
        // If anything else moved the node out of shut-down during the two steps, or removed it,
        // the restart is dropped rather than overriding that change.
        if (!node || node->i("state", 2) != NM_NODE_SHUT_DOWN) return;
        node->set("state", NM_NODE_RUNNING);
        // The agent's start time is reset so its uptime counts from the restart.
        if (Agent* a = s->agent(n)) a->startedAt = s->now();
        s->notify(kNodes, n);
        s->changed(true);
    });
}

QString sitesFileText(const Model& m, const QString& prefix, int port) {
    // The header number is zero-padded to eight digits, giving "00000001". Nodes are numbered by
    // their position in nodeNames, starting at 1. With prefix "p" and nodes a and b, the first
    // line is "+ 1:<type>,0,0 a p1", because %3 is filled twice with 0. The agent port line comes
    // last.
    QString t = QStringLiteral("KORVEL_SITES_TID %1\n").arg(1, 8, 10, QLatin1Char('0'));
    int i = 0;
    for (const QString& n : m.nodeNames()) {
        const Obj* o = m.find(kNodes, n);
        i++;
        QString addr = prefix + QString::number(i);
        t += QStringLiteral("+ %1:%2,%3,%3 %4 %5\n").arg(i).arg(o->i("type")).arg(0).arg(n, addr);
    }
    t += QStringLiteral("#ZR_Agent_Port=%1\n").arg(port);
    return t;
}

void registerNmHandlers(Sim& s) {
    // Each notify(kind, key) ends here and pushes the object's current summary as an async record
    // to clients.
    s.setNotifier(kNodes, [&s](const Obj& o) {
        s.push(ASYNC_NODES, ZR_COMP_NM, NM_MSG_NODE_STATE, Sim::encode(summaryOf(o)));
    });
    s.setNotifier(kAliases, [&s](const Obj& o) {
        s.push(ASYNC_NODES, ZR_COMP_CAM, 10, Sim::encode(aliasOf(o)));
    });

    // ---- node manager
    s.on(NM_COMPONENT, NM_REQ_CREATE_NODE, [](Req& r) {
        // Both records are read before r.bad() is checked, so a short request fails as a whole.
        // Changes go ahead only when mayChange() allows them.
        auto id = r.get<rc_nodeID>();
        auto def = r.get<nm_nodeDef>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        if (name.isEmpty()) return dbFail(r, 10014);
        if (r.sim.model.has(kNodes, name)) return dbFail(r, 10000);
        if (r.sim.model.kind(kNodes).size() >= 254)
            return r.fail(10000, QStringLiteral("The domain cannot hold more than 254 nodes."));
        // The new index is one more than the highest in use, so gaps are never reused: indexes 1,
        // 2 and 5 give 6.
        int index = 0;
        for (const auto& [k, o] : r.sim.model.kind(kNodes)) index = std::max(index, o.i("index"));
        Obj o;
        o.set("name", name);
        o.set("index", index + 1);
        o.set("state", NM_NODE_NO_AGENT); // no agent has run on a new node yet
        // This runs after "name" is set, because takeDef stores the attributes under the name.
        takeDef(r.sim.model, o, def);
        r.sim.model.put(kNodes, o);
        r.sim.notify(kNodes, name);
        r.sim.changed(true);
    });
    // Deletion is refused while the node runs, and then while any other kind still refers to it.
    // The checks run in the order shown, and the first reference found decides the code.
    s.on(NM_COMPONENT, NM_REQ_DELETE_NODE, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        Obj* o = r.sim.model.find(kNodes, name);
        if (!o) return dbFail(r, 10014);
        if (o->i("state", 2) == NM_NODE_RUNNING) return nmFail(r, 1002);
        // A type-2 rule that prefers this node blocks deletion only when the domain has more than
        // one node and the rule's plan parses without allNodes.
        for (const auto& [k, g] : r.sim.model.kind(QStringLiteral("rules")))
            if (g.i("type") == 2 && r.sim.preferredNodes(k).contains(name) && r.sim.model.nodeNames().size() > 1) {
                GroupPlan p;
                if (readPlan(g.str("text").toUtf8(), p) && !p.allNodes) return dbFail(r, 10040);
            }
        // Within the IP loop, only an IP on this node whose state is 2 blocks deletion.
        for (const auto& [k, ip] : r.sim.model.kind(QStringLiteral("ips")))
            if (ip.str("node") == name && ip.i("state") == 2) return dbFail(r, 10058);
        for (const auto& [k, c] : r.sim.model.kind(QStringLiteral("configs")))
            if (!c.f.value(QStringLiteral("anyNode")).toBool() &&
                toStrings(c.f.value(QStringLiteral("nodes"))).contains(name))
                return dbFail(r, 10017);
        for (const auto& [k, m] : r.sim.model.kind(QStringLiteral("monitors")))
            if (toStrings(m.f.value(QStringLiteral("scopeNodes"))).contains(name)) return dbFail(r, 10039);
        // A data source blocks deletion if it lists the node, or if its per-node runtime state
        // under "rt" is anything but detached.
        for (const auto& [k, d] : r.sim.model.kind(QStringLiteral("datasources"))) {
            if (toStrings(d.f.value(QStringLiteral("nodes"))).contains(name)) return dbFail(r, 10049);
            // A source valid anywhere that is attached (or on its way) there.
            const int st = d.f.value(QStringLiteral("rt")).toObject().value(name).toInt(DM_STATE_DETACHED);
            if (st != DM_STATE_DETACHED) return dbFail(r, 10050);
        }
        // The agent is stopped before the object goes. The attributes are then cleared, so a later
        // node with the same name starts without them.
        r.sim.stopAgent(name);
        r.sim.model.erase(kNodes, name);
        setObjAttrs(r.sim.model, 0, name, {});
        r.sim.changed(true);
    });
    s.on(NM_COMPONENT, NM_REQ_GET_NODE_DEF, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kNodes, nameOf(id));
        if (!o) return dbFail(r, 10014);
        // These vectors back the pointers inside the record and live in this scope, through the
        // put that reads them.
        std::vector<rc_inetAddr> addrs;
        std::vector<rc_attrEntry> attrs;
        r.put(defOf(r.sim.model, *o, addrs, attrs));
    });
    s.on(NM_COMPONENT, NM_REQ_GET_NODE_RT, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kNodes, nameOf(id));
        if (!o) return dbFail(r, 10014);
        nm_nodeRT rt{};
        // value1 is the node state, while value2 is the value stored by the runtime-modify
        // request.
        rt.value1 = o->i("state", 2);
        rt.value2 = o->i("rtValue");
        r.put(rt);
    });
    s.on(NM_COMPONENT, NM_REQ_LIST_NODES, [](Req& r) {
        QStringList names = r.sim.model.nodeNames();
        // emptyList decides the reply when there are no nodes, and the count is written only after
        // it.
        if (emptyList(r, size_t(names.size()), 10014)) return;
        r.putI32(int32_t(names.size()));
        for (const QString& n : names) r.put(summaryOf(*r.sim.model.find(kNodes, n)));
    });
    s.on(NM_COMPONENT, NM_REQ_LIST_NODE_RTS, [](Req& r) {
        QStringList names = r.sim.model.nodeNames();
        if (emptyList(r, size_t(names.size()), 10014)) return;
        r.putI32(int32_t(names.size()));
        // IDs and runtime records are written in two passes over the same name list, so the i-th
        // record belongs to the i-th ID.
        for (const QString& n : names) {
            rc_nodeID id{};
            setText(id.name, n);
            r.put(id);
        }
        for (const QString& n : names) {
            const Obj* o = r.sim.model.find(kNodes, n);
            nm_nodeRT rt{};
            rt.value1 = o->i("state", 2);
            rt.value2 = o->i("rtValue");
            r.put(rt);
        }
    });
    s.on(NM_COMPONENT, NM_REQ_NODE_EXISTS, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        if (r.bad()) return;
        // A missing node answers 0 and is not a failure.
        r.putI32(r.sim.model.has(kNodes, nameOf(id)) ? 1 : 0);
    });
    s.on(NM_COMPONENT, NM_REQ_MODIFY_NODE_RT, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        auto rt = r.get<nm_nodeRT>();
        if (r.bad() || !r.mayChange()) return;
        Obj* o = r.sim.model.find(kNodes, nameOf(id));
        if (!o) return dbFail(r, 10014);
        // Only value2 can be set here; the state comes from report-state requests. No notify is
        // sent, because summaries do not carry rtValue.
        o->set("rtValue", rt.value2);
        r.sim.changed(true);
    });
    s.on(NM_COMPONENT, NM_REQ_REPORT_NODE_STATE, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        int32_t st = r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        Obj* o = r.sim.model.find(kNodes, n);
        if (!o) return dbFail(r, 10014);
        // Only states 0 through 4 are accepted, and reporting the current state changes nothing.
        if (st < 0 || st > 4) return nmFail(r, 1003);
        if (st == o->i("state", 2)) return;
        // Answered first: the node may be the one this client talks to.
        Sim* sim = &r.sim;
        // n and st are captured by value, since the request is gone when this runs. A report of
        // running recovers the node, and any other state fails it with that state.
        r.sim.after(0, [sim, n, st] {
            if (st == NM_NODE_RUNNING) sim->recoverNode(n);
            else sim->failNode(n, st);
        });
    });
    s.on(NM_COMPONENT, NM_REQ_MODIFY_NODE, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        auto def = r.get<nm_nodeDef>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        Obj* o = r.sim.model.find(kNodes, n);
        if (!o) return dbFail(r, 10014);
        // Switching a node to enhanced failure detection needs at least one path for it, either
        // from a console definition or from readable scenario paths.
        if (def.fdmType == NM_FDM_ENHANCED && o->i("fdmType", NM_FDM_ENHANCED) != NM_FDM_ENHANCED) {
            if (nodePaths(r.sim.model.find(QStringLiteral("fdmaddrs"), n)).empty()) return nmFail(r, 1015);
        }
        if (def.nodeType != o->i("type")) return nmFail(r, 1003); // roles change through promote/demote
        takeDef(r.sim.model, *o, def);
        r.sim.notify(kNodes, n);
        r.sim.changed(true);
    });
    // Builds the promote or demote handler. Both share the checks, differing only in the target
    // type and the event text.
    auto role = [](bool promote) {
        return [promote](Req& r) {
            auto id = r.get<rc_nodeID>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kNodes, n);
            if (!o) return dbFail(r, 10014);
            if (promote && o->i("type") == NM_NODE_PRIMARY) return nmFail(r, 1007);
            if (!promote && o->i("type") == NM_NODE_SECONDARY) return nmFail(r, NMERR_ALREADY_SECONDARY);
            // Every primary must be running; a demotion may also take the one primary that is not.
            const int notRunning = primaries(r.sim.model, false) - primaries(r.sim.model, true);
            const bool thisNotRunning = o->i("state", 2) != NM_NODE_RUNNING;
            if (notRunning > 1 || (notRunning == 1 && (promote || !thisNotRunning)))
                return nmFail(r, NMERR_PRIMARIES_NOT_RUNNING);
            // A demotion must leave at least one primary behind.
            if (!promote && primaries(r.sim.model, false) <= 1) return nmFail(r, NMERR_NEED_ONE_PRIMARY);
            o->set("type", promote ? NM_NODE_PRIMARY : NM_NODE_SECONDARY);
            r.sim.notify(kNodes, n);
            r.sim.postEvent(3, QStringLiteral("Node \"%1\" is now a %2 agent node.").arg(n, promote ? QStringLiteral("primary") : QStringLiteral("secondary")), n);
            r.sim.changed(true);
            // A running agent takes its new role by restarting (after the reply).
            Sim* sim = &r.sim;
            // The restart starts one step after the reply and takes two more steps, so a running
            // agent is up again three steps later. A node that is not running keeps its state.
            r.sim.after(r.sim.step(), [sim, n] { restartAgent(*sim, n); });
        };
    };
    s.on(NM_COMPONENT, NM_REQ_PROMOTE_NODE, role(true));
    s.on(NM_COMPONENT, NM_REQ_DEMOTE_NODE, role(false));
    s.on(NM_COMPONENT, NM_REQ_GET_DOMAIN_INFO, [](Req& r) {
        nm_domainInfo d{};
        // value1 counts all nodes, whatever their state. The platform mask gathers NT and UNIX
        // bits over every node, and the creation time is cut to 32 bits.
        d.value1 = int32_t(r.sim.model.kind(kNodes).size());
        setText(d.text1, r.sim.model.domain);
        for (const auto& [k, o] : r.sim.model.kind(kNodes)) d.platformMask |= isNT(o) ? NM_DOMAIN_HAS_NT : NM_DOMAIN_HAS_UNIX;
        d.value2 = int32_t(r.sim.model.createdAt);
        r.put(d);
    });
    // Stores the two integers as a [a, b] pair under the given field. No notify is sent, since
    // summaries do not include them.
    auto nodeValues = [](const char* field) {
        return [field](Req& r) {
            auto id = r.get<rc_nodeID>();
            int32_t a = r.i32(), b = r.i32();
            if (r.bad() || !r.mayChange()) return;
            Obj* o = r.sim.model.find(kNodes, nameOf(id));
            if (!o) return dbFail(r, 10014);
            o->set(field, QJsonArray{a, b});
            r.sim.changed(true);
        };
    };
    s.on(NM_COMPONENT, NM_REQ_SET_NODE_STATE, nodeValues("stateValues"));
    s.on(NM_COMPONENT, NM_REQ_SET_NODE_STATE_FLAGS, nodeValues("stateFlags"));

    // Registry values exist on Windows NT nodes only.
    auto registry = [](bool set, bool dword) {
        return [set, dword](Req& r) {
            auto id = r.get<rc_nodeID>();
            // The key joins the two strings with a backslash: "A" and "B" give A\B. Every argument
            // is read before r.bad() is checked, and only setting needs mayChange().
            QString key = qs(r.str()) + QLatin1Char('\\') + qs(r.str());
            QJsonValue value;
            if (set) value = dword ? QJsonValue(r.i32()) : QJsonValue(qs(r.str()));
            if (r.bad()) return;
            if (set && !r.mayChange()) return;
            Obj* o = r.sim.model.find(kNodes, nameOf(id));
            if (!o) return dbFail(r, 10014);
            if (!isNT(*o)) return nmFail(r, 1017);
            // toObject hands out a copy, so a set must write the whole object back under
            // "registry".
            QJsonObject reg = o->f.value(QStringLiteral("registry")).toObject();
            if (set) {
                reg.insert(key, value);
                o->set("registry", reg);
                r.sim.changed(true);
                return;
            }
            if (!reg.contains(key)) return nmFail(r, 1018);
            // A query reads the value as the asked type, so a DWORD query on a value stored as
            // text returns 0 rather than failing.
            if (dword) r.putI32(reg.value(key).toInt());
            else r.putStr(reg.value(key).toString().toUtf8());
        };
    };
    s.on(NM_COMPONENT, NM_REQ_QUERY_REGISTRY_DWORD, registry(false, true));
    s.on(NM_COMPONENT, NM_REQ_QUERY_REGISTRY_STRING, registry(false, false));
    s.on(NM_COMPONENT, NM_REQ_SET_REGISTRY_DWORD, registry(true, true));
    s.on(NM_COMPONENT, NM_REQ_SET_REGISTRY_STRING, registry(true, false));
    // The file uses the configured address prefix and the port the simulator listens on now.
    s.on(NM_COMPONENT, NM_REQ_GET_SITES_FILE, [](Req& r) { r.putStr(sitesFileText(r.sim.model, r.sim.opt.addrPrefix, r.sim.port()).toUtf8()); });

    // ---- failure detection manager
    s.on(FDM_COMPONENT, FDM_REQ_DEFINE_NODE_ADDRS, [](Req& r) {
        auto args = r.get<fdm_defineNodeAddrsArgs>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(args.node);
        const Obj* node = r.sim.model.find(kNodes, n);
        if (!node) return dbFail(r, 10014);
        // A failed node is refused. A node in any other state without a running agent stores the
        // paths without checks.
        if (node->i("state", 2) == NM_NODE_FAILED) return nmFail(r, NMERR_TARGET_NOT_RUNNING);
        // A running agent checks that every source address is one of its node's; a node without a
        // running agent takes the paths unchecked.
        const bool running = node->i("state", 2) == NM_NODE_RUNNING;
        if (running) {
            QStringList own = toStrings(node->f.value(QStringLiteral("addrs")));
            // Besides its defined addresses, a node owns the generated address made of the prefix
            // and its "index".
            own << r.sim.opt.addrPrefix + QString::number(node->i("index"));
            for (uint32_t i = 0; i < args.addrCount; i++) {
                    const QString src = qs(args.addrs[i].addr.addr);
                    // Sources left as FDM_ADDR_NOT_SET are skipped. The first foreign source fails
                    // the request, with that address as the text.
                    if (src != QLatin1String(FDM_ADDR_NOT_SET) && !own.contains(src)) return r.fail(11004, src);
                }
        }
        // A fresh object replaces any earlier record, and the wire is kept so that nodePaths
        // prefers it over readable scenario paths.
        Obj o;
        o.set("node", n);
        o.set("flag", args.flag);
        o.wire = wireOf(args);
        r.sim.model.put(QStringLiteral("fdmaddrs"), o);
        r.sim.changed(true);
        // A running agent takes the new paths by restarting a step after the reply.
        if (running) {
            Sim* sim = &r.sim;
            r.sim.after(r.sim.step(), [sim, n] { restartAgent(*sim, n); });
        }
    });
    s.on(FDM_COMPONENT, FDM_REQ_LIST_NODE_ADDRS, [](Req& r) {
        auto id = r.get<rc_nodeID>();
        if (r.bad()) return;
        QString n = nameOf(id);
        if (!r.sim.model.has(kNodes, n)) return dbFail(r, 10014);
        // A node with no paths answers a count of 0, not a failure.
        const std::vector<fdm_addrInfo> paths = nodePaths(r.sim.model.find(QStringLiteral("fdmaddrs"), n));
        r.putI32(int32_t(paths.size()));
        for (const fdm_addrInfo& p : paths) r.put(p);
    });
    s.on(FDM_COMPONENT, FDM_REQ_GET_FD_DOMAIN_INFO, [](Req& r) {
        fdm_domainInfo d{};
        const Obj* o = r.sim.model.find(QStringLiteral("settings"), QStringLiteral("fdmDomain"));
        // Without a console definition, a decodable wire, defaults are used. The record restarts
        // from zero, so nothing a failed decode wrote is kept.
        if (!o || !fromWire(o->wire, d)) {
            d = fdm_domainInfo{};
            d.timePair[0] = 5000; // minimum detection time and heartbeat interval, milliseconds
            d.timePair[1] = 1000;
            // Every isolation slot starts unset. Slots from the scenario then overwrite only their
            // source address.
            for (auto& a : d.isolation) {
                a.netType = FDM_NET_ISOLATION;
                setText(a.addr.addr, QString::fromLatin1(FDM_ADDR_NOT_SET));
                setText(a.addr2.addr, QString::fromLatin1(FDM_ADDR_NOT_SET));
            }
            setText(d.addr.addr, QString::fromLatin1(FDM_ADDR_NOT_SET));
            d.script.value = 1;
            d.script.text = scopeText(QString());
            // A scenario's readable settings until the console sets them: the isolation addresses
            // and script.
            if (o) {
                const QStringList isolation = toStrings(o->f.value(QStringLiteral("isolation")));
                for (const QString& a : isolation) {
                    // Isolation addresses beyond FDM_MAX_ISOLATION_ADDRS are dropped.
                    if (d.isolationCount >= FDM_MAX_ISOLATION_ADDRS) break;
                    setText(d.isolation[d.isolationCount++].addr.addr, a);
                }
                d.script.text = scopeText(o->str("script"));
            }
        }
        r.put(d);
    });
    s.on(FDM_COMPONENT, FDM_REQ_SET_FD_DOMAIN_INFO, [](Req& r) {
        auto d = r.get<fdm_domainInfo>();
        if (r.bad() || !r.mayChange()) return;
        // The new object has only its name and the wire. The scenario's readable isolation and
        // script are gone, and later reads use the wire.
        Obj o;
        o.set("name", QStringLiteral("fdmDomain"));
        o.wire = wireOf(d);
        r.sim.model.put(QStringLiteral("settings"), o);
        r.sim.changed(true);
    });

    // ---- node alias manager
    s.on(CAM_COMPONENT, 1, [](Req& r) { // add
        auto id = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        // An alias name must be non-empty and free of spaces. A new alias starts unassigned, with
        // no node.
        if (n.isEmpty() || n.contains(QLatin1Char(' '))) return camFail(r, 17014);
        if (r.sim.model.has(kAliases, n)) return camFail(r, 17005);
        Obj o;
        o.set("name", n);
        o.set("state", CAM_ALIAS_UNASSIGNED);
        r.sim.model.put(kAliases, o);
        r.sim.notify(kAliases, n);
        r.sim.changed(true);
    });
    s.on(CAM_COMPONENT, 2, [](Req& r) { // delete
        auto id = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        Obj* o = r.sim.model.find(kAliases, n);
        if (!o) return camFail(r, 17010);
        // Only an unassigned alias can be deleted.
        if (cam_aliasState(o->i("state")) != CAM_ALIAS_UNASSIGNED) return camFail(r, 17007);
        r.sim.model.erase(kAliases, n);
        r.sim.changed(true);
    });
    s.on(CAM_COMPONENT, 3, [](Req& r) { // modify
        auto a = r.get<cam_aliasInfo>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(a.alias);
        Obj* o = r.sim.model.find(kAliases, n);
        if (!o) return camFail(r, 17010);
        QString node = nameOf(a.node);
        // An empty node name is accepted. Unlike assign, state flags are taken as sent, with no
        // check that the move is allowed.
        if (!node.isEmpty() && !r.sim.model.has(kNodes, node)) return camFail(r, 17002);
        o->set("state", a.stateFlags);
        o->set("node", node);
        r.sim.notify(kAliases, n);
        r.sim.changed(true);
    });
    s.on(CAM_COMPONENT, 4, [](Req& r) { // get
        auto id = r.get<rc_nodeID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kAliases, nameOf(id));
        if (!o) return camFail(r, 17010);
        r.put(aliasOf(*o));
    });
    s.on(CAM_COMPONENT, 5, [](Req& r) { // list
        const ObjMap& all = r.sim.model.kind(kAliases);
        // Unlike the node lists, having no aliases is reported as a failure. Aliases come out in
        // key order.
        if (all.empty()) return camFail(r, 17010);
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) r.put(aliasOf(o));
    });
    s.on(CAM_COMPONENT, 6, [](Req& r) { // assign
        auto id = r.get<rc_nodeID>();
        auto node = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id), target = nameOf(node);
        Obj* o = r.sim.model.find(kAliases, n);
        if (!o) return camFail(r, 17010);
        const Obj* t = r.sim.model.find(kNodes, target);
        if (!t) return camFail(r, 17002);
        // The target must exist and be running, and the alias must be unassigned. It passes
        // through assigning and becomes assigned one step later.
        if (t->i("state", 2) != NM_NODE_RUNNING) return camFail(r, 17006);
        if (cam_aliasState(o->i("state")) != CAM_ALIAS_UNASSIGNED) return camFail(r, 17004);
        o->set("node", target);
        o->set("state", CAM_ALIAS_ASSIGNING);
        r.sim.notify(kAliases, n);
        Sim* sim = &r.sim;
        r.sim.after(r.sim.step(), [sim, n] {
            Obj* a = sim->model.find(kAliases, n);
            // The timer gives way if a release, modify or delete has changed the alias in the
            // meantime.
            if (!a || a->i("state") != CAM_ALIAS_ASSIGNING) return;
            a->set("state", CAM_ALIAS_ASSIGNED);
            sim->notify(kAliases, n);
        });
        r.sim.changed(true);
    });
    s.on(CAM_COMPONENT, 8, [](Req& r) { // release
        auto id = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        Obj* o = r.sim.model.find(kAliases, n);
        if (!o) return camFail(r, 17010);
        // Release works from assigning as well as assigned, which leaves a pending assignment
        // timer with nothing to do. The stored node name is kept.
        if (cam_aliasState(o->i("state")) == CAM_ALIAS_UNASSIGNED) return camFail(r, 17008);
        o->set("state", CAM_ALIAS_UNASSIGNED);
        r.sim.notify(kAliases, n);
        r.sim.changed(true);
    });
}

} // namespace sim
