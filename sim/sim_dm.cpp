// Data source manager (component 80): volume types, data sources, their commands (attach, detach,
// query and the type-specific ones, answered as each type's management tool would, with its exit
// code), the shared disk tool of each node, and attach state messages.
#include <QHash>

#include "dm_records.h"
#include "mm.h"
#include "sim_util.h"

namespace sim {

// Model kinds the handlers read and write: data sources keyed by name, volume types, and the
// domain's nodes, which serve both for scope checks and for agent state.
static const QString kDs = QStringLiteral("datasources");
static const QString kVt = QStringLiteral("voltypes");
static const QString kNodes = QStringLiteral("nodes");

// Fails with an entry from the data source manager's own message table, unlike dbFail, which the
// handlers use for shared database codes such as 10045 (unknown source) and 10014 (unknown node).
static void dmFail(Req& r, int32_t code) {
    tableFail(r, DM_message_table, code);
}

// Counts the nodes in the source's "rt" object (node name to state bits) whose bits include
// attached or attaching, so a pending attach already holds one of the "max" slots. Example: rt {a:
// ATTACHED, b: ATTACHING, c: DETACHED} gives 2.
static int attachedCount(const Obj& o) {
    int n = 0;
    const QJsonObject rt = o.f.value(QStringLiteral("rt")).toObject();
    for (auto it = rt.begin(); it != rt.end(); ++it)
        if (it.value().toInt() & (DM_STATE_ATTACHED | DM_STATE_ATTACHING)) n++;
    return n;
}
// A node missing from "rt" reads as detached, so a new source can be attached on any of its valid
// nodes.
static int nodeBits(const Obj& o, const QString& node) {
    return o.f.value(QStringLiteral("rt")).toObject().value(node).toInt(DM_STATE_DETACHED);
}

// A source's valid nodes: its list, or every node of the domain when it is not restricted (a
// scenario source without "allNodes" is restricted when it lists nodes).
static bool allNodes(const Obj& o) {
    // An explicit "allNodes" boolean, as the create and modify handler stores, takes precedence;
    // without one, an empty or absent "nodes" list means the source is unrestricted.
    const QJsonValue v = o.f.value(QStringLiteral("allNodes"));
    return v.isBool() ? v.toBool() : toStrings(o.f.value(QStringLiteral("nodes"))).isEmpty();
}
// Unrestricted sources follow the current node list, so a node added later becomes valid without
// changing the source.
static QStringList validNodes(const Model& m, const Obj& o) {
    if (!allNodes(o)) return toStrings(o.f.value(QStringLiteral("nodes")));
    QStringList all;
    for (const auto& [k, n] : m.kind(kNodes))
        all << n.str("name");
    return all;
}

// "max" defaults to 1 when the source never set it, which matches the create handler storing 1 for
// a non-positive maximum.
static dm_sourceSummary summaryOf(const Obj& o) {
    dm_sourceSummary s{};
    setText(s.source.name, o.str("name"));
    setText(s.volumeType.name, o.str("voltype"));
    setText(s.description, o.str("desc"));
    s.attached = attachedCount(o);
    s.maxAttaches = o.i("max", 1);
    return s;
}

// The definition with the run-time records of every node of its scope.
static dm_sourceDef defOf(const Model& m, const Obj& o, std::vector<rc_nodeID>& scope,
                          std::vector<dm_nodeRT>& rts) {
    // The returned definition points into the caller's scope and rts vectors, so they must outlive
    // every use of it, here the r.put that follows the call.
    dm_sourceDef d{};
    // Sources created by request keep their definition bytes. When those do not decode, the fields
    // come from the scenario's named keys, with defaults of 60, 300 and 300 and 0 for r1 and r2.
    if (!fromWire(o.wire, d)) {
        // A source of the scenario file: its fields by name.
        d = dm_sourceDef{};
        setText(d.text1, o.str("resource"));
        setText(d.text2, o.str("attachPoint"));
        setText(d.text3, o.str("user"));
        d.values[1] = o.i("interval", 60);
        d.values[2] = o.i("attachTimeout", 300);
        d.values[3] = o.i("detachTimeout", 300);
        d.values[4] = o.i("r1");
        d.values[5] = o.i("r2");
        const QJsonArray env = o.f.value(QStringLiteral("env")).toArray();
        if (!env.isEmpty()) {
            // "env" is an array of [name, value] pairs; a pair with fewer elements yields empty
            // text for the missing part.
            auto* vars = static_cast<rc_envVarEntry*>(mm_Malloc(sizeof(rc_envVarEntry) * size_t(env.size())));
            for (qsizetype i = 0; i < env.size(); i++) {
                vars[i] = rc_envVarEntry{};
                setText(vars[i].name, env[i].toArray().at(0).toString());
                setText(vars[i].value, env[i].toArray().at(1).toString());
            }
            d.envVars.count = uint16_t(env.size());
            d.envVars.vars = vars;
        }
    }
    // These fields always come from the model and override the decoded bytes, so the stored name,
    // type, description and max are what callers see.
    setText(d.source.name, o.str("name"));
    setText(d.volumeType.name, o.str("voltype"));
    setText(d.description, o.str("desc"));
    d.values[0] = o.i("max", 1);
    // The scope lists nodes only for a restricted source (kind 1), while every valid node gets a
    // run-time record with its current bits either way.
    const bool all = allNodes(o);
    scope.clear();
    rts.clear();
    for (const QString& n : validNodes(m, o)) {
        rc_nodeID id{};
        setText(id.name, n);
        if (!all) scope.push_back(id);
        dm_nodeRT rt{};
        rt.node = id;
        rt.state = nodeBits(o, n);
        rts.push_back(rt);
    }
    // Kind 0 with a count of 0 means all nodes; on input, the create handler treats any kind other
    // than 1 as all nodes.
    d.scope.kind = all ? 0 : 1;
    d.scope.count = uint32_t(scope.size());
    d.scope.nodes = scope.empty() ? nullptr : scope.data();
    d.nodeCount = uint32_t(rts.size());
    d.nodes = rts.empty() ? nullptr : rts.data();
    return d;
}

// The tool's answer: its exit code and what it printed.
static void putOutput(Req& r, int32_t status, const QString& text) {
    // out.text points into the local buffer t, so the record is put while t is still alive.
    dm_output out{};
    out.status = status;
    QByteArray t = text.toUtf8();
    out.text = t.data();
    r.put(out);
}

// Called when the node exists but its "state" is not 2; an unknown node is rejected earlier with
// 10014.
static void agentDown(Req& r, const QString& node) {
    r.fail(15001,
           QStringLiteral("Node \"%1\" is not defined or is not currently running an Agent.").arg(node));
}

// The commands each type's management tool knows besides attach, detach and query.
static bool typeAccepts(const QString& type, const QString& cmd) {
    // Types missing from the table accept none of these extra commands. Matching is exact, so
    // callers pass the upper-cased command.
    static const QHash<QString, QStringList> k = {
        {QStringLiteral("ZR_SwitchPrim"), {QStringLiteral("REFRESH"), QStringLiteral("UNLOCK")}},
        {QStringLiteral("ZR_PrimToSec"), {QStringLiteral("BACKFRESH"), QStringLiteral("UNLOCK")}},
        {QStringLiteral("ARRAY_RDF"), {QStringLiteral("BACKFRESH"), QStringLiteral("GETINFO")}},
        {QStringLiteral("UX_File_System"), {QStringLiteral("GETINFO")}},
    };
    return k.value(type).contains(cmd);
}

// What get-information prints: the device group or mount point of the definition and the state.
static QString infoOf(const Obj& o, const QString& node) {
    // Prefers the stored definition text: text1 (resource) for ARRAY_RDF, text2 (attach point)
    // otherwise, falling back to the scenario keys. Example: an ARRAY_RDF source with resource
    // "dg1", attached on n1, gives "Device group dg1 on n1: attached".
    dm_sourceDef d{};
    fromWire(o.wire, d);
    const bool rdf = o.str("voltype") == QLatin1String("ARRAY_RDF");
    QString what = qs(rdf ? d.text1 : d.text2);
    if (what.isEmpty()) what = o.str(rdf ? "resource" : "attachPoint");
    const bool attached = nodeBits(o, node) & DM_STATE_ATTACHED;
    return QStringLiteral("%1 %2 on %3: %4")
        .arg(rdf ? QStringLiteral("Device group") : QStringLiteral("Mount point"),
             what.isEmpty() ? QStringLiteral("<none>") : what, node,
             attached ? QStringLiteral("attached") : QStringLiteral("not attached"));
}

// The shared disk tool of a node. Its disks are the node's "disks" ({name, desc, shared});
// GETSHAREABLE lists every disk the node could share, SHOWSHARED the shared ones (a name, a tab
// and the description a line); MAKESHAREABLE and REMOVESHARE change one (exit code 27 for a disk
// the node does not have, 26 when it already is in the state asked for).
static void sharedDisk(Req& r, const QString& args, const QString& node) {
    // The caller has already checked that the node exists and runs an agent, so nd is not null
    // here.
    Obj* nd = r.sim.model.find(kNodes, node);
    QJsonArray disks = nd->f.value(QStringLiteral("disks")).toArray();
    // Words are split on spaces with empty parts dropped. The verb is case-insensitive, but the
    // disk name must match exactly.
    const QStringList a = args.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = a.value(0).toUpper();
    if (verb == QLatin1String("GETSHAREABLE") || verb == QLatin1String("SHOWSHARED")) {
        QString out;
        for (const QJsonValue& v : disks) {
            const QJsonObject d = v.toObject();
            if (verb == QLatin1String("SHOWSHARED") && !d.value(QStringLiteral("shared")).toBool()) continue;
            out += d.value(QStringLiteral("name")).toString() + QLatin1Char('\t') +
                   d.value(QStringLiteral("desc")).toString() + QLatin1Char('\n');
        }
        return putOutput(r, 0, out);
    }
    const bool share = verb == QLatin1String("MAKESHAREABLE");
    // An unknown verb, or a change verb without exactly one disk name, exits with 24; the list
    // verbs ignore any extra words.
    if ((!share && verb != QLatin1String("REMOVESHARE")) || a.size() != 2)
        return putOutput(
            r, 24,
            QStringLiteral(
                "Usage: shared_disk.exe GETSHAREABLE|SHOWSHARED|MAKESHAREABLE DISK|REMOVESHARE DISK"));
    // QJsonArray holds values, so the changed disk is written back into the array, and the array
    // back into the node, before the model is marked changed.
    for (int i = 0; i < disks.size(); i++) {
        QJsonObject d = disks[i].toObject();
        if (d.value(QStringLiteral("name")).toString() != a[1]) continue;
        if (d.value(QStringLiteral("shared")).toBool() == share)
            return putOutput(r, 26,
                             QStringLiteral("Disk %1 is %2 shared.")
                                 .arg(a[1], share ? QStringLiteral("already") : QStringLiteral("not")));
        d.insert(QStringLiteral("shared"), share);
        disks[i] = d;
        nd->set("disks", disks);
        r.sim.changed(true);
        return putOutput(r, 0, QString());
    }
    putOutput(r, 27, QStringLiteral("Disk %1 not found.").arg(a[1]));
}

// Registers the component's request handlers and the notifier that turns each data source change
// into an asynchronous node-state message.
void registerDmHandlers(Sim& s) {
    // The body is the source summary followed by the run-time record of "lastNode", the node that
    // setBits changed last.
    s.setNotifier(kDs, [&s](const Obj& o) {
        dm_nodeRT rt{};
        QString node = o.str("lastNode");
        setText(rt.node.name, node);
        rt.state = nodeBits(o, node);
        std::vector<uint8_t> body = Sim::encode(summaryOf(o));
        std::vector<uint8_t> tail = Sim::encode(rt);
        body.insert(body.end(), tail.begin(), tail.end());
        s.push(ASYNC_DATASRC, ZR_COMP_DM, DM_MSG_NODE_STATE, body);
    });

    // ---- volume types
    auto vtDef = [](bool create) {
        return [create](Req& r) {
            auto def = r.get<dm_volumeTypeDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(def.volumeType);
            Obj* o = r.sim.model.find(kVt, n);
            if (create && (o || n.isEmpty() || r.sim.model.has(QStringLiteral("utilprocs"), n)))
                return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10047);
            Obj v = o ? *o : Obj{};
            v.set("name", n);
            v.set("desc", qs(def.description));
            v.wire = wireOf(def);
            r.sim.model.put(kVt, v);
            r.sim.changed(true);
        };
    };
    s.on(DM_COMPONENT, DM_REQ_CREATE_VOLUME_TYPE, vtDef(true));
    s.on(DM_COMPONENT, DM_REQ_MODIFY_VOLUME_TYPE, vtDef(false));
    // A type used by any data source cannot be deleted (10048); the check runs before the erase.
    s.on(DM_COMPONENT, DM_REQ_DELETE_VOLUME_TYPE, [](Req& r) {
        auto id = r.get<dm_volumeTypeID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        if (!r.sim.model.has(kVt, n)) return dbFail(r, 10047);
        for (const auto& [k, d] : r.sim.model.kind(kDs))
            if (d.str("voltype") == n) return dbFail(r, 10048);
        r.sim.model.erase(kVt, n);
        r.sim.changed(true);
    });
    s.on(DM_COMPONENT, DM_REQ_LIST_VOLUME_TYPES, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kVt);
        // emptyList decides the answer for an empty kind with code 10047. Otherwise the count
        // comes first, then one summary per type in map order.
        if (emptyList(r, all.size(), 10047)) return;
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) {
            dm_volumeTypeSummary vs{};
            setText(vs.volumeType.name, o.str("name"));
            setText(vs.description, o.str("desc"));
            r.put(vs);
        }
    });
    s.on(DM_COMPONENT, DM_REQ_GET_VOLUME_TYPE, [](Req& r) {
        auto id = r.get<dm_volumeTypeID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kVt, nameOf(id));
        if (!o) return dbFail(r, 10047);
        dm_volumeTypeDef d{};
        QByteArray cmd = o->str("command").toUtf8();
        // Types from the scenario file have no definition bytes, so their "command" text is
        // returned as a command of type 2 with scope kind 3. cmd is declared outside the if so
        // that the pointer stays valid until r.put.
        if (!fromWire(o->wire, d)) {
            d = dm_volumeTypeDef{};
            d.utilProc.command.type = 2;
            d.utilProc.command.str = cmd.data();
            d.utilProc.scope.kind = 3;
        }
        setText(d.volumeType.name, o->str("name"));
        setText(d.description, o->str("desc"));
        r.put(d);
    });

    // ---- data sources
    auto dsDef = [](bool create) {
        return [create](Req& r) {
            auto def = r.get<dm_sourceDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(def.source);
            Obj* o = r.sim.model.find(kDs, n);
            if (create && (o || n.isEmpty())) return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10045);
            if (!r.sim.model.has(kVt, nameOf(def.volumeType))) return dbFail(r, 10047);
            const bool all = def.scope.kind != 1;
            QStringList nodes;
            for (uint32_t i = 0; !all && i < def.scope.count; i++) {
                QString nd = nameOf(def.scope.nodes[i]);
                if (!r.sim.model.has(kNodes, nd)) return dbFail(r, 10014);
                nodes << nd;
            }
            // A maximum of zero or below is stored as 1.
            int max = def.values[0] > 0 ? def.values[0] : 1;
            if (!all && nodes.isEmpty()) return dbFail(r, 10014);
            // On modify, any node with a pending attach or detach blocks the change, as does an
            // attached node left out of a restricted scope. The new max may not fall below the
            // attached count: two attached nodes with max 1 give DMERR_MAX_LESS_THAN_ATTACHED.
            if (o) {
                int attached = attachedCount(*o);
                const QJsonObject rt = o->f.value(QStringLiteral("rt")).toObject();
                for (auto it = rt.begin(); it != rt.end(); ++it)
                    if ((it.value().toInt() & (DM_STATE_ATTACHING | DM_STATE_DETACHING)) ||
                        ((it.value().toInt() & DM_STATE_ATTACHED) && !all && !nodes.contains(it.key())))
                        return dmFail(r, DMERR_ATTACHED_OR_PENDING);
                if (max < attached) return dmFail(r, DMERR_MAX_LESS_THAN_ATTACHED);
            }
            Obj d = o ? *o : Obj{};
            d.set("name", n);
            d.set("voltype", nameOf(def.volumeType));
            d.set("desc", qs(def.description));
            d.set("max", max);
            d.set("nodes", strList(nodes));
            d.set("allNodes", all);
            // The run-time records are dropped before the bytes are stored, so they hold no
            // pointers into the request; defOf rebuilds them from "rt" on every read.
            dm_sourceDef stored = def;
            stored.nodeCount = 0;
            stored.nodes = nullptr;
            d.wire = wireOf(stored);
            r.sim.model.put(kDs, d);
            r.sim.changed(true);
        };
    };
    s.on(DM_COMPONENT, DM_REQ_CREATE_DATA_SOURCE, dsDef(true));
    s.on(DM_COMPONENT, DM_REQ_MODIFY_DATA_SOURCE, dsDef(false));
    s.on(DM_COMPONENT, DM_REQ_DELETE_DATA_SOURCE, [](Req& r) {
        auto id = r.get<dm_sourceID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        const Obj* o = r.sim.model.find(kDs, n);
        if (!o) return dbFail(r, 10045);
        // Attaching nodes count too, so a source with a pending attach cannot be deleted.
        if (attachedCount(*o)) return dmFail(r, DMERR_ATTACHED_OR_PENDING);
        r.sim.model.erase(kDs, n);
        r.sim.changed(true);
    });
    s.on(DM_COMPONENT, DM_REQ_LIST_DATA_SOURCES, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kDs);
        if (emptyList(r, all.size(), 10045)) return;
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all)
            r.put(summaryOf(o));
    });
    // Lists the sources valid on one node, as summaries (defs false) or full definitions. The
    // count comes first, and a node with no sources gets a count of 0 rather than an error.
    auto byNode = [](bool defs) {
        return [defs](Req& r) {
            auto node = r.get<rc_nodeID>();
            if (r.bad()) return;
            if (!r.sim.model.has(kNodes, nameOf(node))) return dbFail(r, 10014);
            std::vector<const Obj*> v;
            for (const auto& [k, o] : r.sim.model.kind(kDs))
                if (validNodes(r.sim.model, o).contains(nameOf(node))) v.push_back(&o);
            r.putI32(int32_t(v.size()));
            for (const Obj* o : v) {
                if (!defs) {
                    r.put(summaryOf(*o));
                    continue;
                }
                // Each definition gets its own vectors because it points into them and must be put
                // while they exist.
                std::vector<rc_nodeID> scope;
                std::vector<dm_nodeRT> rts;
                r.put(defOf(r.sim.model, *o, scope, rts));
            }
        };
    };
    s.on(DM_COMPONENT, DM_REQ_LIST_DATA_SOURCES_BY_NODE, byNode(false));
    s.on(DM_COMPONENT, DM_REQ_GET_DATA_SOURCES_BY_NODE, byNode(true));
    s.on(DM_COMPONENT, DM_REQ_GET_DATA_SOURCE, [](Req& r) {
        auto id = r.get<dm_sourceID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kDs, nameOf(id));
        if (!o) return dbFail(r, 10045);
        std::vector<rc_nodeID> scope;
        std::vector<dm_nodeRT> rts;
        r.put(defOf(r.sim.model, *o, scope, rts));
    });

    // Sets one node's bits, records it as lastNode for the notifier, refreshes the stored
    // "attached" count and then notifies. An unknown source is ignored, which covers a delayed
    // step running after the source was deleted.
    auto setBits = [](Sim& sim, const QString& ds, const QString& node, int bits) {
        Obj* o = sim.model.find(kDs, ds);
        if (!o) return;
        QJsonObject rt = o->f.value(QStringLiteral("rt")).toObject();
        rt.insert(node, bits);
        o->set("rt", rt);
        o->set("lastNode", node);
        o->set("attached", attachedCount(*o));
        sim.notify(kDs, ds);
    };
    s.on(DM_COMPONENT, DM_REQ_ISSUE_DATA_SOURCE_CMD, [setBits](Req& r) {
        // The request carries the command text, then the source, the node and an environment
        // variable record that is read only to move past it.
        const QString text = qs(r.str()).trimmed();
        auto id = r.get<dm_sourceID>();
        auto node = r.get<rc_nodeID>();
        r.get<rc_envVar>();
        if (r.bad() || !r.mayChange()) return;
        const QString ds = nameOf(id), n = nameOf(node);
        const Obj* nd = r.sim.model.find(kNodes, n);
        // With no source name, a command starting "shared_disk.exe " goes to the node's shared
        // disk tool; mid(16) removes exactly that 16-character prefix.
        if (ds.isEmpty() && text.startsWith(QLatin1String("shared_disk.exe "), Qt::CaseInsensitive)) {
            if (!nd) return dbFail(r, 10014);
            // A node without a "state" field counts as 2, the running state.
            if (nd->i("state", 2) != 2) return agentDown(r, n);
            return sharedDisk(r, text.mid(16).trimmed(), n);
        }
        const Obj* o = r.sim.model.find(kDs, ds);
        if (!o) return dbFail(r, 10045);
        if (!nd) return dbFail(r, 10014);
        if (nd->i("state", 2) != 2) return agentDown(r, n);
        // The checks run in order: source exists, node exists, agent running, then the node is
        // among the source's valid nodes.
        if (!validNodes(r.sim.model, *o).contains(n)) return dmFail(r, DMERR_NO_SUCH_NODE);
        const QString cmd = text.toUpper();
        // Faults a scenario gives a source: an agent error code or a tool exit code per command.
        if (int code = o->f.value(QStringLiteral("agentError")).toObject().value(cmd).toInt(0))
            return r.fail(code, QStringLiteral("%1 of \"%2\" failed on \"%3\".").arg(cmd, ds, n));
        if (int status = o->f.value(QStringLiteral("toolExit")).toObject().value(cmd).toInt(0))
            return putOutput(r, status, QStringLiteral("%1 of \"%2\" failed on \"%3\".").arg(cmd, ds, n));
        // Attach and detach take two steps. The transitional bits are set now and the final ones
        // after r.sim.step(), through a copy of setBits that captures the simulator by pointer and
        // the names by value.
        const int bits = nodeBits(*o, n);
        const bool pending = bits & (DM_STATE_ATTACHING | DM_STATE_DETACHING);
        Sim* sim = &r.sim;
        const int step = r.sim.step();
        if (cmd == QLatin1String("ATTACH")) {
            if (pending) return dmFail(r, DMERR_OPERATION_PENDING);
            if (!(bits & DM_STATE_DETACHED)) return dmFail(r, DMERR_INVALID_STATE);
            // Attaching nodes count toward max, so with max 1 a second attach fails with
            // DMERR_TOO_MANY_ATTACHES even before the first one completes.
            if (attachedCount(*o) >= o->i("max", 1)) return dmFail(r, DMERR_TOO_MANY_ATTACHES);
            setBits(r.sim, ds, n, DM_STATE_ATTACHING);
            r.sim.after(step, [sim, ds, n, setBits] { setBits(*sim, ds, n, DM_STATE_ATTACHED); });
            putOutput(r, 0, QStringLiteral("Attaching \"%1\" on \"%2\".").arg(ds, n));
        } else if (cmd == QLatin1String("DETACH")) {
            if (pending) return dmFail(r, DMERR_OPERATION_PENDING);
            // A failed node is reported as already detached; a detached node falls through to
            // DMERR_INVALID_STATE.
            if (bits & DM_STATE_FAILED) return dmFail(r, DMERR_ALREADY_DETACHED);
            if (!(bits & DM_STATE_ATTACHED)) return dmFail(r, DMERR_INVALID_STATE);
            setBits(r.sim, ds, n, DM_STATE_DETACHING);
            r.sim.after(step, [sim, ds, n, setBits] { setBits(*sim, ds, n, DM_STATE_DETACHED); });
            putOutput(r, 0, QStringLiteral("Detaching \"%1\" from \"%2\".").arg(ds, n));
        } else if (cmd == QLatin1String("QUERYSTATE") || cmd == QLatin1String("QUERY") ||
                   cmd == QLatin1String("STATUS")) {
            // QUERYSTATE, QUERY and STATUS are synonyms; a node that did not respond or failed
            // gives DMERR_INVALID_STATE.
            if (pending) return dmFail(r, DMERR_OPERATION_PENDING);
            if (bits & (DM_STATE_NO_RESPONSE | DM_STATE_FAILED)) return dmFail(r, DMERR_INVALID_STATE);
            // Asking again settles the state the node reports.
            setBits(r.sim, ds, n, bits);
            putOutput(r, 0,
                      (bits & DM_STATE_ATTACHED)
                          ? QStringLiteral("\"%1\" is attached on \"%2\".").arg(ds, n)
                          : QStringLiteral("\"%1\" is detached on \"%2\".").arg(ds, n));
        } else if (typeAccepts(o->str("voltype"), cmd)) {
            // Extra commands of the type: GETINFO answers in any state that is not pending, UNLOCK
            // also needs no attached node, and the others do. Each success posts an event of type
            // 3.
            if (pending) return dmFail(r, DMERR_OPERATION_PENDING);
            if (cmd == QLatin1String("GETINFO")) return putOutput(r, 0, infoOf(*o, n));
            if (cmd != QLatin1String("UNLOCK") && !(bits & DM_STATE_ATTACHED))
                return dmFail(r, DMERR_INVALID_STATE);
            putOutput(r, 0, QStringLiteral("%1 of \"%2\" done on \"%3\".").arg(cmd, ds, n));
            r.sim.postEvent(3, QStringLiteral("Data source \"%1\": %2 on \"%3\".").arg(ds, cmd, n));
        } else {
            // The type's tool does not know the command.
            putOutput(r, 24, QStringLiteral("%1 is not a command of \"%2\".").arg(cmd, o->str("voltype")));
        }
        // Reached by every branch that does not return early, including the exit-24 answer for an
        // unknown command.
        r.sim.changed(true);
    });
    // Sets a node's bits straight from the request with no transition checks and notifies like any
    // other change.
    s.on(DM_COMPONENT, DM_REQ_MODIFY_DATA_SOURCE_RT, [setBits](Req& r) {
        auto id = r.get<dm_sourceID>();
        auto rt = r.get<dm_nodeRT>();
        if (r.bad() || !r.mayChange()) return;
        if (!r.sim.model.has(kDs, nameOf(id))) return dbFail(r, 10045);
        if (!r.sim.model.has(kNodes, nameOf(rt.node))) return dbFail(r, 10014);
        setBits(r.sim, nameOf(id), nameOf(rt.node), rt.state);
    });
}

} // namespace sim
