// Application and process manager (component 20): folders, classes, processes, configurations,
// utility processes, services, start and stop, run-time records; process state messages.
#include "apm_records.h"
#include "sim_util.h"

namespace sim {

// Serves the process-manager requests from the shared model. Classes, processes, configurations
// and utility processes are objects of their own kinds, keyed by name or by class/process paths
// built with Model::key2. Each definition keeps the client's wire record in the object's wire
// field next to readable fields. The GET handlers decode that record and overlay the readable
// fields, or rebuild it from them when it does not decode. Changes commit with changed(true),
// while state changes go through notify so that a process state message is pushed. Start and stop
// only validate the request and hand over to the simulator's startProc and stopProc.
static const QString kProcs = QStringLiteral("procs");
static const QString kConfigs = QStringLiteral("configs");
static const QString kClasses = QStringLiteral("classes");
static const QString kUtil = QStringLiteral("utilprocs");
static const QString kNodes = QStringLiteral("nodes");

// procKey joins the class and process names. configKey nests the configuration name under that
// key, which LIST_CONFIGS relies on to scan a single key range.
static QString procKey(const rc_procID& p) { return Model::key2(nameOf(p.procClass), qs(p.procName)); }
static QString configKey(const apm_configID& c) { return Model::key2(procKey(c.proc), qs(c.configName)); }
static void setProcID(rc_procID& id, const Obj& p) {
    setText(id.procClass.name, p.str("class"));
    setText(id.procName, p.str("name"));
}

// summaryOf serves both the list replies and the pushed state message. A process with no stored
// state reads as APM_PROC_STOPPED.
static apm_procSummary summaryOf(const Obj& p) {
    apm_procSummary s{};
    setProcID(s.proc, p);
    setText(s.description, p.str("desc"));
    s.state = p.i("state", APM_PROC_STOPPED);
    setText(s.node.name, p.str("node"));
    s.value1 = p.i("pid", 0);                   // process id while it runs
    s.value2 = int32_t(p.f.value(QStringLiteral("started")).toDouble(0)); // start time, 0: never
    s.config.proc = s.proc;
    setText(s.config.configName, p.str("config"));
    s.procType = p.i("type", APM_TYPE_PROCESS);
    return s;
}

// Only an explicit node list yields names. Any other scope kind gives an empty list, which callers
// store as an empty "nodes" field.
static QStringList scopeNodes(const apm_procScope& sc) {
    QStringList out;
    if (sc.kind == APM_SCOPE_NODE_LIST)
        for (uint16_t i = 0; i < sc.count; i++) out << nameOf(sc.nodes[i]);
    return out;
}

// Nodes of a scope that are not defined, or empty.
static QString undefinedNode(const Model& m, const QStringList& nodes) {
    for (const QString& n : nodes)
        if (!m.has(kNodes, n)) return n;
    return {};
}

// Type 1 carries its text in path and types 2 to 4 carry it in str, where a null str reads as
// empty. Any other type gives an empty string.
static QString targetText(const rc_target& t) {
    if (t.type == 1) return qs(t.path);
    if (t.type >= 2 && t.type <= 4) return qs(t.str ? t.str : "");
    return {};
}

// Code 2013 produces the "is active." text and every other code produces "is stopping."; the
// callers here pass only 2013 or 2014.
static void procFail(Req& r, int32_t code, const QString& what, const QString& name) {
    r.fail(code, QStringLiteral("%1 \"%2\" %3").arg(what, name, code == 2013 ? QStringLiteral("is active.") : QStringLiteral("is stopping.")));
}

// A process with no "state" field is treated as stopped, so it is not active.
static bool active(const Obj& p) { return apm_procIsActive(p.i("state", APM_PROC_STOPPED)); }

void registerApmHandlers(Sim& s) {
    // Every notify for the process kind pushes that process's full summary to the connections
    // whose mask holds ASYNC_PROCS.
    s.setNotifier(kProcs, [&s](const Obj& o) {
        s.push(ASYNC_PROCS, ZR_COMP_APM, APM_MSG_PROC_STATE, Sim::encode(summaryOf(o)));
    });

    s.on(APM_COMPONENT, APM_REQ_LIST_APPL_FOLDERS, [](Req& r) {
        // An empty folder kind replies with count 0 and no error.
        const ObjMap& all = r.sim.model.kind(QStringLiteral("applfolders"));
        r.putI32(int32_t(all.size()));
        for (const auto& [k, o] : all) {
            apm_applFolderSummary f{};
            setText(f.folder.name, o.str("name"));
            setText(f.description, o.str("desc"));
            r.put(f);
        }
    });

    // ---- classes
    auto classDef = [](bool create) {
        return [create](Req& r) {
            auto id = r.get<rc_procClassID>();
            auto def = r.get<apm_procClassDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kClasses, n);
            // Create refuses an existing or empty name with 10000, and modify needs the class to
            // exist (10008). Modify starts from a copy of the stored object, so fields not set
            // below keep their values.
            if (create && (o || n.isEmpty())) return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10008);
            Obj c = o ? *o : Obj{};
            c.set("name", n);
            c.set("desc", qs(def.description));
            // An empty folder name files the class under "main".
            c.set("folder", nameOf(def.folder).isEmpty() ? QStringLiteral("main") : nameOf(def.folder));
            // GET_PROC_CLASS_DEF decodes these bytes and then overwrites the description and
            // folder from the readable fields.
            c.wire = wireOf(def);
            r.sim.model.put(kClasses, c);
            r.sim.changed(true);
        };
    };
    s.on(APM_COMPONENT, APM_REQ_CREATE_PROC_CLASS, classDef(true));
    s.on(APM_COMPONENT, APM_REQ_MODIFY_PROC_CLASS, classDef(false));
    s.on(APM_COMPONENT, APM_REQ_DELETE_PROC_CLASS, [](Req& r) {
        auto id = r.get<rc_procClassID>();
        if (r.bad() || !r.mayChange()) return;
        QString n = nameOf(id);
        if (!r.sim.model.has(kClasses, n)) return dbFail(r, 10008);
        // Deletion is refused with 10010 while any process, across all classes, still names this
        // class.
        for (const auto& [k, p] : r.sim.model.kind(kProcs))
            if (p.str("class") == n) return r.fail(10010, QStringLiteral("Class \"%1\" still has processes.").arg(n));
        r.sim.model.erase(kClasses, n);
        r.sim.changed(true);
    });
    s.on(APM_COMPONENT, APM_REQ_LIST_PROC_CLASSES, [](Req& r) {
        auto folder = r.get<apm_applFolderID>();
        if (r.bad()) return;
        std::vector<const Obj*> v;
        for (const auto& [k, c] : r.sim.model.kind(kClasses))
            if (c.str("folder") == nameOf(folder)) v.push_back(&c);
        if (emptyList(r, v.size(), 10008)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* c : v) {
            apm_procClassSummary cs{};
            setText(cs.procClass.name, c->str("name"));
            setText(cs.description, c->str("desc"));
            r.put(cs);
        }
    });
    s.on(APM_COMPONENT, APM_REQ_GET_PROC_CLASS_DEF, [](Req& r) {
        auto id = r.get<rc_procClassID>();
        if (r.bad()) return;
        const Obj* c = r.sim.model.find(kClasses, nameOf(id));
        if (!c) return dbFail(r, 10008);
        apm_procClassDef d{};
        fromWire(c->wire, d);
        setText(d.description, c->str("desc"));
        setText(d.folder.name, c->str("folder"));
        r.put(d);
    });

    // ---- processes
    auto procDef = [](bool create) {
        return [create](Req& r) {
            auto id = r.get<rc_procID>();
            auto def = r.get<apm_procDef>();
            if (r.bad() || !r.mayChange()) return;
            QString key = procKey(id);
            Obj* o = r.sim.model.find(kProcs, key);
            if (create) {
                // Create checks in order: the class must exist (10008), then the name must be new
                // and non-empty (10000). Modify needs the process to exist (10021) and refuses
                // while it is active (2013).
                if (!r.sim.model.has(kClasses, nameOf(id.procClass))) return dbFail(r, 10008);
                if (o || !id.procName[0]) return dbFail(r, 10000);
            } else {
                if (!o) return dbFail(r, 10021);
                if (active(*o)) return procFail(r, 2013, QStringLiteral("Process"), key);
            }
            Obj p = o ? *o : Obj{};
            p.set("class", nameOf(id.procClass));
            p.set("name", qs(id.procName));
            p.set("desc", qs(def.description));
            p.set("type", def.procType);
            // Only creation sets the state. A modify keeps whatever state the stored copy had.
            if (create) p.set("state", APM_PROC_STOPPED);
            // The stored record drops its attribute list. Attributes are kept apart through
            // setObjAttrs under type 1 and the process key, and GET_PROC_DEF rebuilds the list
            // from there.
            apm_procDef stored = def;
            stored.attrs = rc_attrs{};
            p.wire = wireOf(stored);
            QList<QPair<QString, QString>> attrs;
            for (uint16_t i = 0; i < def.attrs.count; i++) attrs.append({qs(def.attrs.attrs[i].name), qs(def.attrs.attrs[i].value)});
            setObjAttrs(r.sim.model, 1, key, attrs);
            r.sim.model.put(kProcs, p);
            r.sim.changed(true);
        };
    };
    s.on(APM_COMPONENT, APM_REQ_CREATE_PROC, procDef(true));
    s.on(APM_COMPONENT, APM_REQ_MODIFY_PROC, procDef(false));
    auto deleteProc = [](bool withConfigs) {
        return [withConfigs](Req& r) {
            auto id = r.get<rc_procID>();
            if (r.bad() || !r.mayChange()) return;
            QString key = procKey(id);
            Obj* o = r.sim.model.find(kProcs, key);
            if (!o) return dbFail(r, 10021);
            // A process whose class name equals the domain name is refused with 2055. This check
            // follows the existence check, so an unknown name still gets 10021.
            if (nameOf(id.procClass) == r.sim.model.domain)
                return r.fail(2055, QStringLiteral("\"%1\" is a node proxy.").arg(qs(id.procName)));
            if (active(*o)) return procFail(r, 2013, QStringLiteral("Process"), key);
            QStringList configs;
            for (const auto& [k, c] : r.sim.model.kind(kConfigs))
                if (Model::key2(c.str("class"), c.str("proc")) == key) configs << k;
            // Without withConfigs, any configuration blocks deletion with 10018. With it, every
            // configuration of the process is erased first, then the process, then its attributes
            // through an empty list.
            if (!configs.isEmpty() && !withConfigs)
                return r.fail(10018, QStringLiteral("Process \"%1\" still has configurations.").arg(key));
            for (const QString& c : configs) r.sim.model.erase(kConfigs, c);
            r.sim.model.erase(kProcs, key);
            setObjAttrs(r.sim.model, 1, key, {});
            r.sim.changed(true);
        };
    };
    s.on(APM_COMPONENT, APM_REQ_DELETE_PROC, deleteProc(false));
    s.on(APM_COMPONENT, APM_REQ_DELETE_PROC_AND_CONFIGS, deleteProc(true));
    s.on(APM_COMPONENT, APM_REQ_LIST_PROCS, [](Req& r) {
        auto id = r.get<rc_procClassID>();
        if (r.bad()) return;
        // The class "*" stands for every class (the process console lists all in one request).
        const QString cls = nameOf(id);
        // Matching is exact otherwise. A class with no processes, or an unknown class, goes to
        // emptyList with 10021.
        const bool all = cls == QStringLiteral("*");
        std::vector<const Obj*> v;
        for (const auto& [k, p] : r.sim.model.kind(kProcs))
            if (all || p.str("class") == cls) v.push_back(&p);
        if (emptyList(r, v.size(), 10021)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* p : v) r.put(summaryOf(*p));
    });
    s.on(APM_COMPONENT, APM_REQ_GET_PROC_DEF, [](Req& r) {
        auto id = r.get<rc_procID>();
        if (r.bad()) return;
        QString key = procKey(id);
        const Obj* p = r.sim.model.find(kProcs, key);
        if (!p) return dbFail(r, 10021);
        apm_procDef d{};
        fromWire(p->wire, d);
        setText(d.description, p->str("desc"));
        d.procType = p->i("type");
        auto av = objAttrs(r.sim.model, 1, key);
        // The attrs vector must outlive r.put, because d.attrs points into it. An empty list is
        // sent as count 0 with a null pointer.
        std::vector<rc_attrEntry> attrs(size_t(av.size()));
        for (int i = 0; i < av.size(); i++) {
            setText(attrs[size_t(i)].name, av[i].first);
            setText(attrs[size_t(i)].value, av[i].second);
        }
        d.attrs.count = uint16_t(attrs.size());
        d.attrs.attrs = attrs.empty() ? nullptr : attrs.data();
        r.put(d);
    });
    auto rtOf = [](const Obj& p) {
        apm_procRT rt{};
        setText(rt.node.name, p.str("node"));
        setProcID(rt.config.proc, p);
        setText(rt.config.configName, p.str("config"));
        rt.values1[0] = p.i("state", APM_PROC_STOPPED);
        // How the last start chose its parameters (0 default, 1 given, 2 the configuration's) and
        // the parameters it was given.
        rt.values1[1] = p.i("paramMode", 0);
        setText(rt.text512, p.str("params"));
        // Only the low half of the time field is filled, from the "since" value, which is 0 when
        // absent.
        rt.time.low = int32_t(p.f.value(QStringLiteral("since")).toInteger(0));
        setProcID(rt.proc, p);
        return rt;
    };
    s.on(APM_COMPONENT, APM_REQ_GET_PROC_RT, [rtOf](Req& r) {
        auto id = r.get<rc_procID>();
        if (r.bad()) return;
        const Obj* p = r.sim.model.find(kProcs, procKey(id));
        if (!p) return dbFail(r, 10021);
        r.put(rtOf(*p));
    });
    // The reply holds all process IDs first, then all run-time records in the same order, not
    // interleaved. An unknown or empty class replies with count 0 and no error.
    s.on(APM_COMPONENT, APM_REQ_LIST_PROC_RTS, [rtOf](Req& r) {
        auto id = r.get<rc_procClassID>();
        if (r.bad()) return;
        std::vector<const Obj*> v;
        for (const auto& [k, p] : r.sim.model.kind(kProcs))
            if (p.str("class") == nameOf(id)) v.push_back(&p);
        r.putI32(int32_t(v.size()));
        for (const Obj* p : v) {
            rc_procID pid{};
            setProcID(pid, *p);
            r.put(pid);
        }
        for (const Obj* p : v) r.put(rtOf(*p));
    });
    s.on(APM_COMPONENT, APM_REQ_LIST_PROCS_BY_NODE, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        // An undefined node gives 10014. A defined node with no processes replies with count 0.
        if (!r.sim.model.has(kNodes, nameOf(node))) return dbFail(r, 10014);
        std::vector<const Obj*> v;
        for (const auto& [k, p] : r.sim.model.kind(kProcs))
            if (p.str("node") == nameOf(node)) v.push_back(&p);
        r.putI32(int32_t(v.size()));
        for (const Obj* p : v) r.put(summaryOf(*p));
    });
    s.on(APM_COMPONENT, APM_REQ_GET_PROC_SUMMARY, [](Req& r) {
        auto id = r.get<rc_procID>();
        if (r.bad()) return;
        const Obj* p = r.sim.model.find(kProcs, procKey(id));
        if (!p) return dbFail(r, 10021);
        r.put(summaryOf(*p));
    });

    // ---- configurations
    auto configDef = [](bool create) {
        return [create](Req& r) {
            auto id = r.get<apm_configID>();
            auto def = r.get<apm_configDef>();
            if (r.bad() || !r.mayChange()) return;
            QString key = configKey(id);
            const Obj* proc = r.sim.model.find(kProcs, procKey(id.proc));
            Obj* o = r.sim.model.find(kConfigs, key);
            // The owning process must exist even on create. Its absence gives 10021 before the
            // duplicate and missing-configuration checks.
            if (!proc) return dbFail(r, 10021);
            if (create && (o || !id.configName[0])) return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10016);
            // A configuration may not change while its process is active and was started with this
            // configuration. Unused configurations of an active process can still be modified.
            if (!create && active(*proc) && proc->str("config") == qs(id.configName))
                return procFail(r, 2013, QStringLiteral("Configuration"), key);
            // Every listed node must be defined. 10014 names the first that is not, and nothing is
            // stored.
            QStringList nodes = scopeNodes(def.scope);
            QString bad = undefinedNode(r.sim.model, nodes);
            if (!bad.isEmpty()) return r.fail(10014, QStringLiteral("Node \"%1\" of the valid node list is not defined.").arg(bad));
            Obj c = o ? *o : Obj{};
            c.set("class", nameOf(id.proc.procClass));
            c.set("proc", qs(id.proc.procName));
            c.set("name", qs(id.configName));
            c.set("user", qs(def.userName));
            c.set("start", targetText(def.startTarget));
            c.set("nodes", strList(nodes));
            // anyNode is true for every scope kind other than an explicit list. START_PROC accepts
            // such a configuration on any node.
            c.set("anyNode", def.scope.kind != APM_SCOPE_NODE_LIST);
            c.set("autoRestart", def.autoRestart);
            c.wire = wireOf(def);
            r.sim.model.put(kConfigs, c);
            r.sim.changed(true);
        };
    };
    s.on(APM_COMPONENT, APM_REQ_CREATE_CONFIG, configDef(true));
    s.on(APM_COMPONENT, APM_REQ_MODIFY_CONFIG, configDef(false));
    s.on(APM_COMPONENT, APM_REQ_DELETE_CONFIG, [](Req& r) {
        auto id = r.get<apm_configID>();
        if (r.bad() || !r.mayChange()) return;
        QString key = configKey(id);
        if (!r.sim.model.has(kConfigs, key)) return dbFail(r, 10016);
        const Obj* proc = r.sim.model.find(kProcs, procKey(id.proc));
        // The same in-use rule as modify applies. If the process itself is gone, the configuration
        // is erased without that check.
        if (proc && active(*proc) && proc->str("config") == qs(id.configName))
            return procFail(r, 2013, QStringLiteral("Configuration"), key);
        r.sim.model.erase(kConfigs, key);
        r.sim.changed(true);
    });
    s.on(APM_COMPONENT, APM_REQ_LIST_CONFIGS, [](Req& r) {
        auto id = r.get<rc_procID>();
        if (r.bad()) return;
        // Configurations are kept by "class/process/name": those of the process are one range.
        std::vector<const Obj*> v;
        const QString proc = procKey(id);
        const QString prefix = proc + QLatin1Char('/');
        const ObjMap& all = r.sim.model.kind(kConfigs);
        // lower_bound jumps to the first key at or after "class/process/", and the loop stops at
        // the first key outside that prefix. The key2 comparison keeps only exact matches. For
        // "c/p" the scan starts at "c/p/" and stops at "c/p2/x", since '/' sorts before '2'.
        for (auto it = all.lower_bound(prefix); it != all.end() && it->first.startsWith(prefix); ++it)
            if (Model::key2(it->second.str("class"), it->second.str("proc")) == proc) v.push_back(&it->second);
        if (emptyList(r, v.size(), 10016)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* c : v) {
            apm_configSummary cs{};
            // Each summary reuses the requested process ID rather than rebuilding it from the
            // stored object.
            cs.config.proc = id;
            setText(cs.config.configName, c->str("name"));
            setText(cs.description, c->str("desc"));
            r.put(cs);
        }
    });
    s.on(APM_COMPONENT, APM_REQ_GET_CONFIG_DEF, [](Req& r) {
        auto id = r.get<apm_configID>();
        if (r.bad()) return;
        const Obj* c = r.sim.model.find(kConfigs, configKey(id));
        if (!c) return dbFail(r, 10016);
        apm_configDef d{};
        // start and nodes are declared outside the branch because d can point into them until
        // r.put has encoded it.
        QByteArray start = c->str("start").toUtf8();
        std::vector<rc_nodeID> nodes;
        // When the stored record does not decode, it is rebuilt from the readable fields. This
        // gives a type-2 start target from "start" and no stop target. The scope is an explicit
        // node list, or any node when "nodes" is empty.
        if (!fromWire(c->wire, d)) {
            d = apm_configDef{};
            setText(d.userName, c->str("user"));
            d.startTarget.type = 2;
            d.startTarget.str = start.data();
            d.stopTarget.type = 0;
            QStringList nl = toStrings(c->f.value(QStringLiteral("nodes")));
            nodes.resize(size_t(nl.size()));
            for (int i = 0; i < nl.size(); i++) setText(nodes[size_t(i)].name, nl[i]);
            d.scope.kind = nodes.empty() ? APM_SCOPE_ANY : APM_SCOPE_NODE_LIST;
            d.scope.count = uint16_t(nodes.size());
            d.scope.nodes = nodes.empty() ? nullptr : nodes.data();
            d.autoRestart = c->i("autoRestart");
        }
        r.put(d);
    });

    // ---- utility processes
    auto utilDef = [](bool create) {
        return [create](Req& r) {
            auto id = r.get<apm_utilProcID>();
            auto def = r.get<apm_utilProcDef>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(id);
            Obj* o = r.sim.model.find(kUtil, n);
            // A new utility process may not reuse the name of a "voltypes" object. That, a
            // duplicate or an empty name all give 10000.
            if (create && (o || n.isEmpty() || r.sim.model.has(QStringLiteral("voltypes"), n))) return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10020);
            QStringList nodes = scopeNodes(def.scope);
            QString bad = undefinedNode(r.sim.model, nodes);
            if (!bad.isEmpty()) return r.fail(10014, QStringLiteral("Node \"%1\" of the valid node list is not defined.").arg(bad));
            Obj u = o ? *o : Obj{};
            u.set("name", n);
            u.set("desc", qs(def.description));
            u.set("folder", nameOf(def.folder).isEmpty() ? QStringLiteral("main") : nameOf(def.folder));
            u.set("command", targetText(def.command));
            u.set("nodes", strList(nodes));
            u.wire = wireOf(def);
            r.sim.model.put(kUtil, u);
            r.sim.changed(true);
        };
    };
    s.on(APM_COMPONENT, APM_REQ_CREATE_UTIL_PROC, utilDef(true));
    s.on(APM_COMPONENT, APM_REQ_MODIFY_UTIL_PROC, utilDef(false));
    s.on(APM_COMPONENT, APM_REQ_DELETE_UTIL_PROC, [](Req& r) {
        auto id = r.get<apm_utilProcID>();
        if (r.bad() || !r.mayChange()) return;
        // erase returns false when nothing was removed, which maps to 10020.
        if (!r.sim.model.erase(kUtil, nameOf(id))) return dbFail(r, 10020);
        r.sim.changed(true);
    });
    s.on(APM_COMPONENT, APM_REQ_LIST_UTIL_PROCS, [](Req& r) {
        auto folder = r.get<apm_applFolderID>();
        if (r.bad()) return;
        std::vector<const Obj*> v;
        for (const auto& [k, u] : r.sim.model.kind(kUtil))
            if (u.str("folder") == nameOf(folder)) v.push_back(&u);
        if (emptyList(r, v.size(), 10020)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* u : v) {
            apm_utilProcSummary us{};
            setText(us.utilProc.name, u->str("name"));
            setText(us.description, u->str("desc"));
            r.put(us);
        }
    });
    s.on(APM_COMPONENT, APM_REQ_GET_UTIL_PROC_DEF, [](Req& r) {
        auto id = r.get<apm_utilProcID>();
        if (r.bad()) return;
        const Obj* u = r.sim.model.find(kUtil, nameOf(id));
        if (!u) return dbFail(r, 10020);
        apm_utilProcDef d{};
        QByteArray cmd = u->str("command").toUtf8();
        // The fallback record runs the stored command as a type-2 target with an any-node scope.
        if (!fromWire(u->wire, d)) {
            d = apm_utilProcDef{};
            setText(d.description, u->str("desc"));
            setText(d.folder.name, u->str("folder"));
            d.command.type = 2;
            d.command.str = cmd.data();
            d.scope.kind = APM_SCOPE_ANY;
        }
        r.put(d);
    });

    // ---- start and stop
    auto nodeUsable = [](Req& r, const QString& node) {
        // This check reads only the model. A node in state 2, or with no state, counts as usable
        // even when no agent listens on it.
        const Obj* n = r.sim.model.find(kNodes, node);
        if (n && n->i("state", 2) == 2) return true;
        r.fail(15001, QStringLiteral("Node \"%1\" is not defined or is not currently running an Agent.").arg(node));
        return false;
    };
    s.on(APM_COMPONENT, APM_REQ_START_PROC, [nodeUsable](Req& r) {
        auto id = r.get<rc_procID>();
        auto node = r.get<rc_nodeID>();
        // The fields are read in wire order. Only the process, the node, the mode and the 511-byte
        // parameter text are used; the other fields are consumed and dropped.
        r.i32();
        const int32_t mode = r.i32();
        const QString params = r.fixedText(511);
        r.fixedText(255);
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString key = procKey(id), n = nameOf(node);
        const Obj* p = r.sim.model.find(kProcs, key);
        if (!p) return dbFail(r, 10021);
        if (!nodeUsable(r, n)) return;
        int st = p->i("state", APM_PROC_STOPPED);
        // Stopping is checked before active, so a stopping process gets 2014 instead of 2013.
        if (st == APM_PROC_STOPPING) return procFail(r, 2014, QStringLiteral("Process"), key);
        if (apm_procIsActive(st)) return procFail(r, 2013, QStringLiteral("Process"), key);
        QString config;
        bool any = false;
        // The first configuration in key order that fits the node wins, either by anyNode or by
        // listing it. For example, with "a" listing n2 and "b" anyNode, a start on n1 picks b and
        // a start on n2 picks a.
        for (const auto& [k, c] : r.sim.model.kind(kConfigs)) {
            if (Model::key2(c.str("class"), c.str("proc")) != key) continue;
            any = true;
            if (c.f.value(QStringLiteral("anyNode")).toBool() || toStrings(c.f.value(QStringLiteral("nodes"))).contains(n)) {
                config = c.str("name");
                break;
            }
        }
        // No configuration at all gives 10016. Configurations that exist but none fits the node
        // gives 2022.
        if (!any) return dbFail(r, 10016);
        if (config.isEmpty()) return r.fail(2022, QStringLiteral("Process \"%1\" has no configuration for node \"%2\".").arg(key, n));
        // The parameters are kept, never run: the run-time record reports them.
        Obj* started = r.sim.model.find(kProcs, key);
        // Mode 3 records 1 and keeps the given text, mode 2 records 2, and any other mode records
        // 0. The text is cleared unless the mode is 3.
        started->set("paramMode", mode == 3 ? 1 : mode == 2 ? 2 : 0);
        started->set("params", mode == 3 ? params : QString());
        r.sim.startProc(key, n, config);
    });
    s.on(APM_COMPONENT, APM_REQ_STOP_PROC, [](Req& r) {
        auto id = r.get<rc_procID>();
        r.i32();
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString key = procKey(id);
        const Obj* p = r.sim.model.find(kProcs, key);
        if (!p) return dbFail(r, 10021);
        const int st = p->i("state", APM_PROC_STOPPED);
        // The checks run in order: unknown state (2029), then stopping (2014), then not active
        // (2019).
        if (st == APM_PROC_UNKNOWN) return r.fail(2029, QStringLiteral("Process \"%1\" is in an unknown state.").arg(key));
        if (st == APM_PROC_STOPPING) return procFail(r, 2014, QStringLiteral("Process"), key);
        if (!active(*p)) return r.fail(2019, QStringLiteral("Process \"%1\" is not running.").arg(key));
        r.sim.stopProc(key);
    });
    s.on(APM_COMPONENT, APM_REQ_START_UTIL_PROC, [nodeUsable](Req& r) {
        auto id = r.get<apm_utilProcID>();
        auto node = r.get<rc_nodeID>();
        r.i32();
        QString params = r.fixedText(511);
        r.i32();
        r.fixedText(255);
        r.get<rc_envVar>();
        if (r.bad() || !r.mayChange()) return;
        const Obj* u = r.sim.model.find(kUtil, nameOf(id));
        if (!u) return dbFail(r, 10020);
        QString n = nameOf(node);
        if (!nodeUsable(r, n)) return;
        QStringList nodes = toStrings(u->f.value(QStringLiteral("nodes")));
        // An empty node list lets the utility run on any usable node. Otherwise the node must be
        // listed, or the request fails with 2022.
        if (!nodes.isEmpty() && !nodes.contains(n))
            return r.fail(2022, QStringLiteral("Node \"%1\" is not in the valid node list of \"%2\".").arg(n, nameOf(id)));
        // The command is not run: the simulated node reports it in the event log.
        r.sim.postEvent(3, QStringLiteral("Utility process \"%1\" ran on node \"%2\"%3.")
                               .arg(nameOf(id), n, params.isEmpty() ? QString() : QStringLiteral(" with \"%1\"").arg(params)),
                        nameOf(id));
    });
    auto setState = [](Req& r, const QString& key, int st) {
        Obj* p = r.sim.model.find(kProcs, key);
        if (!p) return dbFail(r, 10021);
        // A state outside APM_PROC_UNKNOWN to APM_PROC_STARTING gives 2024 and nothing changes.
        // Otherwise notify pushes the new summary and schedules the model write.
        if (st < APM_PROC_UNKNOWN || st > APM_PROC_STARTING) return r.fail(2024, QStringLiteral("Invalid process state %1.").arg(st));
        p->set("state", st);
        r.sim.notify(kProcs, key);
    };
    s.on(APM_COMPONENT, APM_REQ_UI_PROC_HAS_FAILED, [setState](Req& r) {
        auto id = r.get<rc_procID>();
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        setState(r, procKey(id), APM_PROC_FAILED);
    });
    s.on(APM_COMPONENT, APM_REQ_FORCE_PROC_STATE, [setState](Req& r) {
        auto id = r.get<rc_procID>();
        int32_t st = r.i32();
        if (r.bad() || !r.mayChange()) return;
        setState(r, procKey(id), st);
    });
    // Both update requests carry a trailing integer that is read and ignored.
    auto updateState = [setState](Req& r) {
        auto id = r.get<rc_procID>();
        int32_t st = r.i32();
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        setState(r, procKey(id), st);
    };
    s.on(APM_COMPONENT, APM_REQ_UPDATE_PROC_STATE, updateState);
    s.on(APM_COMPONENT, APM_REQ_UI_UPDATE_INITIAL_PROC_STATE, updateState);
    s.on(APM_COMPONENT, APM_REQ_UI_PROC_RESPONSIVENESS_UPDATE, [setState](Req& r) {
        auto id = r.get<rc_procID>();
        int32_t responsive = r.i32();
        if (r.bad() || !r.mayChange()) return;
        // Any nonzero value sets running, and zero sets no-response.
        setState(r, procKey(id), responsive ? APM_PROC_RUNNING : APM_PROC_NO_RESPONSE);
    });
    s.on(APM_COMPONENT, APM_REQ_DUMP_TABLE, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        if (!r.sim.model.has(kNodes, nameOf(node))) return dbFail(r, 10014);
        int n = 0;
        for (const auto& [k, p] : r.sim.model.kind(kProcs)) n += p.str("node") == nameOf(node) ? 1 : 0;
        r.sim.trace(QStringLiteral("process table of %1: %2 processes").arg(nameOf(node)).arg(n));
    });

    // ---- services (Windows NT nodes only)
    auto services = [](Req& r, const QString& node, bool all) {
        std::vector<const Obj*> v;
        for (const auto& [k, sv] : r.sim.model.kind(QStringLiteral("services")))
            if (all || sv.str("node") == node) v.push_back(&sv);
        // Only the all-services list goes through emptyList. A per-node list with no services
        // replies with count 0.
        if (all && emptyList(r, v.size(), 10041)) return;
        r.putI32(int32_t(v.size()));
        for (const Obj* sv : v) {
            apm_ntServiceSummary ss{};
            setText(ss.service.name, sv->str("name"));
            setText(ss.service.node.name, sv->str("node"));
            setText(ss.text, sv->str("desc"));
            r.put(ss);
        }
    };
    s.on(APM_COMPONENT, APM_REQ_LIST_SERVICES_BY_NODE, [services](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        if (!r.sim.model.has(kNodes, nameOf(node))) return dbFail(r, 10014);
        services(r, nameOf(node), false);
    });
    s.on(APM_COMPONENT, APM_REQ_LIST_ALL_SERVICES, [services](Req& r) { services(r, QString(), true); });

    s.on(APM_COMPONENT, APM_REQ_RUN_COMMAND, [](Req& r) {
        QString command = qs(r.str());
        r.str();
        r.str();
        auto nodes = r.get<rc_nodeList>();
        if (r.bad() || !r.mayChange()) return;
        // Commands are not run: each running node reports success, any other node failure.
        std::vector<rc_nodeStatus> st(nodes.count);
        for (uint32_t i = 0; i < nodes.count; i++) {
            st[i].node = nodes.nodes[i];
            const Obj* n = r.sim.model.find(kNodes, nameOf(nodes.nodes[i]));
            st[i].status = n && n->i("state", 2) == 2 ? 0 : 1;
        }
        rc_nodeStatusList l{};
        l.count = uint32_t(st.size());
        l.nodes = st.empty() ? nullptr : st.data();
        r.put(l);
        // The event counts every requested node, not only those that reported 0.
        r.sim.postEvent(3, QStringLiteral("Command \"%1\" ran on %2 nodes.").arg(command).arg(nodes.count));
    });

    // Acknowledged with no reply body and no change to the model.
    s.on(APM_COMPONENT, APM_REQ_STATE_MON_INIT_DONE, [](Req&) {});
    s.on(APM_COMPONENT, APM_REQ_STATE_MON_GET_INIT_INFO, [](Req& r) {
        auto node = r.get<rc_nodeID>();
        if (r.bad()) return;
        std::vector<apm_stateMonProcInfo> v;
        for (const auto& [k, p] : r.sim.model.kind(kProcs))
            if (p.str("node") == nameOf(node) && active(p)) {
                apm_stateMonProcInfo pi{};
                setProcID(pi.proc, p);
                v.push_back(pi);
            }
        apm_stateMonRestartInfo info{};
        info.count = uint32_t(v.size());
        info.procs = v.empty() ? nullptr : v.data();
        r.put(info);
    });
}

} // namespace sim
