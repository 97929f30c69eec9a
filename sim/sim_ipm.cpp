// Managed IP manager (component 85): managed addresses, NICs, NIC groups, the unplumbed NIC;
// address and NIC state messages.
#include "ipm_records.h"
#include "sim_util.h"

namespace sim {

// Names of the model collections that the handlers below read and write.
static const QString kIps = QStringLiteral("ips");
static const QString kNics = QStringLiteral("nics");
static const QString kGroups = QStringLiteral("nicgroups");
static const QString kNodes = QStringLiteral("nodes");

// Reports an IPM error code through the IPM message table.
static void ipmFail(Req& r, int32_t code) {
    tableFail(r, IPM_message_table, code);
}
// Key of a NIC record, made from its node and interface names. The same key2 form is used in
// SET_TARGET_NIC and ipmControl.
static QString nicKey(const ipm_targetIf& t) {
    return Model::key2(nameOf(t.node), nameOf(t.interface));
}

// Built only from the record's fields. A record with no state is reported as 4, the released state
// that ADD_IP gives.
static ipm_ipSummary ipSummaryOf(const Obj& o) {
    ipm_ipSummary s{};
    setText(s.ip.name, o.str("name"));
    s.state = o.i("state", 4);
    setText(s.node.name, o.str("node"));
    setText(s.interface.name, o.str("iface"));
    setText(s.mac.name, o.str("mac"));
    setText(s.addr.addr, o.str("addr"));
    return s;
}

// Declared here because nicDefOf calls it before its definition.
static ipm_nicGroupDef groupDefOf(const Obj& o);

// With the model at hand the NIC carries the test of its group: the test flag is on and the test
// address is the group's first while the group is tested (an interval and a test address).
static ipm_nicDef nicDefOf(const Obj& o, const Model* m = nullptr) {
    // Starts from the stored wire definition, if any, and then overwrites the named parts with the
    // record's fields. The fields win over the wire copy.
    ipm_nicDef d{};
    fromWire(o.wire, d);
    setText(d.target.node.name, o.str("node"));
    setText(d.target.interface.name, o.str("iface"));
    setText(d.description, o.str("desc"));
    d.usage = o.i("usage", 1);
    d.state = o.i("state", 2);
    setText(d.group.name, o.str("group"));
    setText(d.mac.name, o.str("mac"));
    QString base = o.str("base");
    setText(d.baseAddr.addr, base.isEmpty() ? QStringLiteral("0.0.0.0") : base);
    if (!d.addr2.addr[0]) setText(d.addr2.addr, QStringLiteral("0.0.0.0"));
    // The group is looked up only with a model at hand and a non-empty group name. Otherwise
    // value1 and addr2 keep their wire values.
    const Obj* g = m && !o.str("group").isEmpty() ? m->find(kGroups, o.str("group")) : nullptr;
    if (g) {
        const ipm_nicGroupDef gd = groupDefOf(*g);
        const bool tested = gd.value1 > 0 && gd.addrs[0].addr[0] && strcmp(gd.addrs[0].addr, "0.0.0.0") != 0;
        d.value1 = tested ? 1 : 0;
        if (tested) d.addr2 = gd.addrs[0];
    }
    return d;
}

// The sum field holds a base64 summary stored by MOD_NIC_SUM. When it is missing or does not
// decode, the summary starts from zero. In both cases node, interface, usage, state, group and
// text then come from the record.
static ipm_nicSummary nicSummaryOf(const Obj& o) {
    ipm_nicSummary s{};
    if (!fromWire(QByteArray::fromBase64(o.str("sum").toLatin1()), s)) s = ipm_nicSummary{};
    setText(s.target.node.name, o.str("node"));
    setText(s.target.interface.name, o.str("iface"));
    s.value1 = o.i("usage", 1);
    s.value2 = o.i("state", 2);
    setText(s.group.name, o.str("group"));
    setText(s.text, o.str("desc"));
    return s;
}

// Subnet and mask from the record only fill address slots that the wire copy left empty.
static ipm_nicGroupDef groupDefOf(const Obj& o) {
    ipm_nicGroupDef d{};
    fromWire(o.wire, d);
    setText(d.group.name, o.str("name"));
    setText(d.description, o.str("desc"));
    if (!d.addrs3[0].addr[0]) setText(d.addrs3[0].addr, o.str("subnet"));
    if (!d.addrs3[1].addr[0]) setText(d.addrs3[1].addr, o.str("mask"));
    // Up to ten test addresses are taken from the tests array. Slots beyond its length become
    // 0.0.0.0.
    if (o.wire.isEmpty()) { // a scenario's group: its test as the scenario says
        d.value1 = o.i("interval");
        d.value2 = o.i("timeout");
        d.value3 = o.i("repeat");
        const QJsonArray tests = o.f.value(QStringLiteral("tests")).toArray();
        for (int i = 0; i < 10; i++)
            setText(d.addrs[i].addr, i < tests.size() ? tests[i].toString() : QStringLiteral("0.0.0.0"));
        if (!d.addrs3[2].addr[0]) setText(d.addrs3[2].addr, QStringLiteral("0.0.0.0"));
        setText(d.addr.addr, QStringLiteral("0.0.0.0"));
    }
    return d;
}

// Built from groupDefOf, so a summary shows the same defaults and the same scenario test settings
// as the full definition.
static ipm_nicGroupSummary groupSummaryOf(const Obj& o) {
    ipm_nicGroupDef d = groupDefOf(o);
    ipm_nicGroupSummary s{};
    s.group = d.group;
    s.addr = d.addrs3[0];
    s.value1 = d.value1;
    for (int i = 0; i < 10; i++)
        s.addrs[i] = d.addrs[i];
    s.value2 = d.value2;
    s.value3 = d.value3;
    s.value4 = d.value4;
    return s;
}

// The two notifiers turn each notify of an address or NIC into an asynchronous state message. The
// NIC message carries its group's test through the model. Every handler captures s or its model by
// reference, so the Sim must outlive them.
void registerIpmHandlers(Sim& s) {
    s.setNotifier(kIps, [&s](const Obj& o) {
        s.push(ASYNC_IPS, ZR_COMP_IPM, IPM_MSG_ADDR_STATE, Sim::encode(ipSummaryOf(o)));
    });
    s.setNotifier(kNics, [&s](const Obj& o) {
        s.push(ASYNC_IPS, ZR_COMP_IPM, IPM_MSG_NIC_STATE, Sim::encode(nicDefOf(o, &s.model)));
    });

    // ---- managed addresses
    auto ipDef = [](bool add) {
        // Add and modify share this body. Add refuses a name that already exists or is empty;
        // modify needs an existing record.
        return [add](Req& r) {
            auto id = r.get<ipm_ipID>();
            auto def = r.get<ipm_ipDef>();
            // All request parts are read before any check. A bad request, or a change that is not
            // allowed, returns before the model is touched.
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kIps, n);
            if (add && (o || n.isEmpty())) return ipmFail(r, IPMERR_ALREADY_EXISTS);
            if (!add && !o) return ipmFail(r, IPMERR_NO_SUCH_IP);
            QJsonArray targets;
            // Every target node must exist. The first one missing aborts the request before
            // anything is stored.
            for (uint16_t i = 0; i < def.targets.count; i++) {
                const ipm_targetIf& t = def.targets.targets[i];
                if (!r.sim.model.has(kNodes, nameOf(t.node))) return ipmFail(r, IPMERR_NO_SUCH_NODE);
                targets.append(QJsonArray{nameOf(t.node), nameOf(t.interface)});
            }
            // An assigned address (state 2) may keep its address but not change it.
            if (!add && o->i("state", 4) == 2 && qs(def.addr.addr) != o->str("addr"))
                return ipmFail(r, IPMERR_ALREADY_ASSIGNED);
            // Modify starts from a copy of the record, so runtime fields such as node, iface,
            // state and preferred survive. Only add sets the state, to 4.
            Obj ip = o ? *o : Obj{};
            ip.set("name", n);
            ip.set("desc", qs(def.description));
            ip.set("addr", qs(def.addr.addr));
            ip.set("mac", nameOf(def.mac));
            ip.set("targets", targets);
            if (add) ip.set("state", 4);
            // The full definition is kept as wire data so that GET_IP can return it unchanged.
            ip.wire = wireOf(def);
            r.sim.model.put(kIps, ip);
            r.sim.notify(kIps, n);
            r.sim.changed(true);
        };
    };
    s.on(IPM_COMPONENT, IPM_REQ_ADD_IP, ipDef(true));
    s.on(IPM_COMPONENT, IPM_REQ_MODIFY_IP, ipDef(false));
    // Delete is refused in states 1, 2 and 3, that is while assigning, assigned or releasing. No
    // notification is sent.
    s.on(IPM_COMPONENT, IPM_REQ_DELETE_IP, [](Req& r) {
        auto id = r.get<ipm_ipID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        const Obj* o = r.sim.model.find(kIps, n);
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        int st = o->i("state", 4);
        if (st == 1 || st == 2 || st == 3) return ipmFail(r, IPMERR_ALREADY_ASSIGNED);
        r.sim.model.erase(kIps, n);
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_IP, [](Req& r) {
        auto id = r.get<ipm_ipID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kIps, nameOf(id));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        ipm_ipDef d{};
        std::vector<ipm_targetIf> targets;
        // Records without wire data, such as generated ones, are rebuilt from their fields. The
        // targets vector must stay alive until r.put, because d.targets points into it.
        if (!fromWire(o->wire, d)) {
            d = ipm_ipDef{};
            setText(d.description, o->str("desc"));
            setText(d.addr.addr, o->str("addr"));
            setText(d.mac.name, o->str("mac"));
            for (const QJsonValue& t : o->f.value(QStringLiteral("targets")).toArray()) {
                ipm_targetIf ti{};
                setText(ti.node.name, t.toArray().at(0).toString());
                setText(ti.interface.name, t.toArray().at(1).toString());
                targets.push_back(ti);
            }
            d.targets.count = uint16_t(targets.size());
            d.targets.targets = targets.empty() ? nullptr : targets.data();
            for (auto& a : d.addrs)
                setText(a.addr, QStringLiteral("0.0.0.0"));
            setText(d.addr2.addr, QStringLiteral("0.0.0.0"));
        }
        r.put(d);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_IP_RT, [](Req& r) {
        auto id = r.get<ipm_ipID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kIps, nameOf(id));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        ipm_ipRt rt{};
        rt.value = o->i("state", 4);
        setText(rt.node.name, o->str("node"));
        setText(rt.interface.name, o->str("iface"));
        setText(rt.addr.addr, o->str("addr"));
        r.put(rt);
    });
    s.on(IPM_COMPONENT, IPM_REQ_MODIFY_IP_RT, [](Req& r) {
        auto id = r.get<ipm_ipID>();
        auto rt = r.get<ipm_ipRt>();
        // The trailing integer is read only so that the request is consumed completely and its
        // parse checked.
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        Obj* o = r.sim.model.find(kIps, n);
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        // Moves the address to another node and interface without touching its state and without
        // calling changed.
        o->set("node", nameOf(rt.node));
        o->set("iface", nameOf(rt.interface));
        r.sim.notify(kIps, n);
    });
    // Collects matches first so that the count can be written before the summaries. An empty addr
    // matches every record.
    auto listIps = [](Req& r, const QString& addr) {
        std::vector<const Obj*> v;
        for (const auto& [k, o] : r.sim.model.kind(kIps))
            if (addr.isEmpty() || o.str("addr") == addr) v.push_back(&o);
        r.putI32(int32_t(v.size()));
        for (const Obj* o : v)
            r.put(ipSummaryOf(*o));
    };
    s.on(IPM_COMPONENT, IPM_REQ_LIST_IPS, [listIps](Req& r) {
        // An empty collection is an error here, while LIST_NAMES with no match answers with a
        // count of 0.
        if (r.sim.model.kind(kIps).empty()) return ipmFail(r, IPMERR_NO_SUCH_IP);
        listIps(r, QString());
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NAMES, [listIps](Req& r) {
        auto a = r.get<rc_inetAddr>();
        if (r.bad()) return;
        listIps(r, qs(a.addr));
    });

    // Assignment: transition (1) at once, assigned (2) one step later; release through 3 to 4.
    auto assign = [](Req& r, const QString& n, const QString& node, QString iface) {
        // The node must exist and be in state 2. The address must not be in state 1, 2 or 3.
        Obj* o = r.sim.model.find(kIps, n);
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        const Obj* nd = r.sim.model.find(kNodes, node);
        if (!nd) return ipmFail(r, IPMERR_NO_SUCH_NODE);
        if (nd->i("state", 2) != 2) return ipmFail(r, IPMERR_INVALID_NODE_STATE);
        int st = o->i("state", 4);
        if (st == 1 || st == 2 || st == 3) return ipmFail(r, IPMERR_ALREADY_ASSIGNED);
        // With no interface given, the last target entry for the node wins. Failing that, the
        // first NIC of the node in map order is used. If neither exists, the request fails.
        if (iface.isEmpty()) {
            for (const QJsonValue& t : o->f.value(QStringLiteral("targets")).toArray())
                if (t.toArray().at(0).toString() == node) iface = t.toArray().at(1).toString();
            for (const auto& [k, nic] : r.sim.model.kind(kNics))
                if (iface.isEmpty() && nic.str("node") == node) iface = nic.str("iface");
            if (iface.isEmpty()) return ipmFail(r, IPMERR_NO_SUITABLE_INTERFACE);
        }
        o->set("node", node);
        o->set("iface", iface);
        // State 1 is shown at once, and state 2 follows one step later. The callback keeps the
        // name rather than the Obj and looks the record up again, so an erase, a release or a
        // reassignment within that step cancels the move to 2.
        o->set("state", 1);
        r.sim.notify(kIps, n);
        Sim* sim = &r.sim;
        r.sim.after(r.sim.step(), [sim, n] {
            Obj* ip = sim->model.find(kIps, n);
            if (!ip || ip->i("state") != 1) return;
            ip->set("state", 2);
            sim->notify(kIps, n);
        });
        r.sim.changed(true);
    };
    // Any state except 4 can be released, including 1 while an assignment is still pending. The
    // pending callback then finds state 3 and does nothing.
    auto release = [](Req& r, const QString& n) {
        Obj* o = r.sim.model.find(kIps, n);
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        if (o->i("state", 4) == 4) return ipmFail(r, IPMERR_NOT_ASSIGNED);
        o->set("state", 3);
        r.sim.notify(kIps, n);
        Sim* sim = &r.sim;
        r.sim.after(r.sim.step(), [sim, n] {
            Obj* ip = sim->model.find(kIps, n);
            if (!ip || ip->i("state") != 3) return;
            ip->set("state", 4);
            sim->notify(kIps, n);
        });
        r.sim.changed(true);
    };
    // The address, MAC and integer parts are read only to consume the request. The assignment does
    // not use them.
    s.on(IPM_COMPONENT, IPM_REQ_ASSIGN_IP, [assign](Req& r) {
        auto id = r.get<ipm_ipID>();
        auto node = r.get<rc_nodeID>();
        auto iface = r.get<ipm_interfaceID>();
        r.get<rc_inetAddr>();
        r.get<rc_macAddr>();
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        assign(r, nameOf(id), nameOf(node), nameOf(iface));
    });
    s.on(IPM_COMPONENT, IPM_REQ_UNMAN_ASSIGN_IP, [assign](Req& r) {
        auto id = r.get<ipm_ipID>();
        auto node = r.get<rc_nodeID>();
        auto iface = r.get<ipm_interfaceID>();
        r.get<rc_inetAddr>();
        if (r.bad() || !r.mayChange()) return;
        assign(r, nameOf(id), nameOf(node), nameOf(iface));
    });
    s.on(IPM_COMPONENT, IPM_REQ_RELEASE_IP, [release](Req& r) {
        auto id = r.get<ipm_ipID>();
        r.i32();
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        release(r, nameOf(id));
    });
    s.on(IPM_COMPONENT, IPM_REQ_UNMAN_RELEASE_IP, [release](Req& r) {
        auto id = r.get<ipm_ipID>();
        auto node = r.get<rc_nodeID>();
        r.get<ipm_interfaceID>();
        if (r.bad() || !r.mayChange()) return;
        // The node check runs only when the address exists. A missing address falls through to
        // release, which reports NO_SUCH_IP.
        const Obj* o = r.sim.model.find(kIps, nameOf(id));
        if (o && o->str("node") != nameOf(node)) return ipmFail(r, IPMERR_NOT_ASSIGNED_AT_NODE);
        release(r, nameOf(id));
    });
    s.on(IPM_COMPONENT, IPM_REQ_SET_TARGET_NIC, [](Req& r) {
        auto id = r.get<ipm_ipID>();
        auto node = r.get<rc_nodeID>();
        auto iface = r.get<ipm_interfaceID>();
        if (r.bad() || !r.mayChange()) return;
        Obj* o = r.sim.model.find(kIps, nameOf(id));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_IP);
        if (!r.sim.model.has(kNics, Model::key2(nameOf(node), nameOf(iface))))
            return ipmFail(r, IPMERR_NO_SUCH_INTERFACE);
        // Only the preferred pair is recorded; nothing is notified.
        o->set("preferred", QJsonArray{nameOf(node), nameOf(iface)});
        r.sim.changed(true);
    });

    // ---- NICs
    auto nicDef = [](bool add) {
        // The checks run in a fixed order: the node must exist, then the NIC must be absent for
        // add or present for modify, then a named group must exist.
        return [add](Req& r) {
            auto t = r.get<ipm_targetIf>();
            auto def = r.get<ipm_nicDef>();
            if (r.bad() || !r.mayChange()) return;
            QString key = nicKey(t);
            Obj* o = r.sim.model.find(kNics, key);
            if (!r.sim.model.has(kNodes, nameOf(t.node))) return ipmFail(r, IPMERR_NO_SUCH_NODE);
            if (add && o) return ipmFail(r, IPMERR_NIC_EXISTS);
            if (!add && !o) return ipmFail(r, IPMERR_NO_SUCH_NIC);
            QString group = nameOf(def.group);
            if (!group.isEmpty() && !r.sim.model.has(kGroups, group))
                return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
            Obj n = o ? *o : Obj{};
            n.set("node", nameOf(t.node));
            n.set("iface", nameOf(t.interface));
            n.set("desc", qs(def.description));
            n.set("usage", def.usage);
            // On add, a state of zero becomes 2. On modify, the stored state is kept apart from
            // the reset below.
            if (add) n.set("state", def.state ? def.state : 2);
            n.set("group", group);
            n.set("mac", nameOf(def.mac));
            QString base = qs(def.baseAddr.addr);
            n.set("base", base == QLatin1String("0.0.0.0") ? QString() : base);
            // A modified NIC that is down and not held down is looked at again: unknown at once,
            // alive one step later (this is how an operator resets an interface).
            const bool reset = !add && n.i("state", 2) != IPM_NIC_ALIVE &&
                               n.i("state", 2) != IPM_NIC_UNMANAGED &&
                               !n.f.value(QStringLiteral("failed")).toBool();
            // For example, a NIC in no-response state without the failed flag goes to unknown now
            // and to alive one step later. A NIC failed through failnic keeps its state until
            // recovernic.
            if (reset) n.set("state", IPM_NIC_UNKNOWN);
            n.wire = wireOf(def);
            r.sim.model.put(kNics, n);
            r.sim.notify(kNics, key);
            if (reset) {
                Sim* sim = &r.sim;
                // The callback checks again that the NIC is still unknown and not failed, so a
                // failnic within that step wins.
                r.sim.after(r.sim.step(), [sim, key] {
                    Obj* nic = sim->model.find(kNics, key);
                    if (!nic || nic->i("state") != IPM_NIC_UNKNOWN ||
                        nic->f.value(QStringLiteral("failed")).toBool())
                        return;
                    nic->set("state", IPM_NIC_ALIVE);
                    sim->notify(kNics, key);
                });
            }
            r.sim.changed(true);
        };
    };
    s.on(IPM_COMPONENT, IPM_REQ_ADD_NIC, nicDef(true));
    s.on(IPM_COMPONENT, IPM_REQ_MOD_NIC, nicDef(false));
    // Deleting is refused while any address on this NIC is assigned (state 2). Addresses in state
    // 1 or 3 do not block it and keep their node and interface.
    s.on(IPM_COMPONENT, IPM_REQ_DEL_NIC, [](Req& r) {
        auto t = r.get<ipm_targetIf>();
        if (r.bad() || !r.mayChange()) return;
        QString key = nicKey(t);
        if (!r.sim.model.has(kNics, key)) return ipmFail(r, IPMERR_NO_SUCH_NIC);
        for (const auto& [k, ip] : r.sim.model.kind(kIps))
            if (ip.i("state", 4) == 2 && ip.str("node") == nameOf(t.node) &&
                ip.str("iface") == nameOf(t.interface))
                return ipmFail(r, IPMERR_ALREADY_ASSIGNED);
        r.sim.model.erase(kNics, key);
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_NIC, [](Req& r) {
        auto t = r.get<ipm_targetIf>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kNics, nicKey(t));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC);
        r.put(nicDefOf(*o, &r.sim.model));
    });
    // A null field lists every NIC. Otherwise only NICs whose field equals value are listed.
    // summaries chooses summary records over full definitions.
    auto listNics = [](Req& r, const char* field, const QString& value, bool summaries) {
        std::vector<const Obj*> v;
        for (const auto& [k, o] : r.sim.model.kind(kNics))
            if (!field || o.str(field) == value) v.push_back(&o);
        r.putI32(int32_t(v.size()));
        for (const Obj* o : v) {
            if (summaries)
                r.put(nicSummaryOf(*o));
            else
                r.put(nicDefOf(*o, &r.sim.model));
        }
    };
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NICS, [listNics](Req& r) { listNics(r, nullptr, {}, false); });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NIC_SUMS, [listNics](Req& r) { listNics(r, nullptr, {}, true); });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NICS_BY_NODE, [listNics](Req& r) {
        auto n = r.get<rc_nodeID>();
        if (r.bad()) return;
        // An unknown node is an error, but a known node without NICs answers with a count of 0.
        if (!r.sim.model.has(kNodes, nameOf(n))) return ipmFail(r, IPMERR_NO_SUCH_NODE);
        listNics(r, "node", nameOf(n), false);
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NIC_SUMS_BY_NODE, [listNics](Req& r) {
        auto n = r.get<rc_nodeID>();
        if (r.bad()) return;
        if (!r.sim.model.has(kNodes, nameOf(n))) return ipmFail(r, IPMERR_NO_SUCH_NODE);
        listNics(r, "node", nameOf(n), true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NICS_BY_GROUP, [listNics](Req& r) {
        auto g = r.get<ipm_nicGrpID>();
        if (r.bad()) return;
        if (!r.sim.model.has(kGroups, nameOf(g))) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
        listNics(r, "group", nameOf(g), false);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_NIC_SUM, [](Req& r) {
        auto t = r.get<ipm_targetIf>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kNics, nicKey(t));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC);
        r.put(nicSummaryOf(*o));
    });
    // The whole summary is stored as base64. On reading, the record fields override node,
    // interface, usage, state, group and text, so only its other parts survive.
    s.on(IPM_COMPONENT, IPM_REQ_MOD_NIC_SUM, [](Req& r) {
        auto t = r.get<ipm_targetIf>();
        auto sum = r.get<ipm_nicSummary>();
        if (r.bad() || !r.mayChange()) return;
        Obj* o = r.sim.model.find(kNics, nicKey(t));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC);
        o->set("sum", QString::fromLatin1(wireOf(sum).toBase64()));
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_MOD_NIC_BASE_IP, [](Req& r) {
        auto t = r.get<ipm_targetIf>();
        auto base = r.get<rc_inetAddr>();
        auto second = r.get<rc_inetAddr>();
        if (r.bad() || !r.mayChange()) return;
        QString key = nicKey(t);
        Obj* o = r.sim.model.find(kNics, key);
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC);
        QString b = qs(base.addr);
        o->set("base", b == QLatin1String("0.0.0.0") ? QString() : b);
        // The model is left out here so that the group's test is not baked into the stored wire
        // data. A later nicDefOf with the model still replaces addr2 while the group is tested.
        ipm_nicDef d = nicDefOf(*o);
        d.addr2 = second;
        o->wire = wireOf(d);
        r.sim.notify(kNics, key);
        r.sim.changed(true);
    });
    // The request is only read and checked; nothing in the model changes.
    s.on(IPM_COMPONENT, IPM_REQ_UPD_STATE_MON, [](Req& r) {
        r.get<rc_nodeID>();
        r.get<rc_objectUpdateInfo>();
        if (r.bad() || !r.mayChange()) return;
    });

    // ---- NIC groups
    auto groupDef = [](bool add) {
        // The full definition goes into the wire data. Subnet and mask are also kept as fields,
        // which LIST_NIC_GROUPS_BY_SUBNET matches on.
        return [add](Req& r) {
            auto id = r.get<ipm_nicGrpID>();
            auto def = r.get<ipm_nicGroupDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kGroups, n);
            if (add && (o || n.isEmpty())) return ipmFail(r, IPMERR_NIC_GROUP_EXISTS);
            if (!add && !o) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
            Obj g = o ? *o : Obj{};
            g.set("name", n);
            g.set("desc", qs(def.description));
            g.set("subnet", qs(def.addrs3[0].addr));
            g.set("mask", qs(def.addrs3[1].addr));
            g.wire = wireOf(def);
            r.sim.model.put(kGroups, g);
            r.sim.changed(true);
        };
    };
    s.on(IPM_COMPONENT, IPM_REQ_ADD_NIC_GROUP, groupDef(true));
    s.on(IPM_COMPONENT, IPM_REQ_MOD_NIC_GROUP, groupDef(false));
    s.on(IPM_COMPONENT, IPM_REQ_DEL_NIC_GROUP, [](Req& r) {
        auto id = r.get<ipm_nicGrpID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        // Erase reports a missing group. NICs in the deleted group are left with no group, while
        // addresses are not affected.
        if (!r.sim.model.erase(kGroups, n)) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
        for (auto& [k, nic] : r.sim.model.kind(kNics))
            if (nic.str("group") == n) nic.set("group", QString());
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_REN_NIC_GROUP, [](Req& r) {
        auto from = r.get<ipm_nicGrpID>();
        auto to = r.get<ipm_nicGrpID>();
        if (r.bad() || !r.mayChange()) return;
        Obj* o = r.sim.model.find(kGroups, nameOf(from));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
        // The new name must be non-empty and not in use. The record is copied before the erase
        // because o points into the model.
        if (nameOf(to).isEmpty() || r.sim.model.has(kGroups, nameOf(to)))
            return ipmFail(r, IPMERR_NIC_GROUP_EXISTS);
        Obj g = *o;
        g.set("name", nameOf(to));
        r.sim.model.erase(kGroups, nameOf(from));
        r.sim.model.put(kGroups, g);
        // NICs follow the rename, so group references stay valid.
        for (auto& [k, nic] : r.sim.model.kind(kNics))
            if (nic.str("group") == nameOf(from)) nic.set("group", nameOf(to));
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_NIC_GROUP, [](Req& r) {
        auto id = r.get<ipm_nicGrpID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kGroups, nameOf(id));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
        r.put(groupDefOf(*o));
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_NIC_GROUP_SUM, [](Req& r) {
        auto id = r.get<ipm_nicGrpID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kGroups, nameOf(id));
        if (!o) return ipmFail(r, IPMERR_NO_SUCH_NIC_GROUP);
        r.put(groupSummaryOf(*o));
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NIC_GROUPS, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kGroups);
        // An empty collection answers with a count of 0, unlike LIST_IPS.
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all)
            r.put(groupDefOf(o));
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NIC_GROUP_SUMS, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kGroups);
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all)
            r.put(groupSummaryOf(o));
    });
    s.on(IPM_COMPONENT, IPM_REQ_LIST_NIC_GROUPS_BY_SUBNET, [](Req& r) {
        auto id = r.get<ipm_nicGrpID>(); // the subnet, in a name field
        if (r.bad()) return;
        std::vector<const Obj*> v;
        for (const auto& [k, o] : r.sim.model.kind(kGroups))
            if (o.str("subnet") == nameOf(id)) v.push_back(&o);
        // A subnet that no group has is an error, not an empty list.
        if (v.empty()) return ipmFail(r, IPMERR_NO_SUCH_SUBNET);
        r.putI32(int32_t(v.size()));
        for (const Obj* o : v)
            r.put(groupDefOf(*o));
    });

    // ---- the unplumbed NIC: one record of the domain, naming the node whose NIC is unplumbed
    static const QString kUnplumbed = QStringLiteral("unplumbed");
    // The record is created on first use with exists false, so every unplumbed handler, GET
    // included, finds one.
    auto unplumbed = [](Model& m) -> Obj& {
        Obj* o = m.find(QStringLiteral("settings"), kUnplumbed);
        if (!o) {
            Obj n;
            n.set("name", kUnplumbed);
            n.set("exists", false);
            o = &m.put(QStringLiteral("settings"), n);
        }
        return *o;
    };
    s.on(IPM_COMPONENT, IPM_REQ_CREATE_UNPLUMBED_NIC, [unplumbed](Req& r) {
        if (!r.mayChange()) return;
        // CREATE marks the NIC as existing without a node. GET still reports 0 until SET names a
        // node.
        unplumbed(r.sim.model).set("exists", true);
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_SET_UNPLUMBED_NIC, [unplumbed](Req& r) {
        auto n = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        if (!r.sim.model.has(kNodes, nameOf(n))) return ipmFail(r, IPMERR_NO_SUCH_NODE);
        Obj& u = unplumbed(r.sim.model);
        u.set("exists", true);
        u.set("node", nameOf(n));
        r.sim.changed(true);
    });
    s.on(IPM_COMPONENT, IPM_REQ_GET_UNPLUMBED_NIC, [unplumbed](Req& r) {
        Obj& u = unplumbed(r.sim.model);
        // Reports 1 only when the NIC exists and a node is named.
        r.putI32(u.f.value(QStringLiteral("exists")).toBool() && !u.str("node").isEmpty() ? 1 : 0);
        rc_nodeID n{};
        setText(n.name, u.str("node"));
        r.put(n);
    });
    s.on(IPM_COMPONENT, IPM_REQ_CLEAR_UNPLUMBED_NIC, [unplumbed](Req& r) {
        if (!r.mayChange()) return;
        Obj& u = unplumbed(r.sim.model);
        // Clears the node but leaves exists set.
        u.set("node", QString());
        r.sim.changed(true);
    });
    // Only calls mayChange; the model is not changed.
    s.on(IPM_COMPONENT, IPM_REQ_UNLOCK_UNPLUMBED, [](Req& r) { r.mayChange(); });
}

// ---- faults on demand: a NIC stops answering, and comes back

QString ipmControl(Sim& sim, const QStringList& args) {
    // Commands are case-insensitive. An empty reply means the command is not one of these two.
    // Both need exactly a node and an interface.
    const QString cmd = args.value(0).toLower();
    if (cmd != QLatin1String("failnic") && cmd != QLatin1String("recovernic")) return {};
    if (args.size() != 3) return QStringLiteral("ERROR %1 needs a node and an interface").arg(cmd);
    const QString node = args[1], iface = args[2], key = Model::key2(node, iface);
    Obj* nic = sim.model.find(kNics, key);
    if (!nic) return QStringLiteral("ERROR no NIC \"%1\" on node \"%2\"").arg(iface, node);
    const bool fail = cmd == QLatin1String("failnic");
    // The failed flag pins the NIC: the reset in MOD_NIC and its delayed alive step both skip
    // failed NICs. Recover makes it alive at once.
    nic->set("failed", fail);
    nic->set("state", fail ? IPM_NIC_NO_RESPONSE : IPM_NIC_ALIVE);
    const ipm_nicDef def = nicDefOf(*nic, &sim.model);
    sim.notify(kNics, key);

    // Where the addresses of a failed NIC go: its fixed target, else an alive standby NIC of the
    // node in the same group, when NIC-to-NIC fail-over is on; otherwise their path has failed.
    QString to;
    // A target is sought only on failure with NIC-to-NIC fail-over on. Candidates are alive NICs
    // of the same node other than this one. With a fixed target, only the interface named
    // failTarget qualifies; otherwise a standby NIC in the same group does. The first match in map
    // order is taken.
    if (fail && def.nicToNic) {
        for (const auto& [k, other] : sim.model.kind(kNics)) {
            if (other.str("node") != node || other.str("iface") == iface) continue;
            if (other.i("state", 2) != IPM_NIC_ALIVE) continue;
            const bool fixed = def.fixedTarget && other.str("iface") == nameOf(def.failTarget);
            const bool standby = !def.fixedTarget && other.i("usage", 1) == IPM_NIC_STANDBY &&
                                 other.str("group") == nic->str("group");
            if (fixed || standby) {
                to = other.str("iface");
                break;
            }
        }
    }
    int moved = 0, failed = 0, back = 0;
    // Only addresses on this node and interface are touched, and those in states 1 or 3 are
    // skipped. Moved addresses keep their node and state and change only their interface. Recovery
    // brings back only addresses left in no-response state, not ones moved to another NIC.
    for (auto& [k, ip] : sim.model.kind(kIps)) {
        if (ip.str("node") != node || ip.str("iface") != iface) continue;
        const int st = ip.i("state", 4);
        if (fail && st == IPM_ADDR_ASSIGNED) {
            if (!to.isEmpty()) {
                ip.set("iface", to);
                moved++;
            } else {
                ip.set("state", IPM_ADDR_NO_RESPONSE);
                failed++;
            }
        } else if (!fail && st == IPM_ADDR_NO_RESPONSE) {
            ip.set("state", IPM_ADDR_ASSIGNED);
            back++;
        } else {
            continue;
        }
        sim.notify(kIps, ip.str("name"));
    }
    sim.changed(true);
    if (!fail)
        return QStringLiteral("OK NIC %1 on %2 recovered, %3 addresses back").arg(iface, node).arg(back);
    // For example: "OK NIC eth0 on node001 failed, 2 addresses moved to eth1, 0 path failed". When
    // no target was found, "-" stands in its place.
    return QStringLiteral("OK NIC %1 on %2 failed, %3 addresses moved to %4, %5 path failed")
        .arg(iface, node)
        .arg(moved)
        .arg(to.isEmpty() ? QStringLiteral("-") : to)
        .arg(failed);
}

} // namespace sim
