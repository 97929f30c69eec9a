// Data source manager (component 80): volume types, data sources, attach and detach commands;
// attach state messages.
#include "dm_records.h"
#include "sim_util.h"

namespace sim {

static const QString kDs = QStringLiteral("datasources");
static const QString kVt = QStringLiteral("voltypes");
static const QString kNodes = QStringLiteral("nodes");

static void dmFail(Req& r, int32_t code) { tableFail(r, DM_message_table, code); }

static int attachedCount(const Obj& o) {
    int n = 0;
    const QJsonObject rt = o.f.value(QStringLiteral("rt")).toObject();
    for (auto it = rt.begin(); it != rt.end(); ++it)
        if (it.value().toInt() & (DM_STATE_ATTACHED | DM_STATE_ATTACHING)) n++;
    return n;
}
static int nodeBits(const Obj& o, const QString& node) {
    return o.f.value(QStringLiteral("rt")).toObject().value(node).toInt(DM_STATE_DETACHED);
}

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
static dm_sourceDef defOf(const Obj& o, std::vector<rc_nodeID>& scope, std::vector<dm_nodeRT>& rts) {
    dm_sourceDef d{};
    fromWire(o.wire, d);
    setText(d.source.name, o.str("name"));
    setText(d.volumeType.name, o.str("voltype"));
    setText(d.description, o.str("desc"));
    d.values[0] = o.i("max", 1);
    QStringList nodes = toStrings(o.f.value(QStringLiteral("nodes")));
    scope.clear();
    rts.clear();
    for (const QString& n : nodes) {
        rc_nodeID id{};
        setText(id.name, n);
        scope.push_back(id);
        dm_nodeRT rt{};
        rt.node = id;
        rt.state = nodeBits(o, n);
        rts.push_back(rt);
    }
    d.scope.count = uint32_t(scope.size());
    d.scope.nodes = scope.empty() ? nullptr : scope.data();
    d.nodeCount = uint32_t(rts.size());
    d.nodes = rts.empty() ? nullptr : rts.data();
    return d;
}

void registerDmHandlers(Sim& s) {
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
            if (create && (o || n.isEmpty() || r.sim.model.has(QStringLiteral("utilprocs"), n))) return dbFail(r, 10000);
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
            QStringList nodes;
            for (uint32_t i = 0; i < def.scope.count; i++) {
                QString nd = nameOf(def.scope.nodes[i]);
                if (!r.sim.model.has(kNodes, nd)) return dbFail(r, 10014);
                nodes << nd;
            }
            int max = def.values[0] > 0 ? def.values[0] : 1;
            if (o) {
                int attached = attachedCount(*o);
                const QJsonObject rt = o->f.value(QStringLiteral("rt")).toObject();
                for (auto it = rt.begin(); it != rt.end(); ++it)
                    if ((it.value().toInt() & (DM_STATE_ATTACHING | DM_STATE_DETACHING)) ||
                        ((it.value().toInt() & DM_STATE_ATTACHED) && !nodes.contains(it.key())))
                        return dmFail(r, DMERR_ATTACHED_OR_PENDING);
                if (max < attached) return dmFail(r, DMERR_MAX_LESS_THAN_ATTACHED);
            }
            Obj d = o ? *o : Obj{};
            d.set("name", n);
            d.set("voltype", nameOf(def.volumeType));
            d.set("desc", qs(def.description));
            d.set("max", max);
            d.set("nodes", strList(nodes));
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
        if (attachedCount(*o)) return dmFail(r, DMERR_ATTACHED_OR_PENDING);
        r.sim.model.erase(kDs, n);
        r.sim.changed(true);
    });
    s.on(DM_COMPONENT, DM_REQ_LIST_DATA_SOURCES, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kDs);
        if (emptyList(r, all.size(), 10045)) return;
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) r.put(summaryOf(o));
    });
    auto byNode = [](bool defs) {
        return [defs](Req& r) {
            auto node = r.get<rc_nodeID>();
            if (r.bad()) return;
            if (!r.sim.model.has(kNodes, nameOf(node))) return dbFail(r, 10014);
            std::vector<const Obj*> v;
            for (const auto& [k, o] : r.sim.model.kind(kDs))
                if (toStrings(o.f.value(QStringLiteral("nodes"))).contains(nameOf(node))) v.push_back(&o);
            r.putI32(int32_t(v.size()));
            for (const Obj* o : v) {
                if (!defs) {
                    r.put(summaryOf(*o));
                    continue;
                }
                std::vector<rc_nodeID> scope;
                std::vector<dm_nodeRT> rts;
                r.put(defOf(*o, scope, rts));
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
        r.put(defOf(*o, scope, rts));
    });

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
        QString cmd = qs(r.str()).trimmed().toUpper();
        auto id = r.get<dm_sourceID>();
        auto node = r.get<rc_nodeID>();
        r.get<rc_envVar>();
        if (r.bad() || !r.mayChange()) return;
        QString ds = nameOf(id), n = nameOf(node);
        const Obj* o = r.sim.model.find(kDs, ds);
        if (!o) return dbFail(r, 10045);
        const Obj* nd = r.sim.model.find(kNodes, n);
        if (!nd) return dbFail(r, 10014);
        if (nd->i("state", 2) != 2)
            return r.fail(15001, QStringLiteral("Node \"%1\" is not defined or is not currently running an Agent.").arg(n));
        if (!toStrings(o->f.value(QStringLiteral("nodes"))).contains(n)) return dmFail(r, DMERR_NO_SUCH_NODE);
        int bits = nodeBits(*o, n);
        Sim* sim = &r.sim;
        int step = r.sim.step();
        QString output;
        if (cmd == QLatin1String("ATTACH")) {
            if (bits & (DM_STATE_ATTACHING | DM_STATE_DETACHING)) return dmFail(r, DMERR_OPERATION_PENDING);
            if (!(bits & DM_STATE_DETACHED)) return dmFail(r, DMERR_INVALID_STATE);
            if (attachedCount(*o) >= o->i("max", 1)) return dmFail(r, DMERR_TOO_MANY_ATTACHES);
            setBits(r.sim, ds, n, DM_STATE_ATTACHING);
            r.sim.after(step, [sim, ds, n, setBits] { setBits(*sim, ds, n, DM_STATE_ATTACHED); });
            output = QStringLiteral("Attaching \"%1\" on \"%2\".").arg(ds, n);
        } else if (cmd == QLatin1String("DETACH")) {
            if (bits & (DM_STATE_ATTACHING | DM_STATE_DETACHING)) return dmFail(r, DMERR_OPERATION_PENDING);
            if (bits & DM_STATE_FAILED) return dmFail(r, DMERR_ALREADY_DETACHED);
            if (!(bits & DM_STATE_ATTACHED)) return dmFail(r, DMERR_INVALID_STATE);
            setBits(r.sim, ds, n, DM_STATE_DETACHING);
            r.sim.after(step, [sim, ds, n, setBits] { setBits(*sim, ds, n, DM_STATE_DETACHED); });
            output = QStringLiteral("Detaching \"%1\" from \"%2\".").arg(ds, n);
        } else if (cmd == QLatin1String("QUERY") || cmd == QLatin1String("STATUS")) {
            output = (bits & DM_STATE_ATTACHED) ? QStringLiteral("\"%1\" is attached on \"%2\".").arg(ds, n)
                                                : QStringLiteral("\"%1\" is not attached on \"%2\".").arg(ds, n);
        } else if (cmd.isEmpty()) {
            return dmFail(r, DMERR_INVALID_STATE);
        } else {
            output = QStringLiteral("%1 completed for \"%2\" on \"%3\".").arg(cmd, ds, n);
        }
        dm_output out{};
        out.status = 0;
        QByteArray t = output.toUtf8();
        out.text = t.data();
        r.put(out);
        r.sim.changed(true);
    });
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
