// Sensor, actuator and monitor manager (component 50) and attribute manager (component 70):
// triggers, state monitors, sensors, actuators, the signal triggers of resource groups, and the
// attributes and user data of nodes, processes and rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "atm_records.h"
#include "sam_records.h"
#include "sim_util.h"

namespace sim {

// Model kind names that this file's handlers share; kRules holds the same rules that the rule
// manager stores.
static const QString kMon = QStringLiteral("monitors");
static const QString kStateMon = QStringLiteral("statemons");
static const QString kSensors = QStringLiteral("sensors");
static const QString kActs = QStringLiteral("actuators");
static const QString kRules = QStringLiteral("rules");

// Fails the request with a code from the sensor and monitor manager's message table.
static void samFail(Req& r, int32_t code) { tableFail(r, SAM_message_table, code); }

// Built-in sensors may be named by a trigger without a stored sensor object, and
// SAM_REQ_DELETE_SENSOR refuses to delete them.
static bool builtInSensor(const QString& n) {
    static const QStringList names{QStringLiteral("zr_ProcState"), QStringLiteral("zr_NodeState"),
                                   QStringLiteral("zr_DataSourceState"), QStringLiteral("zr_IP_AddressState"),
                                   QStringLiteral("zr_NIC_State"), QStringLiteral("zr_RG_State"),
                                   QStringLiteral("zr_Time")};
    return names.contains(n);
}

// The kind of object a scope entry of a fixed sensor class names (the console lists data sources,
// addresses, interfaces and groups as members of those classes); "procs" for any other class.
static QString scopeKindOf(const QString& sensorClass, int32_t* missingCode) {
    // Maps each fixed class to the model kind and missing-object code. For example, "zr_Node"
    // gives "nodes" and 10014, while a class such as "web" falls through to "procs" and 10021.
    static const std::pair<const char*, std::pair<const char*, int32_t>> fixed[] = {
        {"zr_Node", {"nodes", 10014}},          {"zr_DataSource", {"datasources", 10021}},
        {"zr_IP_Address", {"ips", 10021}},      {"zr_NIC", {"nics", 10021}},
        {"zr_ResourceGroup", {"rules", 10021}}};
    for (const auto& [cls, kind] : fixed)
        if (sensorClass == QLatin1String(cls)) {
            *missingCode = kind.second;
            return QLatin1String(kind.first);
        }
    *missingCode = 10021;
    return QStringLiteral("procs");
}

// Rules that list the trigger, and whether one of them is enabled.
static QStringList rulesUsing(const Model& m, const QString& trigger, bool* enabled) {
    QStringList out;
    *enabled = false;
    // Rules are visited in the model's map order, so the returned list follows that order.
    for (const auto& [k, g] : m.kind(kRules))
        if (toStrings(g.f.value(QStringLiteral("triggers"))).contains(trigger)) {
            out << k;
            if (g.i("flags") & 13) *enabled = true;
        }
    return out;
}

// The group a signal trigger belongs to: the rule listing it, else the name before the suffix.
static QString groupOfSignal(const Model& m, const QString& trigger, const QString& suffix) {
    bool enabled = false;
    // When several rules list the trigger, the first in model order wins. With none, the suffix is
    // cut off, so "Web_Rehost" names group "Web".
    for (const QString& g : rulesUsing(m, trigger, &enabled))
        return g;
    return trigger.left(trigger.size() - suffix.size());
}

// The node a signal names: the first sensor value or text, or the monitor data text, that is a node.
static QString nodeOfSignal(const Model& m, const sam_monitorData& d) {
    QStringList candidates;
    // Candidates are tried in order: each data entry's text value, then its text, and last the
    // record's own text. Each is trimmed, and the first that is a defined node is used.
    for (uint16_t i = 0; i < d.count; i++) {
        if (d.data[i].value.type == SAM_VALUE_TEXT) candidates << qs(d.data[i].value.textValue);
        if (d.data[i].text) candidates << qs(d.data[i].text);
    }
    candidates << qs(d.text);
    for (const QString& c : candidates)
        if (m.has(QStringLiteral("nodes"), c.trimmed())) return c.trimmed();
    return {};
}

// A numeric sensor's reading at a moment: its base value moved by a slow wave of its own (a tenth
// of the base, at least 3), so that successive reads see the value change. The same sensor and
// parameter read at the same second give the same value.
static int32_t sensorReading(int32_t base, const QString& what, int64_t now) {
    // The name hash fixes the wave, so the period falls between 60 and 179 seconds and the phase
    // is under 2π. For example, base 50 gives amplitude max(3, 5) = 5, so readings stay within
    // 45..55.
    const uint h = qHash(what);
    const double period = 60.0 + double(h % 120);  // seconds
    const double phase = double(h % 628) / 100.0;
    const int amplitude = std::max(3, std::abs(base) / 10);
    const int32_t v = base + int32_t(std::lround(amplitude * std::sin(double(now) * 6.283185 / period + phase)));
    // A non-negative base is never read below zero; for example, base 2 with amplitude 3 could
    // reach -1 and is read as 0.
    return base >= 0 ? std::max(0, v) : v;
}

static QString objKey(const atm_attrObjId& id, int* kind) {
    *kind = id.kind;
    switch (id.kind) {
    case ATM_OBJ_NODE: return nameOf(id.node);
    // A process is keyed by class and name through key2, as "procs" objects are stored. An unknown
    // kind gives an empty key, which objectExists then rejects.
    case ATM_OBJ_PROCESS: return Model::key2(nameOf(id.proc.procClass), qs(id.proc.procName));
    case ATM_OBJ_RULE: return nameOf(id.rule);
    case ATM_OBJ_DOMAIN: return QStringLiteral("domain"); // the one domain: a fixed key
    default: return {};
    }
}

// False (after failing the request) when the object the attribute belongs to does not exist: the
// attribute manager answers 10015 for every kind. Kind 2 is the domain itself (always there).
static bool objectExists(Req& r, int kind, const QString& key) {
    if (kind == ATM_OBJ_DOMAIN) return true;
    const char* k = kind == ATM_OBJ_NODE ? "nodes" : kind == ATM_OBJ_PROCESS ? "procs" : kind == ATM_OBJ_RULE ? "rules" : nullptr;
    if (k && r.sim.model.has(QLatin1String(k), key)) return true;
    // A kind outside the four handled ones fails with 10036 instead of 10015.
    if (!k) r.fail(10036, QStringLiteral("Attributes are kept for the domain, nodes, processes and rules only."));
    else r.fail(10015, QStringLiteral("%1 \"%2\" is not defined.").arg(QLatin1String(kind == ATM_OBJ_NODE ? "Node" : kind == ATM_OBJ_PROCESS ? "Process" : "Rule"), key));
    return false;
}

// Creates a sensor or an actuator of a process class from its request (identifier, definition).
template <class Id, class Def>
void createClassMember(Req& r, const QString& kind) {
    auto id = r.get<Id>();
    auto def = r.get<Def>();
    if (r.bad() || !r.mayChange()) return;
    QString key = Model::key2(nameOf(id.procClass), qs(id.name));
    if (r.sim.model.has(kind, key)) return samFail(r, 5000);
    if (!r.sim.model.has(QStringLiteral("classes"), nameOf(id.procClass))) return dbFail(r, 10008);
    Obj o;
    o.set("class", nameOf(id.procClass));
    o.set("name", qs(id.name));
    o.set("desc", qs(def.description));
    o.wire = wireOf(def);
    r.sim.model.put(kind, o);
    r.sim.changed(true);
}

// Registers the trigger, sensor, actuator, state-monitor and attribute handlers on s. Each reads
// its whole request before checking r.bad().
void registerSamHandlers(Sim& s) {
    // ---- triggers
    auto monitorDef = [](bool create) {
        // Create needs a new, non-empty name. A name equal to the scenario's refuseTrigger fault
        // fails as if the local agent could not be reached. Modify needs an existing trigger that
        // no enabled rule lists.
        return [create](Req& r) {
            auto id = r.get<rc_monitorID>();
            auto def = r.get<sam_monitorDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kMon, n);
            if (create && (o || n.isEmpty())) return dbFail(r, 10000);
            if (create && n == r.sim.faults.refuseTrigger) return samFail(r, SAM_ERR_CONNECT_LOCAL_AGENT);
            if (!create) {
                if (!o) return dbFail(r, 10022);
                bool enabled = false;
                rulesUsing(r.sim.model, n, &enabled);
                if (enabled) return samFail(r, 5009);
            }
            QString sensorClass = nameOf(def.sensor.procClass), sensor = qs(def.sensor.name);
            // A trigger may name no sensor; a built-in sensor need not be stored, and any other
            // must exist in the class given.
            if (!sensor.isEmpty() && !builtInSensor(sensor) && !r.sim.model.has(kSensors, Model::key2(sensorClass, sensor)))
                return dbFail(r, 10025);
            if (def.scope.kind == SAM_SCOPE_PROCS)
                for (uint16_t i = 0; i < def.scope.count; i++) {
                    const QString cls = nameOf(def.scope.procs[i].procClass), obj = qs(def.scope.procs[i].procName);
                    int32_t missing = 10021;
                    // Each process-scope entry is checked against the kind its class implies, and
                    // missing receives that kind's failure code.
                    const QString kind = scopeKindOf(cls, &missing);
                    // An address is named by its key or by the address itself.
                    const bool found =
                        kind == QLatin1String("ips")
                            ? !ipKeyOf(r.sim.model, obj).isEmpty()
                            : r.sim.model.has(kind,
                                              kind == QLatin1String("procs") ? Model::key2(cls, obj) : obj);
                    if (!found) return dbFail(r, missing);
                }
            if (def.scope.kind == SAM_SCOPE_NODES)
                for (uint16_t i = 0; i < def.scope.count; i++)
                    if (!r.sim.model.has(QStringLiteral("nodes"), nameOf(def.scope.nodes[i]))) return dbFail(r, 10014);
            // A modify starts from the stored trigger, so fields set elsewhere, such as by a
            // scenario, survive.
            Obj m = o ? *o : Obj{};
            m.set("name", n);
            m.set("desc", qs(def.description));
            m.set("sensor", sensor);
            m.set("type", def.value1);
            m.set("flags", def.value2);
            QJsonArray scopeNodes; // the nodes a node scope names (a node in one cannot be deleted)
            if (def.scope.kind == SAM_SCOPE_NODES)
                for (uint16_t i = 0; i < def.scope.count; i++) scopeNodes.append(nameOf(def.scope.nodes[i]));
            m.set("scopeNodes", scopeNodes);
            m.wire = wireOf(def);
            r.sim.model.put(kMon, m);
            r.sim.changed(true);
        };
    };
    s.on(SAM_COMPONENT, SAM_REQ_CREATE_MONITOR, monitorDef(true));
    s.on(SAM_COMPONENT, SAM_REQ_MODIFY_MONITOR, monitorDef(false));
    auto deleteMonitor = [](bool verify) {
        // The verifying delete refuses while an enabled rule lists the trigger (5009) or while any
        // rule lists it (10038). The other variant erases the trigger even when rules still name
        // it.
        return [verify](Req& r) {
            auto id = r.get<rc_monitorID>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            if (!r.sim.model.has(kMon, n)) return dbFail(r, 10022);
            if (verify) {
                bool enabled = false;
                QStringList users = rulesUsing(r.sim.model, n, &enabled);
                if (enabled) return samFail(r, 5009);
                if (!users.isEmpty()) return dbFail(r, 10038);
            }
            r.sim.model.erase(kMon, n);
            r.sim.changed(true);
        };
    };
    s.on(SAM_COMPONENT, SAM_REQ_DELETE_MONITOR, deleteMonitor(true));
    s.on(SAM_COMPONENT, SAM_REQ_DELETE_MONITOR_NO_VERIFY, deleteMonitor(false));
    s.on(SAM_COMPONENT, SAM_REQ_GET_MONITOR_DEF, [](Req& r) {
        auto id = r.get<rc_monitorID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kMon, nameOf(id));
        if (!o) return dbFail(r, 10022);
        sam_monitorDef d{};
        // fromWire fails for a trigger that has no stored wire definition, such as one built from
        // the scenario's fields.
        if (!fromWire(o->wire, d)) {
            // A trigger of the scenario: its sensor with the class that defines it, every 10 s,
            // over everything, no test yet.
            d = sam_monitorDef{};
            setText(d.description, o->str("desc"));
            const QString sensor = o->str("sensor");
            setText(d.sensor.name, sensor);
            for (const auto& [k, s] : r.sim.model.kind(kSensors))
                if (s.str("name") == sensor) {
                    setText(d.sensor.procClass.name, s.str("class"));
                    break;
                }
            d.value1 = o->i("type");
            d.value2 = o->i("flags");
            d.value3 = sensor.isEmpty() ? 0 : 10;
            d.scope.kind = 1;
            d.testType = -1;
        }
        r.put(d);
    });
    s.on(SAM_COMPONENT, SAM_REQ_LIST_MONITORS, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kMon);
        // The count comes first, then one summary per trigger in model order; an empty table goes
        // through emptyList with 10022.
        if (emptyList(r, all.size(), 10022)) return;
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) {
            sam_monitorSummary ms{};
            setText(ms.monitor.name, o.str("name"));
            setText(ms.description, o.str("desc"));
            ms.value1 = o.i("type");
            ms.value2 = o.i("flags");
            r.put(ms);
        }
    });
    s.on(SAM_COMPONENT, SAM_REQ_DUMP_MONITOR_TABLE, [](Req& r) {
        // Only writes the trigger count to the trace; the reply carries no body.
        r.sim.trace(QStringLiteral("monitor table: %1 triggers").arg(r.sim.model.kind(kMon).size()));
    });

    // A fired trigger. The signal triggers of a resource group drive it.
    s.on(SAM_COMPONENT, SAM_REQ_SEND_RULE_MONITOR_DATA, [](Req& r) {
        auto d = r.get<sam_monitorData>();
        if (r.bad() || !r.mayChange()) return;
        QString trigger = nameOf(d.monitor);
        QString node = nodeOfSignal(r.sim.model, d);
        QString text;
        int32_t code = 0;
        static const QString rehost = QStringLiteral("_Rehost"), online = QStringLiteral("_BringOnline"),
                             offline = QStringLiteral("_TakeOffline");
        // The suffix decides the action, and _Rehost is tested first. For example,
        // "Web_BringOnline" with no rule listing it brings group "Web" on-line on the node named
        // in the data.
        if (trigger.endsWith(rehost)) {
            QString g = groupOfSignal(r.sim.model, trigger, rehost);
            // Relocation needs a defined node, while bringing on-line passes the node on even when
            // empty and leaves that case to bringOnline.
            if (node.isEmpty()) return r.fail(10014, QStringLiteral("The Rehost signal names no defined node."));
            code = r.sim.relocate(g, node, &text);
        } else if (trigger.endsWith(online)) {
            code = r.sim.bringOnline(groupOfSignal(r.sim.model, trigger, online), node, &text);
        } else if (trigger.endsWith(offline)) {
            code = r.sim.takeOffline(groupOfSignal(r.sim.model, trigger, offline), &text);
        } else if (!r.sim.model.has(kMon, trigger)) {
            return dbFail(r, 10022);
        } else {
            // Only the first data entry is shown in the event, and only when it is an integer or a
            // text.
            QString value = d.count && d.data[0].value.type == SAM_VALUE_INT ? QString::number(d.data[0].value.intValue)
                          : d.count && d.data[0].value.type == SAM_VALUE_TEXT ? qs(d.data[0].value.textValue)
                                                                             : QString();
            r.sim.postEvent(3, QStringLiteral("Trigger \"%1\" was signaled%2.").arg(trigger, value.isEmpty() ? QString() : QStringLiteral(" with \"%1\"").arg(value)), trigger);
        }
        // A group operation's non-zero code fails the request with its text; otherwise the change
        // is recorded.
        if (code) return r.fail(code, text);
        r.sim.changed(true);
    });

    // ---- sensors and actuators of a class. Every process class has the built-in process state
    // sensor; the class of the node proxies (named like the domain) the node state sensor too.
    // Each sensor and actuator says whether it takes a parameter (0 no, 1 optional, 2 required)
    // and what the parameter means.
    auto listOf = [](const QString& kind, int32_t emptyCode, bool sensors) {
        return [kind, emptyCode, sensors](Req& r) {
            auto cls = r.get<rc_procClassID>();
            if (r.bad()) return;
            const QString clsName = nameOf(cls);
            std::vector<Obj> v;
            // Built-in sensors are added only for a defined class, and they come before the
            // class's stored sensors. They carry no "param", so they report 0 (no parameter).
            if (sensors && r.sim.model.has(QStringLiteral("classes"), clsName)) {
                Obj proc;
                proc.set("name", QStringLiteral("zr_ProcState"));
                proc.set("desc", QStringLiteral("State of the process"));
                v.push_back(proc);
                if (clsName == r.sim.model.domain) {
                    Obj node;
                    node.set("name", QStringLiteral("zr_NodeState"));
                    node.set("desc", QStringLiteral("State of the node"));
                    v.push_back(node);
                }
            }
            for (const auto& [k, o] : r.sim.model.kind(kind))
                if (o.str("class") == clsName) v.push_back(o);
            // An empty result goes through emptyList with the code for the kind (10025 for
            // sensors, 10019 for actuators).
            if (emptyList(r, v.size(), emptyCode)) return;
            r.putI32(int32_t(v.size()));
            for (const Obj& o : v) {
                if (sensors) {
                    sam_sensorSummary ss{};
                    setText(ss.sensor.procClass.name, clsName);
                    setText(ss.sensor.name, o.str("name"));
                    setText(ss.description, o.str("desc"));
                    ss.value = o.i("param");
                    setText(ss.text, o.str("paramDesc"));
                    r.put(ss);
                } else {
                    sam_actuatorSummary as{};
                    setText(as.actuator.procClass.name, clsName);
                    setText(as.actuator.name, o.str("name"));
                    setText(as.description, o.str("desc"));
                    as.value = o.i("param");
                    setText(as.text, o.str("paramDesc"));
                    r.put(as);
                }
            }
        };
    };
    s.on(SAM_COMPONENT, SAM_REQ_LIST_SENSORS, listOf(kSensors, 10025, true));
    s.on(SAM_COMPONENT, SAM_REQ_LIST_ACTUATORS, listOf(kActs, 10019, false));
    s.on(SAM_COMPONENT, SAM_REQ_GET_SENSOR_DEF, [](Req& r) {
        auto id = r.get<sam_sensorID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kSensors, Model::key2(nameOf(id.procClass), qs(id.name)));
        if (!o) return dbFail(r, 10025);
        sam_sensorDef d{};
        // The description stored on the object replaces the one decoded from wire.
        fromWire(o->wire, d);
        setText(d.description, o->str("desc"));
        r.put(d);
    });
    s.on(SAM_COMPONENT, SAM_REQ_GET_ACTUATOR_DEF, [](Req& r) {
        auto id = r.get<sam_actuatorID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kActs, Model::key2(nameOf(id.procClass), qs(id.name)));
        if (!o) return dbFail(r, 10019);
        sam_actuatorDef d{};
        fromWire(o->wire, d);
        setText(d.description, o->str("desc"));
        r.put(d);
    });
    s.on(SAM_COMPONENT, SAM_REQ_CREATE_SENSOR,
         [](Req& r) { createClassMember<sam_sensorID, sam_sensorDef>(r, kSensors); });
    s.on(SAM_COMPONENT, SAM_REQ_CREATE_ACTUATOR,
         [](Req& r) { createClassMember<sam_actuatorID, sam_actuatorDef>(r, kActs); });
    s.on(SAM_COMPONENT, SAM_REQ_DELETE_SENSOR, [](Req& r) {
        auto id = r.get<sam_sensorID>();
        if (r.bad() || !r.mayChange()) return;
        // A built-in name is refused before anything else is checked, whatever class is given.
        if (builtInSensor(qs(id.name))) return samFail(r, 5012);
        if (!r.sim.model.has(QStringLiteral("classes"), nameOf(id.procClass))) return dbFail(r, 10008);
        const QString key = Model::key2(nameOf(id.procClass), qs(id.name));
        if (!r.sim.model.has(kSensors, key)) return dbFail(r, 10025);
        for (const auto& [k, m] : r.sim.model.kind(kMon))
            if (m.str("sensor") == qs(id.name)) {
                sam_monitorDef d{};
                // A trigger of another class that watches a sensor of the same name does not count.
                if (fromWire(m.wire, d) && nameOf(d.sensor.procClass) != nameOf(id.procClass)) continue;
                return r.fail(10030, QStringLiteral("Trigger \"%1\" watches sensor \"%2\".").arg(k, qs(id.name)));
            }
        r.sim.model.erase(kSensors, key);
        r.sim.changed(true);
    });
    s.on(SAM_COMPONENT, SAM_REQ_DELETE_ACTUATOR, [](Req& r) {
        auto id = r.get<sam_actuatorID>();
        if (r.bad() || !r.mayChange()) return;
        if (!r.sim.model.has(QStringLiteral("classes"), nameOf(id.procClass))) return dbFail(r, 10008);
        // erase reports whether anything was removed, so a missing actuator fails with 10019.
        if (!r.sim.model.erase(kActs, Model::key2(nameOf(id.procClass), qs(id.name)))) return dbFail(r, 10019);
        r.sim.changed(true);
    });
    // Returns the process only if it exists (else 10021) and its state is 3, where a missing state
    // counts as 2 (else 5006). Each failure is sent before nullptr is returned.
    auto runningProc = [](Req& r, const rc_procID& p) -> const Obj* {
        const Obj* o = r.sim.model.find(QStringLiteral("procs"), Model::key2(nameOf(p.procClass), qs(p.procName)));
        if (!o) {
            dbFail(r, 10021);
            return nullptr;
        }
        if (o->i("state", 2) != 3) {
            samFail(r, 5006);
            return nullptr;
        }
        return o;
    };
    s.on(SAM_COMPONENT, SAM_REQ_GET_SENSOR_VALUE, [runningProc](Req& r) {
        auto p = r.get<rc_procID>();
        auto id = r.get<sam_sensorID>();
        const QString param = r.fixedText(512);
        if (r.bad()) return;
        QString name = qs(id.name);
        const Obj* proc = r.sim.model.find(QStringLiteral("procs"), Model::key2(nameOf(p.procClass), qs(p.procName)));
        sam_dataValue v{};
        // The process-state sensor needs the process to exist but not to be running.
        if (name == QLatin1String("zr_ProcState")) {
            if (!proc) return dbFail(r, 10021);
            v.type = SAM_VALUE_INT;
            v.intValue = proc->i("state", 2);
        } else if (name == QLatin1String("zr_NodeState") && nameOf(p.procClass) == r.sim.model.domain) {
            // A node proxy reports the state of its node.
            if (!proc) return dbFail(r, 10021);
            const Obj* node = r.sim.model.find(QStringLiteral("nodes"), qs(p.procName));
            v.type = SAM_VALUE_INT;
            // A node proxy whose node is undefined reports state 0.
            v.intValue = node ? node->i("state", 2) : 0;
        } else {
            // Other sensors are looked up under the sensor's own class, while the running check
            // uses the process identifier.
            const Obj* s = r.sim.model.find(kSensors, Model::key2(nameOf(id.procClass), name));
            if (!s) return samFail(r, 5004);
            if (!runningProc(r, p)) return;
            // A scenario's fault: the agent's refusal to read this sensor.
            if (const int code = s->i("error", 0)) return tableFail(r, SAM_message_table, code);
            QJsonValue val = s->f.value(QStringLiteral("value"));
            if (val.isString()) {
                v.type = SAM_VALUE_TEXT;
                setText(v.textValue, val.toString());
            } else {
                v.type = SAM_VALUE_INT;
                // The reading is keyed by sensor name and parameter, so different parameters of
                // one sensor move independently.
                v.intValue = sensorReading(val.toInt(0), name + QLatin1Char('/') + param, r.sim.now());
            }
            // A value of a type this release does not know (it travels without a body).
            if (s->f.contains(QStringLiteral("valueType"))) v.type = s->i("valueType");
        }
        // The value is followed by an empty string in every successful reply.
        r.put(v);
        r.putStr(QByteArray());
    });
    s.on(SAM_COMPONENT, SAM_REQ_FIRE_ACTUATOR, [runningProc](Req& r) {
        auto p = r.get<rc_procID>();
        QString act = r.fixedText(31);
        QString arg = r.fixedText(512);
        if (r.bad() || !r.mayChange()) return;
        // The actuator is looked up under the process's own class. The checks run in order:
        // actuator exists, process is running, then the scenario's error code. No reply body is
        // written.
        const Obj* a = r.sim.model.find(kActs, Model::key2(nameOf(p.procClass), act));
        if (!a) return samFail(r, 5005);
        const Obj* proc = runningProc(r, p);
        if (!proc) return;
        // A scenario's fault: the agent's refusal to fire this actuator.
        if (const int code = a->i("error", 0)) return tableFail(r, SAM_message_table, code);
        r.sim.postEvent(3, QStringLiteral("Actuator \"%1\" of \"%2\" fired%3.").arg(act, qs(p.procName), arg.isEmpty() ? QString() : QStringLiteral(" with \"%1\"").arg(arg)), qs(p.procName));
    });

    // ---- state monitors
    auto stateMonDef = [](bool create) {
        // Create needs a new, non-empty name and also honours refuseTrigger. Modify needs an
        // existing state monitor and keeps its other stored fields.
        return [create](Req& r) {
            auto id = r.get<sam_stateMonID>();
            auto def = r.get<sam_stateMonitorDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kStateMon, n);
            if (create && (o || n.isEmpty())) return dbFail(r, 10000);
            if (create && n == r.sim.faults.refuseTrigger) return samFail(r, SAM_ERR_CONNECT_LOCAL_AGENT);
            if (!create && !o) return dbFail(r, 10055);
            Obj m = o ? *o : Obj{};
            m.set("name", n);
            m.set("desc", qs(def.description));
            m.set("testType", def.value1);
            m.wire = wireOf(def);
            r.sim.model.put(kStateMon, m);
            r.sim.changed(true);
        };
    };
    s.on(SAM_COMPONENT, SAM_REQ_CREATE_STATE_MONITOR, stateMonDef(true));
    s.on(SAM_COMPONENT, SAM_REQ_MODIFY_STATE_MONITOR, stateMonDef(false));
    s.on(SAM_COMPONENT, SAM_REQ_DELETE_STATE_MONITOR, [](Req& r) {
        auto id = r.get<sam_stateMonID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        if (!r.sim.model.has(kStateMon, n)) return dbFail(r, 10055);
        // Deletion is refused while any configuration (10056) or data source (10057) lists the
        // state monitor.
        for (const auto& [k, c] : r.sim.model.kind(QStringLiteral("configs")))
            if (toStrings(c.f.value(QStringLiteral("stateMons"))).contains(n)) return dbFail(r, 10056);
        for (const auto& [k, d] : r.sim.model.kind(QStringLiteral("datasources")))
            if (toStrings(d.f.value(QStringLiteral("stateMons"))).contains(n)) return dbFail(r, 10057);
        r.sim.model.erase(kStateMon, n);
        r.sim.changed(true);
    });
    s.on(SAM_COMPONENT, SAM_REQ_GET_STATE_MONITOR_DEF, [](Req& r) {
        auto id = r.get<sam_stateMonID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kStateMon, nameOf(id));
        if (!o) return dbFail(r, 10055);
        sam_stateMonitorDef d{};
        // script must outlive r.put(d), because d.script.text points into it when no wire
        // definition decodes.
        QByteArray script = o->str("script").toUtf8();
        if (!fromWire(o->wire, d)) {
            d = sam_stateMonitorDef{};
            d.value1 = o->i("testType");
            d.script.value = 1;
            d.script.text = script.data();
        }
        setText(d.description, o->str("desc"));
        r.put(d);
    });
    // The filtered list always sends a count, possibly 0, while the unfiltered list sends an empty
    // result through emptyList with 10055.
    auto listStateMons = [](Req& r, bool byType, int32_t type) {
        std::vector<const Obj*> v;
        for (const auto& [k, o] : r.sim.model.kind(kStateMon))
            if (!byType || o.i("testType") == type) v.push_back(&o);
        if (!byType && emptyList(r, v.size(), 10055)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* o : v) {
            sam_stateMonitorSummary ss{};
            setText(ss.stateMon.name, o->str("name"));
            setText(ss.description, o->str("desc"));
            ss.value1 = o->i("testType");
            r.put(ss);
        }
    };
    s.on(SAM_COMPONENT, SAM_REQ_LIST_STATE_MONITORS, [listStateMons](Req& r) { listStateMons(r, false, 0); });
    s.on(SAM_COMPONENT, SAM_REQ_LIST_STATE_MONITORS_BY_TEST_TYPE, [listStateMons](Req& r) {
        int32_t t = r.i32();
        if (r.bad()) return;
        listStateMons(r, true, t);
    });

    // ---- attributes
    auto attrChange = [](int op) { // 0 add, 1 remove, 2 modify
        // op selects add, remove or modify. If a name appears more than once, at is its last
        // position. Adding an existing name fails with 10000, and removing or modifying a missing
        // one fails with 10036.
        return [op](Req& r) {
            auto id = r.get<atm_attrObjId>();
            auto e = r.get<rc_attrEntry>();
            if (r.bad() || !r.mayChange()) return;
            int kind = 0;
            QString key = objKey(id, &kind);
            if (!objectExists(r, kind, key)) return;
            auto attrs = objAttrs(r.sim.model, kind, key);
            QString name = qs(e.name);
            int at = -1;
            for (int i = 0; i < attrs.size(); i++)
                if (attrs[i].first == name) at = i;
            if (op == 0 && at >= 0) return r.fail(10000, QStringLiteral("Attribute \"%1\" is already defined.").arg(name));
            if (op != 0 && at < 0) return r.fail(10036, QStringLiteral("Attribute \"%1\" is not defined.").arg(name));
            // Attributes keep their insertion order, and the changed list is written back whole.
            if (op == 0) attrs.append({name, qs(e.value)});
            else if (op == 1) attrs.removeAt(at);
            else attrs[at].second = qs(e.value);
            setObjAttrs(r.sim.model, kind, key, attrs);
            r.sim.changed(true);
        };
    };
    s.on(ATM_COMPONENT, ATM_REQ_ADD_ATTR, attrChange(0));
    s.on(ATM_COMPONENT, ATM_REQ_REMOVE_ATTR, attrChange(1));
    s.on(ATM_COMPONENT, ATM_REQ_MODIFY_ATTR, attrChange(2));
    s.on(ATM_COMPONENT, ATM_REQ_LIST_OBJ_ATTRS, [](Req& r) {
        auto id = r.get<atm_attrObjId>();
        if (r.bad()) return;
        int kind = 0;
        QString key = objKey(id, &kind);
        if (!objectExists(r, kind, key)) return;
        auto attrs = objAttrs(r.sim.model, kind, key);
        if (emptyList(r, size_t(attrs.size()), 10036)) return;
        r.putI32(int32_t(attrs.size()));
        for (const auto& [n, v] : attrs) {
            rc_attrEntry e{};
            setText(e.name, n);
            setText(e.value, v);
            r.put(e);
        }
    });
    s.on(ATM_COMPONENT, ATM_REQ_LIST_OBJS_BY_ATTR, [](Req& r) {
        auto e = r.get<rc_attrEntry>();
        if (r.bad()) return;
        std::vector<atm_attrObjId> v;
        // Walks every attribute record and matches by name. An empty value in the request matches
        // any value; for example, name "owner" with no value lists every object that has an owner.
        for (const auto& [k, a] : r.sim.model.kind(QStringLiteral("attrs"))) {
            int kind = a.i("okind");
            QString id = a.str("id");
            for (const auto& [n, val] : objAttrs(r.sim.model, kind, id)) {
                if (n != qs(e.name) || (e.value[0] && val != qs(e.value))) continue;
                atm_attrObjId o{};
                o.kind = kind;
                if (kind == ATM_OBJ_NODE) setText(o.node.name, id);
                else if (kind == ATM_OBJ_RULE) setText(o.rule.name, id);
                else {
                    // Any kind other than node or rule is split at the first '/', giving the class
                    // and process name.
                    setText(o.proc.procClass.name, id.section(QLatin1Char('/'), 0, 0));
                    setText(o.proc.procName, id.section(QLatin1Char('/'), 1));
                }
                v.push_back(o);
            }
        }
        // The count is sent even when it is 0; this list does not go through emptyList.
        r.putI32(int32_t(v.size()));
        for (const auto& o : v) r.put(o);
    });
    s.on(ATM_COMPONENT, ATM_REQ_SET_USER_DATA, [](Req& r) {
        auto id = r.get<rc_id>();
        auto d = r.get<atm_userData>();
        if (r.bad() || !r.mayChange()) return;
        if (nameOf(id).isEmpty()) return r.fail(10036, QStringLiteral("User data needs a name."));
        Obj o;
        o.set("name", nameOf(id));
        o.set("type", d.type);
        // The user data bytes are copied into wire and kept with their type under the identifier's
        // name.
        o.wire = QByteArray(d.data ? d.data : "", d.length);
        r.sim.model.put(QStringLiteral("userdata"), o);
        r.sim.changed(true);
    });
    s.on(ATM_COMPONENT, ATM_REQ_GET_USER_DATA, [](Req& r) {
        auto id = r.get<rc_id>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(QStringLiteral("userdata"), nameOf(id));
        if (!o) return r.fail(10036, QStringLiteral("User data \"%1\" is not defined.").arg(nameOf(id)));
        atm_userData d{};
        d.type = o->i("type");
        // bytes is a local copy, so d.data stays valid until r.put(d) has written it.
        QByteArray bytes = o->wire;
        d.length = int32_t(bytes.size());
        d.data = bytes.data();
        r.put(d);
    });
    s.on(ATM_COMPONENT, ATM_REQ_DELETE_USER_DATA, [](Req& r) {
        auto id = r.get<rc_id>();
        if (r.bad() || !r.mayChange()) return;
        if (!r.sim.model.erase(QStringLiteral("userdata"), nameOf(id)))
            return r.fail(10036, QStringLiteral("User data \"%1\" is not defined.").arg(nameOf(id)));
        r.sim.changed(true);
    });
    s.on(ATM_COMPONENT, ATM_REQ_LIST_USER_DATA, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(QStringLiteral("userdata"));
        // The count comes first and may be 0, followed by each entry's name, type and byte length.
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) {
            atm_userDataSummary us{};
            setText(us.id.name, o.str("name"));
            us.value1 = o.i("type");
            us.value2 = int32_t(o.wire.size());
            r.put(us);
        }
    });
}

} // namespace sim
