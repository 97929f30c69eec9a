// Rule manager (component 3): rules and rule folders, enabling, monitoring, group operations,
// verification; rule state, trace and user-defined messages.
#include <QDateTime>
#include <QPointer>

#include "rm_records.h"
#include "sim_ard.h"
#include "sim_util.h"

namespace sim {

// Model kind that holds the rules; the notifier registered in registerRumHandlers is keyed on it,
// so each notify on this kind pushes a rule-state message.
static const QString kRules = QStringLiteral("rules");
// Folder that every availability rule is filed under, whatever folder the console sent (see
// storeDef), and the one folder that inFolder treats specially.
static const QString kAvailFolder = QStringLiteral("Availability Rules");

// Builds the console's summary from a stored rule and fills in defaults for fields a scenario may
// leave out: custom type, monitoring on, and a state of unknown for custom rules or off-line for
// groups. For example, a stored group with no "state" field counts as off-line, so it reports
// start time 0 and an empty node even if "node" is set. The summary's value is always 0.
static rum_ruleSummary summaryOf(const Obj& o) {
    rum_ruleSummary s{};
    setText(s.rule.name, o.str("name"));
    setText(s.folder.name, o.str("folder"));
    setText(s.text64, o.str("desc"));
    s.stateFlags = o.i("flags");
    s.ruleType = o.i("type", RUM_RULE_CUSTOM);
    s.resourceState = o.i("state", s.ruleType == RUM_RULE_CUSTOM ? RC_RES_UNKNOWN : RC_RES_OFFLINE);
    s.flag = o.i("monitoring", 1);
    // An off-line group runs nowhere: no current node, no start time.
    const bool offline = s.ruleType != RUM_RULE_CUSTOM && s.resourceState == RC_RES_OFFLINE;
    // The stored start time is a 64-bit JSON integer, narrowed here to the summary's 32-bit field;
    // a missing value gives 0.
    s.startTime = offline ? 0 : int32_t(o.f.value(QStringLiteral("start")).toInteger(0));
    s.value = 0;
    setText(s.node, offline ? QString() : o.str("node"));
    return s;
}

// Fails the request with a code from the rule manager's message table, so the text comes from that
// table and not from here.
static void rumFail(Req& r, int32_t code) { tableFail(r, RUM_message_table, code); }

// Rules listed under a folder: the availability folder holds the groups (types 2 and 3), every
// other folder the custom rules filed in it.
static bool inFolder(const Obj& o, const QString& folder) {
    int t = o.i("type", RUM_RULE_CUSTOM);
    // Groups are chosen by type alone, so a group's stored "folder" field does not matter here.
    if (folder == kAvailFolder) return t != RUM_RULE_CUSTOM;
    return t == RUM_RULE_CUSTOM && o.str("folder") == folder;
}

// Every object a group's sequences name must be defined; false after failing the request.
static bool sequenceObjectsExist(Req& r, const GroupPlan& plan) {
    // Checks the startup sequence first, then the shutdown sequence, and stops at the first
    // undefined object, so only that one is reported. Steps of any type outside the listed cases
    // are skipped by the default branch.
    for (const auto* seq : {&plan.startup, &plan.shutdown})
        for (const PlanStep& s : *seq) {
            QString kind, key, what;
            switch (s.type) {
            case ARD_OBJECT_IP:
                kind = QStringLiteral("ips"), key = s.a, what = QStringLiteral("IP address");
                break;
            case ARD_OBJECT_DATA_SOURCE:
                kind = QStringLiteral("datasources"), key = s.a, what = QStringLiteral("Data source");
                break;
            case ARD_OBJECT_PROCESS:
            case ARD_OBJECT_SERVICE:
                // Processes and services share the "procs" kind and are keyed by class and name
                // together, as the other handlers key processes.
                kind = QStringLiteral("procs"), key = Model::key2(s.a, s.b);
                what = s.type == ARD_OBJECT_PROCESS ? QStringLiteral("Process") : QStringLiteral("Service");
                break;
            case ARD_OBJECT_NODE_ALIAS:
                kind = QStringLiteral("aliases"), key = s.a, what = QStringLiteral("Node alias");
                break;
            case ARD_OBJECT_UTIL_PROC:
                kind = QStringLiteral("utilprocs"), key = s.a, what = QStringLiteral("Utility process");
                break;
            default:
                continue;
            }
            // Addresses are resolved through ipKeyOf and count as found when it returns a
            // non-empty key; every other kind is looked up directly by its key.
            if (s.type == ARD_OBJECT_IP ? !ipKeyOf(r.sim.model, key).isEmpty() : r.sim.model.has(kind, key))
                continue;
            // Processes and services are shown as class/name, for example a step naming class
            // "web" and name "httpd" reports Process "web/httpd".
            const QString shown = s.type == ARD_OBJECT_PROCESS || s.type == ARD_OBJECT_SERVICE
                                      ? s.a + QLatin1Char('/') + s.b
                                      : s.a;
            r.fail(10021,
                   QStringLiteral("%1 \"%2\" of the group's sequences is not defined.").arg(what, shown));
            return false;
        }
    return true;
}

// Stores a definition received from the console; false after failing the request.
static bool storeDef(Req& r, const QString& name, const rum_ruleDef& def, bool avail, Obj& o) {
    // A null rule text is read as empty, so a missing text and a blank or whitespace-only text
    // both fail with 6006.
    QString text = qs(def.ruleText ? def.ruleText : "");
    if (text.trimmed().isEmpty()) {
        rumFail(r, 6006);
        return false;
    }
    // A folder name is required even for a group, though a group is then filed under the
    // availability folder.
    QString folder = nameOf(def.folder);
    if (folder.isEmpty()) {
        rumFail(r, 6007);
        return false;
    }
    QStringList triggers;
    // Each trigger must already exist as a monitor. Triggers keep the console's order, and the
    // first unknown one fails the whole request.
    for (uint16_t i = 0; i < def.triggers.count; i++) {
        QString t = nameOf(def.triggers.monitors[i]);
        if (!r.sim.model.has(QStringLiteral("monitors"), t)) {
            r.fail(10022, QStringLiteral("Trigger \"%1\" is not defined.").arg(t));
            return false;
        }
        triggers << t;
    }
    // An availability request always stores a group; otherwise the console's type is used, and 0
    // means custom. For example, a plain create with ruleType 0 stores a custom rule.
    int type = avail ? RUM_RULE_AVAIL : (def.ruleType ? def.ruleType : RUM_RULE_CUSTOM);
    // Only the availability type has its text parsed as a group plan; other types are stored as
    // text without a check.
    if (type == RUM_RULE_AVAIL) {
        GroupPlan plan;
        int line = 0;
        // readPlan sets line to where the syntax error was found, and the message reports that
        // line.
        if (!readPlan(text.toUtf8(), plan, &line)) {
            r.fail(15008, QStringLiteral("Availability rule descriptor has a syntax error at line %1.").arg(line));
            return false;
        }
        for (const QString& n : plan.validNodes)
            if (!r.sim.model.has(QStringLiteral("nodes"), n)) {
                r.fail(10014, QStringLiteral("Node \"%1\" of the valid node list is not defined.").arg(n));
                return false;
            }
        if (!sequenceObjectsExist(r, plan)) return false;
    }
    // Nothing is written to o until every check has passed, so a failed request leaves the object
    // exactly as the caller passed it.
    o.set("name", name);
    o.set("folder", type == RUM_RULE_CUSTOM ? folder : kAvailFolder);
    o.set("type", type);
    o.set("text", text);
    // The console sends the description in the definition's first text.
    if (def.text64[0]) o.set("desc", qs(def.text64));
    o.set("triggers", strList(triggers));
    // Each successful store stamps the time of the change and the user of the connection;
    // GET_RULE_DEF reports both.
    o.set("modified", qint64(r.sim.now()));
    o.set("modifiedBy", r.conn.user);
    return true;
}

// Connection holding the rule lock. QPointer becomes null when its socket object is destroyed, so
// a lock held by a closed connection counts as free.
static QPointer<QTcpSocket> g_ruleLockOwner;

// Registers every rule-manager handler on s. Each handler reads all of its request fields before
// checking r.bad(), so a short request is caught before anything is looked up or changed.
void registerRumHandlers(Sim& s) {
    // The notifier captures s by reference, so the Sim must outlive it. Each change announced
    // through notify(kRules, name) sends that rule's current summary as an asynchronous message.
    s.setNotifier(kRules, [&s](const Obj& o) {
        s.push(ASYNC_RULES, ZR_COMP_RUM, RUM_MSG_RULE_STATE, Sim::encode(summaryOf(o)));
    });

    s.on(RUM_COMPONENT, RUM_REQ_CREATE_RULE_FOLDER, [](Req& r) {
        auto id = r.get<rum_ruleFolderID>();
        auto def = r.get<rum_ruleFolderDef>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        // An empty folder name fails with 6007, and an existing name fails with 10000.
        if (name.isEmpty()) return rumFail(r, 6007);
        if (r.sim.model.has(QStringLiteral("rulefolders"), name)) return dbFail(r, 10000);
        Obj o;
        o.set("name", name);
        o.set("desc", qs(def.description));
        r.sim.model.put(QStringLiteral("rulefolders"), o);
        r.sim.changed(true);
    });
    s.on(RUM_COMPONENT, RUM_REQ_DELETE_RULE_FOLDER, [](Req& r) {
        auto id = r.get<rum_ruleFolderID>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        if (!r.sim.model.has(QStringLiteral("rulefolders"), name)) return rumFail(r, 6007);
        // The folder cannot be deleted while any rule has it stored as its folder.
        for (const auto& [k, o] : r.sim.model.kind(kRules))
            if (o.str("folder") == name)
                return r.fail(10000, QStringLiteral("Rule folder \"%1\" still holds rules.").arg(name));
        r.sim.model.erase(QStringLiteral("rulefolders"), name);
        r.sim.changed(true);
    });

    // One factory serves both create requests; avail forces the new rule to be a group.
    auto create = [](bool avail) {
        return [avail](Req& r) {
            auto id = r.get<rum_ruleID>();
            auto def = r.get<rum_ruleDef>();
            if (r.bad() || !r.mayChange()) return;
            QString name = nameOf(id);
            if (name.isEmpty()) return r.fail(10023, QStringLiteral("No rule name was supplied."));
            if (r.sim.model.has(kRules, name)) return dbFail(r, 10000);
            Obj o;
            if (!storeDef(r, name, def, avail, o)) return;
            // A new rule starts disabled, with monitoring on and the starting state of its type,
            // so it must be activated separately.
            o.set("flags", 0);
            o.set("monitoring", 1);
            o.set("state", o.i("type") == RUM_RULE_CUSTOM ? RC_RES_UNKNOWN : RC_RES_OFFLINE);
            o.set("created", qint64(r.sim.now()));
            r.sim.model.put(kRules, o);
            r.sim.changed(true);
        };
    };
    s.on(RUM_COMPONENT, RUM_REQ_CREATE_RULE, create(false));
    s.on(RUM_COMPONENT, RUM_REQ_CREATE_AVAIL_RULE, create(true));

    auto modify = [](bool avail) {
        return [avail](Req& r) {
            auto id = r.get<rum_ruleID>();
            auto def = r.get<rum_ruleDef>();
            if (r.bad() || !r.mayChange()) return;
            Obj* o = r.sim.model.find(kRules, nameOf(id));
            if (!o) return dbFail(r, 10023);
            // A rule, group or custom, is changed only while disabled: its triggers are fixed while
            // it runs.
            if (rum_ruleIsEnabled(o->i("flags"))) return rumFail(r, RUMERR_RULE_RUNNING);
            // Work on a copy, so a failed storeDef leaves the stored rule untouched. Starting from
            // the stored object also keeps its flags, state, monitoring and creation time.
            Obj copy = *o;
            // A stored group stays a group even when changed through the plain modify request,
            // while a custom rule changed through the availability request becomes a group.
            if (!storeDef(r, nameOf(id), def, avail || o->i("type") == RUM_RULE_AVAIL, copy)) return;
            *o = copy;
            r.sim.changed(true);
        };
    };
    s.on(RUM_COMPONENT, RUM_REQ_MODIFY_RULE, modify(false));
    s.on(RUM_COMPONENT, RUM_REQ_MODIFY_AVAIL_RULE, modify(true));

    s.on(RUM_COMPONENT, RUM_REQ_DELETE_RULE, [](Req& r) {
        auto id = r.get<rum_ruleID>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        Obj* o = r.sim.model.find(kRules, name);
        if (!o) return dbFail(r, 10023);
        // An enabled rule cannot be deleted. Deleting one also removes its downtime record and
        // stores an empty attribute list for it.
        if (rum_ruleIsEnabled(o->i("flags"))) return rumFail(r, RUMERR_RULE_RUNNING);
        r.sim.model.erase(kRules, name);
        r.sim.model.erase(QStringLiteral("downtime"), name);
        setObjAttrs(r.sim.model, 3, name, {});
        r.sim.changed(true);
    });

    s.on(RUM_COMPONENT, RUM_REQ_GET_RULE_DEF, [](Req& r) {
        auto id = r.get<rum_ruleID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kRules, nameOf(id));
        if (!o) return dbFail(r, 10023);
        // def.ruleText and def.triggers.monitors point into the locals text and mons, so both must
        // stay alive until r.put(def) has written the reply.
        rum_ruleDef def{};
        setText(def.text64, o->str("desc"));
        def.ruleType = o->i("type", RUM_RULE_CUSTOM);
        setText(def.folder.name, o->str("folder"));
        QByteArray text = o->str("text").toUtf8();
        def.ruleText = text.data();
        QStringList trig = toStrings(o->f.value(QStringLiteral("triggers")));
        std::vector<rc_monitorID> mons(size_t(trig.size()));
        for (int i = 0; i < trig.size(); i++) setText(mons[size_t(i)].name, trig[i]);
        def.triggers.count = uint16_t(mons.size());
        def.triggers.monitors = mons.empty() ? nullptr : mons.data();
        // A rule without a "modified" time reports the model's creation time, and a rule without a
        // "created" time reports its modified time.
        int64_t modified = o->f.value(QStringLiteral("modified")).toInteger(r.sim.model.createdAt);
        // "Www Mmm dd hh:mm:ss yyyy\n", as ctime writes it.
        QString ct = QDateTime::fromSecsSinceEpoch(modified).toString(QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
        setText(def.timeText, ct + QLatin1Char('\n'));
        // Both times are seconds since the epoch, narrowed to the record's 32-bit fields.
        def.values1[0] = int32_t(o->f.value(QStringLiteral("created")).toInteger(modified));
        def.values1[1] = int32_t(modified);
        setText(def.text32, o->str("modifiedBy"));
        r.put(def);
    });

    s.on(RUM_COMPONENT, RUM_REQ_LIST_RULES, [](Req& r) {
        auto folder = r.get<rum_ruleFolderID>();
        if (r.bad()) return;
        QString f = nameOf(folder);
        std::vector<const Obj*> rules;
        // An empty folder name matches custom rules stored with an empty folder; the availability
        // folder lists every group.
        for (const auto& [k, o] : r.sim.model.kind(kRules))
            if (inFolder(o, f)) rules.push_back(&o);
        // An empty result is handed to emptyList with 10023, which decides the reply; otherwise
        // the count comes first and then one summary per rule.
        if (emptyList(r, rules.size(), 10023)) return;
        r.putI32(int32_t(rules.size()));
        r.out.reserve(r.out.size() + rules.size() * 184);
        for (const Obj* o : rules) r.put(summaryOf(*o));
    });

    s.on(RUM_COMPONENT, RUM_REQ_GET_RULE_RT, [](Req& r) {
        auto id = r.get<rum_ruleID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kRules, nameOf(id));
        if (!o) return dbFail(r, 10023);
        // The runtime record carries the rule's current node and its stored state.
        rum_ruleRT rt{};
        setText(rt.node.name, o->str("node"));
        rt.value = o->i("state");
        r.put(rt);
    });

    s.on(RUM_COMPONENT, RUM_REQ_ACTIVATE_RULE, [](Req& r) {
        auto id = r.get<rum_ruleID>();
        r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        Obj* o = r.sim.model.find(kRules, name);
        if (!o) return dbFail(r, 10023);
        if (rum_ruleIsEnabled(o->i("flags"))) return rumFail(r, RUMERR_RULE_RUNNING);
        // A rule with no triggers cannot be enabled.
        if (toStrings(o->f.value(QStringLiteral("triggers"))).isEmpty()) return rumFail(r, RUMERR_NO_TRIGGERS_ENABLE);
        // Enabling takes two steps: the rule shows as enabling at once, and it becomes enabled one
        // simulation step later.
        o->set("flags", RUM_STATE_ENABLING);
        r.sim.notify(kRules, name);
        Sim* sim = &r.sim;
        // The timer captures the Sim pointer and the name, not the request, and looks the rule up
        // again. If the rule was deleted or its flags changed in the meantime, the timer does
        // nothing.
        r.sim.after(r.sim.step(), [sim, name] {
            Obj* g = sim->model.find(kRules, name);
            if (!g || g->i("flags") != RUM_STATE_ENABLING) return;
            g->set("flags", RUM_STATE_ENABLED);
            sim->notify(kRules, name);
            sim->postEvent(3, QStringLiteral("Rule \"%1\" is enabled.").arg(name), name);
            sim->changed(true);
        });
        r.sim.changed(true);
    });

    s.on(RUM_COMPONENT, RUM_REQ_DEACTIVATE_RULE, [](Req& r) {
        auto id = r.get<rum_ruleID>();
        if (r.bad() || !r.mayChange()) return;
        QString name = nameOf(id);
        Obj* o = r.sim.model.find(kRules, name);
        if (!o) return dbFail(r, 10023);
        if (!rum_ruleIsEnabled(o->i("flags"))) return rumFail(r, RUMERR_RULE_NOT_RUNNING);
        Sim* sim = &r.sim;
        // disable also looks the rule up by name, because it may run later from takeOffline's
        // completion, after the rule has gone.
        auto disable = [sim, name] {
            Obj* g = sim->model.find(kRules, name);
            if (!g) return;
            g->set("flags", 0);
            sim->notify(kRules, name);
            sim->postEvent(3, QStringLiteral("Rule \"%1\" is disabled.").arg(name), name);
            sim->changed(true);
        };
        // A group that is on-line goes off-line through its shutdown sequence first.
        int st = o->i("state");
        QString ignored;
        // takeOffline returning 0 means the shutdown has started, and its completion records the
        // downtime and then disables the rule. Any other return, or a group that is not on-line,
        // disables the rule at once; the error text is not used.
        if (o->i("type") == RUM_RULE_AVAIL && (st == RC_RES_ONLINE || st == RC_RES_ONLINE_PENDING)) {
            if (r.sim.takeOffline(name, &ignored, [sim, name, disable] {
                    sim->addDowntime(name, 3, 0, sim->now(), 0, QString());
                    disable();
                }) == 0)
                return;
        }
        disable();
    });

    s.on(RUM_COMPONENT, RUM_REQ_GET_RULE_LOCK, [](Req& r) {
        r.i32();
        if (r.bad() || !r.mayChange()) return;
        // If another live connection holds the lock, the request fails with 6008; a connection
        // that already holds it may ask again and succeeds.
        if (g_ruleLockOwner && g_ruleLockOwner != r.conn.sock) return rumFail(r, 6008);
        g_ruleLockOwner = r.conn.sock;
    });
    s.on(RUM_COMPONENT, RUM_REQ_RELEASE_RULE_LOCK, [](Req& r) {
        r.i32();
        if (r.bad()) return;
        // Only the holder can release the lock; with no holder the pointer is null, so the request
        // fails with 6009.
        if (g_ruleLockOwner != r.conn.sock) return rumFail(r, 6009);
        g_ruleLockOwner.clear();
    });

    s.on(RUM_COMPONENT, RUM_REQ_VERIFY_RULE, [](Req& r) {
        auto id = r.get<rc_ruleID>();
        int32_t n = r.i32();
        // The trigger list is read only to move past it; the loop stops early once the request is
        // bad.
        for (int32_t i = 0; i < n && !r.bad(); i++) r.get<rc_monitorID>();
        QByteArray text(r.str());
        r.i32(); // 1 whole rule, 2 script: both are checked the same way
        if (r.bad()) return;
        // The check runs the interpreter on the client's text: full access only.
        if (!r.hasFullAccess()) return;
        // The reply is deferred: verifyRule answers later through the callback, which sends the
        // report as NUL-terminated UTF-8 text.
        auto reply = r.defer();
        r.sim.verifyRule(nameOf(id), text, [reply](const QString& report) {
            QByteArray t = report.toUtf8();
            std::vector<uint8_t> body(t.begin(), t.end());
            body.push_back(0);
            reply(body);
        });
    });

    s.on(RUM_COMPONENT, RUM_REQ_RUN_TARGET_SCRIPT, [](Req& r) {
        QString script = qs(r.str());
        auto rule = r.get<rc_ruleID>();
        auto node = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        // The node must be defined. The reported line count is the number of newlines plus one, so
        // "a\nb" is reported as 2 lines, and the reply is always 0.
        if (!r.sim.model.has(QStringLiteral("nodes"), nameOf(node))) return dbFail(r, 10014);
        // Scripts are not run: the simulated node reports success and the event log says so.
        r.sim.postEvent(3, QStringLiteral("Script of rule \"%1\" (%2 lines) ran on node \"%3\".")
                               .arg(nameOf(rule))
                               .arg(script.count(QLatin1Char('\n')) + 1)
                               .arg(nameOf(node)),
                        nameOf(rule));
        r.putI32(0);
    });

    s.on(RUM_COMPONENT, RUM_REQ_SET_RULE_RT, [](Req& r) {
        // The folder identifier is read only to move past it. The four values are stored together
        // as one JSON array under "rt".
        r.get<rum_ruleFolderID>();
        auto id = r.get<rum_ruleID>();
        int32_t v1 = r.i32(), v2 = r.i32();
        QString text = qs(r.str());
        int32_t v3 = r.i32();
        if (r.bad() || !r.mayChange()) return;
        Obj* o = r.sim.model.find(kRules, nameOf(id));
        if (!o) return dbFail(r, 10023);
        o->set("rt", QJsonArray{v1, v2, text, v3});
        r.sim.changed(true);
    });

    auto monitoring = [](bool on) {
        return [on](Req& r) {
            auto id = r.get<rum_ruleID>();
            if (r.bad() || !r.mayChange()) return;
            QString name = nameOf(id);
            Obj* o = r.sim.model.find(kRules, name);
            if (!o) return dbFail(r, 10023);
            // A rule with no "monitoring" field counts as monitored. Asking for the state the rule
            // is already in fails: enabling again gives 6012, and disabling again gives 6013.
            if ((o->i("monitoring", 1) == 1) == on) return rumFail(r, on ? 6012 : 6013);
            o->set("monitoring", on ? 1 : 0);
            r.sim.notify(kRules, name);
            r.sim.changed(true);
        };
    };
    s.on(RUM_COMPONENT, RUM_REQ_ENABLE_RULE_MONITORING, monitoring(true));
    s.on(RUM_COMPONENT, RUM_REQ_DISABLE_RULE_MONITORING, monitoring(false));

    // Turns a group operation's result into the reply: 0 records the change, and any other code
    // fails the request with the text the operation filled in.
    auto answer = [](Req& r, int32_t code, const QString& text) {
        if (code == 0) return r.sim.changed(true);
        r.fail(code, text);
    };
    s.on(RUM_COMPONENT, RUM_REQ_BRING_GROUP_ONLINE, [answer](Req& r) {
        auto id = r.get<rum_ruleID>();
        auto node = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString text;
        // The group operations themselves are done by Sim; these handlers only read the
        // identifiers and pass the result on.
        int32_t code = r.sim.bringOnline(nameOf(id), nameOf(node), &text);
        answer(r, code, text);
    });
    s.on(RUM_COMPONENT, RUM_REQ_TAKE_GROUP_OFFLINE, [answer](Req& r) {
        auto id = r.get<rum_ruleID>();
        if (r.bad() || !r.mayChange()) return;
        QString text;
        int32_t code = r.sim.takeOffline(nameOf(id), &text);
        answer(r, code, text);
    });
    s.on(RUM_COMPONENT, RUM_REQ_RELOCATE_GROUP, [answer](Req& r) {
        auto id = r.get<rum_ruleID>();
        auto node = r.get<rc_nodeID>();
        if (r.bad() || !r.mayChange()) return;
        QString text;
        int32_t code = r.sim.relocate(nameOf(id), nameOf(node), &text);
        answer(r, code, text);
    });

    s.on(RUM_COMPONENT, RUM_REQ_SEND_USER_DEF_ASYNC_MSG, [](Req& r) {
        auto m = r.get<rum_userDefAsyncMsg>();
        if (r.bad()) return;
        // The message goes out unchanged to rule subscribers; the model is not touched, so no
        // change permission is needed.
        r.sim.push(ASYNC_RULES, ZR_COMP_RUM, RUM_MSG_USER_DEF_ASYNC, Sim::encode(m));
    });

    auto nodeUpDown = [](bool up) {
        return [up](Req& r) {
            auto node = r.get<rc_nodeID>();
            if (r.bad() || !r.mayChange()) return;
            QString n = nameOf(node);
            // The node is checked now, so an unknown node fails at once; the state change itself
            // runs from the zero-delay timer.
            if (!r.sim.model.has(QStringLiteral("nodes"), n)) return dbFail(r, 10014);
            // Answered first: the node may be the one this client talks to.
            Sim* sim = &r.sim;
            r.sim.after(0, [sim, n, up] {
                if (up) sim->recoverNode(n);
                else sim->failNode(n, 3);
            });
        };
    };
    s.on(RUM_COMPONENT, RUM_REQ_NODE_UP, nodeUpDown(true));
    s.on(RUM_COMPONENT, RUM_REQ_NODE_DOWN, nodeUpDown(false));
}

} // namespace sim
