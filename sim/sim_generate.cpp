// Large generated domains (for benchmarks), and the rule trace helpers.
#include <QDateTime>

#include "sim.h"
#include "sim_ard.h"

namespace sim {

// Builds an Obj by calling set once per field, in the order listed. If a key appears twice, the
// later value goes through set again, and what that does is up to set.
static Obj obj(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    Obj o;
    for (const auto& [k, v] : fields) o.set(k, v);
    return o;
}

// Reads comma-separated key=value pairs and checks them. It then builds a separate Model g and
// moves it into m only at the very end, so m is left untouched whenever false is returned. Empty
// params give the defaults: 3 nodes, 10 groups, 1 process and 1 address per group, port 7100 and 0
// per cent offline.
bool generateModel(const QString& params, Model& m, QString* why) {
    int nodes = 3, groups = 10, procs = 1, ips = 1, port = 7100, offline = 0;
    QString domain = QStringLiteral("gen");
    // Empty items are skipped, so a trailing comma or "nodes=5,,groups=2" is still accepted.
    for (const QString& item : params.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An item must split into exactly two parts: "a=b=c" and "nodes" are both rejected.
        QStringList kv = item.split(QLatin1Char('='));
        if (kv.size() != 2) {
            if (why) *why = QStringLiteral("generator: \"%1\" is not key=value").arg(item);
            return false;
        }
        const QString k = kv[0].trimmed();
        if (k == QLatin1String("domain")) {
            domain = kv[1].trimmed();
            if (domain.isEmpty() || domain.size() > 14) {
                if (why) *why = QStringLiteral("generator: domain names have 1 to 14 characters");
                return false;
            }
            continue;
        }
        // The key is looked up before the number is checked, so an unknown key is reported as
        // unknown even when its value is not a number.
        bool ok = false;
        int v = kv[1].trimmed().toInt(&ok);
        int* dst = k == QLatin1String("nodes")    ? &nodes
                   : k == QLatin1String("groups") ? &groups
                   : k == QLatin1String("procs")  ? &procs
                   : k == QLatin1String("ips")    ? &ips
                   : k == QLatin1String("port")    ? &port
                   : k == QLatin1String("offline") ? &offline
                                                   : nullptr;
        if (!dst) {
            if (why) *why = QStringLiteral("generator: unknown key \"%1\" (nodes, groups, procs, ips, port, offline, domain)").arg(k);
            return false;
        }
        if (!ok || v < 0) {
            if (why) *why = QStringLiteral("generator: \"%1\" needs a number >= 0").arg(k);
            return false;
        }
        *dst = v;
    }
    // Negative values were already refused per key, so only the upper bounds and the lower bounds
    // of nodes and port remain. groups=0 is allowed and gives a domain with no resource groups.
    if (nodes < 1 || nodes > 254 || groups > 100000 || procs > 20 || ips > 20 || port < 1 || port > 65535 ||
        offline > 100) {
        if (why)
            *why = QStringLiteral("generator: nodes 1-254, groups up to 100000, procs and ips up to 20, port 1-65535, "
                                  "offline 0-100 (per cent)");
        return false;
    }
    Model g;
    // The domain's creation time is set ninety days before now.
    QJsonObject root{{QStringLiteral("domain"), domain}, {QStringLiteral("port"), port},
                     {QStringLiteral("created"), QDateTime::currentSecsSinceEpoch() - 90 * 86400}};
    if (!g.fromJson(root, why)) return false;
    QStringList names;
    for (int i = 1; i <= nodes; i++) {
        // Node names are zero-padded to three digits: i=7 gives "node007".
        QString n = QStringLiteral("node%1").arg(i, 3, 10, QLatin1Char('0'));
        names << n;
        g.put(QStringLiteral("nodes"),
              obj({{"name", n}, {"index", i}, {"type", i % 3 == 0 ? 1 : 0}, {"state", 2}, {"os", "Linux"},
                   {"osVersion", "6.1"}, {"arch", "x86_64"}, {"mem", 16384}, {"vmem", 32768},
                   {"addrs", QJsonArray{QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1)}}}));
        g.put(QStringLiteral("nics"), obj({{"node", n}, {"iface", "eth0"}, {"group", "public"}, {"usage", 1}, {"state", 2},
                                           {"base", QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1)}}));
    }
    g.put(QStringLiteral("nicgroups"), obj({{"name", "public"}, {"desc", "Public network"}, {"subnet", "10.0.0.0"}, {"mask", "255.0.0.0"}}));
    g.put(QStringLiteral("users"), obj({{"name", "admin"}, {"node", "*"}, {"desc", "Full access"}, {"rights", 15}}));
    g.put(QStringLiteral("users"), obj({{"name", "guest"}, {"node", "*"}, {"desc", "Read only"}, {"rights", 1}}));
    g.put(QStringLiteral("rulefolders"), obj({{"name", "main"}, {"desc", "Custom rules"}}));
    g.put(QStringLiteral("rulefolders"), obj({{"name", "Availability Rules"}, {"desc", "Resource groups"}}));
    g.put(QStringLiteral("applfolders"), obj({{"name", "main"}, {"desc", "Applications"}}));
    g.put(QStringLiteral("classes"), obj({{"name", "gen"}, {"folder", "main"}, {"desc", "Generated applications"}}));
    int ipSeq = 0;
    for (int i = 0; i < groups; i++) {
        QString name = QStringLiteral("rg%1").arg(i, 5, 10, QLatin1Char('0'));
        GroupPlan plan;
        plan.allNodes = false;
        // A group may run on up to three consecutive nodes starting at i mod nodes, wrapping
        // round. With nodes=3 and i=4 this is node002, node003, node001. The first one is the home
        // node.
        for (int k = 0; k < std::min(3, nodes); k++) plan.validNodes << names[(i + k) % nodes];
        QString home = plan.validNodes[0];
        for (int j = 0; j < ips; j++) {
            ipSeq++;
            QString addr = QStringLiteral("172.%1.%2.%3").arg(16 + ipSeq / 65000).arg((ipSeq / 250) % 260 % 256).arg(ipSeq % 250 + 1);
            QString ipName = QStringLiteral("%1_ip%2").arg(name).arg(j + 1);
            g.put(QStringLiteral("ips"), obj({{"name", ipName}, {"addr", addr}, {"desc", "Generated address"}, {"state", 2},
                                              {"node", home}, {"iface", "eth0"}}));
            plan.startup.push_back({ARD_OBJECT_IP, addr, {}, 0});
        }
        for (int j = 0; j < procs; j++) {
            QString p = QStringLiteral("%1_p%2").arg(name).arg(j + 1);
            g.put(QStringLiteral("procs"), obj({{"class", "gen"}, {"name", p}, {"desc", "Generated process"}, {"type", 0},
                                                {"state", 3}, {"node", home}, {"config", "default"}}));
            g.put(QStringLiteral("configs"), obj({{"class", "gen"}, {"proc", p}, {"name", "default"}, {"start", "/bin/true"}}));
            plan.startup.push_back({ARD_OBJECT_PROCESS, QStringLiteral("gen"), p, 0});
        }
        QJsonArray triggers{name + QStringLiteral("_NodeState"), name + QStringLiteral("_Rehost")};
        // offline per cent of the groups, spread evenly, start off-line.
        const bool down = (i + 1) * offline / 100 != i * offline / 100;
        // An offline group gets state 4, start time 0 and no node. The others get state 2, the
        // current time and the home node. For offline=25, (i+1)*25/100 steps up at i=3, 7, 11, …,
        // so those groups are the offline ones.
        g.put(QStringLiteral("rules"),
              obj({{"name", name}, {"folder", "Availability Rules"}, {"type", 2}, {"text", QString::fromUtf8(writePlan(plan))},
                   {"triggers", triggers}, {"flags", 1}, {"state", down ? 4 : 2}, {"monitoring", 1},
                   {"start", down ? 0 : QDateTime::currentSecsSinceEpoch()}, {"node", down ? QString() : home}}));
    }
    m = std::move(g);
    return true;
}

// Finds the attrs record keyed by "3" and the rule name, then scans its entries for the first
// two-element pair named zr_Trace. The rule is traced only if that pair's value is "on". A missing
// record or a missing pair means not traced.
bool Sim::ruleTraced(const QString& rule) const {
    const Obj* a = model.find(QStringLiteral("attrs"), Model::key2(QStringLiteral("3"), rule));
    if (!a) return false;
    for (const QJsonValue& e : a->f.value(QStringLiteral("entries")).toArray()) {
        QJsonArray p = e.toArray();
        if (p.size() == 2 && p[0].toString() == QLatin1String("zr_Trace")) return p[1].toString() == QLatin1String("on");
    }
    return false;
}

// Sends the line as NUL-terminated UTF-8 in an asynchronous trace message, and only for rules
// whose trace is on. For other rules the cost is just the lookup.
void Sim::ruleTrace(const QString& rule, const QString& line) {
    if (!ruleTraced(rule)) return;
    QByteArray t = line.toUtf8();
    std::vector<uint8_t> body(t.begin(), t.end());
    body.push_back(0);
    push(ASYNC_TRACE, ZR_COMP_RUM, 18, body);
}

} // namespace sim
