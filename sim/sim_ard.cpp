/*
 * Converts between a group's availability rule descriptor text and a GroupPlan, and turns the JSON
 * "plan" of each rules object in the model into such text. readPlan drives the descriptor parser
 * through PlanReader, whose callbacks fill the plan's node list and its startup and shutdown steps
 * in the order the text gives them. writePlan feeds a plan back through the descriptor writer, one
 * object record per step. expandPlans builds a GroupPlan from each rules object's JSON, writes it
 * with writePlan into the object's "text" field and removes "plan", so afterwards the model holds
 * only descriptor text.
 */
#include "sim_ard.h"

#include <cstring>

#include "gui_ard_read.h"
#include "gui_ard_write.h"
#include <QJsonArray>
#include <QJsonObject>

namespace sim {

namespace {

// Parser callbacks that fill the GroupPlan it refers to. Header options, notifications and section
// boundaries are read and dropped. errLine keeps the line of the last error the parser reports,
// and stays 0 when none is reported.
class PlanReader : public gui_AvailRuleDescriptor_Read {
public:
    explicit PlanReader(GroupPlan& p) : plan(p) {}
    GroupPlan& plan;
    int errLine = 0;

    void ReadARD_BEGIN_HEADER() override {}
    int ReadARD_VERSION(int) override { return 1; }
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* nodeList) override {
        // Any list type other than All leaves allNodes false, and a null node list then gives an
        // empty list rather than all nodes.
        plan.allNodes = type == ARD_HEADER_ValidNodes_All;
        plan.validNodes.clear();
        if (!plan.allNodes && nodeList)
            plan.validNodes = QString::fromUtf8(nodeList).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The console's node-group separator rows order the list; they name no node.
        plan.validNodes.removeAll(QStringLiteral("--------"));
    }
    void ReadARD_OPTIONS(int) override {}
    void ReadARD_OPTIONS2(int) override {}
    void ReadARD_NOTIFICATION(int, const char*) override {}
    void ReadARD_NOTIFICATION2(int) override {}
    void ReadARD_END_HEADER() override {}
    void ReadARD_BEGIN_STARTUP() override {}
    // Copies only the fields the simulator uses into a PlanStep: a name into a, the process name
    // into b, the delay into seconds. Script text is not read back. Object types outside these
    // cases are dropped, and a step from any section other than shutdown goes to the startup list.
    void ReadARD_OBJECT(gui_ARDSequenceType section, const gui_ARDObject& o) override {
        PlanStep s;
        s.type = o.objectType;
        switch (o.objectType) {
        case ARD_OBJECT_IP: s.a = QString::fromUtf8(o.u.ip.address); break;
        case ARD_OBJECT_DATA_SOURCE: s.a = QString::fromUtf8(o.u.dataSource.name); break;
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE:
            s.a = QString::fromUtf8(o.u.proc.className);
            s.b = QString::fromUtf8(o.u.proc.procName);
            break;
        case ARD_OBJECT_NODE_ALIAS: s.a = QString::fromUtf8(o.u.nodeAlias.name); break;
        case ARD_OBJECT_UTIL_PROC: s.a = QString::fromUtf8(o.u.utilProc.name); break;
        case ARD_OBJECT_DELAY: s.seconds = o.u.delay.time; break;
        case ARD_OBJECT_POST: s.a = QString::fromUtf8(o.u.post.message); break;
        case ARD_OBJECT_SCRIPT:
        case ARD_OBJECT_TARGETED_SCRIPT: s.a = QString::fromUtf8(o.u.script.name); break;
        default: return;
        }
        (section == gui_ARDSeq_Shutdown ? plan.shutdown : plan.startup).push_back(s);
    }
    void ReadARD_END_STARTUP() override {}
    void ReadARD_BEGIN_SHUTDOWN() override {}
    void ReadARD_END_SHUTDOWN() override {}
    void ReadARD_Error(int line) override { errLine = line; }
};

// Copies s as UTF-8 into a fixed field of n bytes, always NUL-terminated, so n must be at least 1.
// With n = 8, "abcdefghij" keeps "abcdefg" and the terminator.
void copyText(char* dst, size_t n, const QString& s) {
    QByteArray b = s.toUtf8();
    size_t len = std::min(size_t(b.size()), n - 1);
    memcpy(dst, b.constData(), len);
    dst[len] = 0;
}

} // namespace

// plan is reset before parsing, so after a failure it holds whatever the parser reported before
// the error. Success means a ParseARD result of exactly 1. errLine is written on success too, and
// is then 0 unless an error was reported.
bool readPlan(const QByteArray& text, GroupPlan& plan, int* errLine) {
    plan = GroupPlan{};
    PlanReader r(plan);
    int ok = r.ParseARD(text.constData());
    if (errLine) *errLine = r.errLine;
    return ok == 1;
}

QByteArray writePlan(const GroupPlan& plan) {
    gui_AvailRuleDescriptor_Write w;
    // The header is always version 3, with every option zero and an empty option text. For a
    // list-type plan the names are joined by single spaces, the inverse of the split in
    // ReadARD_VALID_NODES.
    w.WriteARD_BEGIN_HEADER(3);
    QByteArray nodes = plan.validNodes.join(QLatin1Char(' ')).toUtf8();
    w.WriteARD_VALID_NODES(plan.allNodes ? ARD_HEADER_ValidNodes_All : ARD_HEADER_ValidNodes_List,
                           plan.allNodes ? nullptr : nodes.constData());
    w.WriteARD_OPTIONS(0, 0, 0, 0, "");
    w.WriteARD_END_HEADER();
    auto writeSeq = [&](const std::vector<PlanStep>& seq) {
        for (const PlanStep& s : seq) {
            auto* o = new gui_ARDObject{}; // large record (the script text): keep it off the stack
            // Every step is written, even one whose type falls outside the cases below; such a
            // step goes out with only its type set.
            o->objectType = ARD_OBJECT_Type(s.type);
            switch (s.type) {
            case ARD_OBJECT_IP: copyText(o->u.ip.address, sizeof o->u.ip.address, s.a); break;
            case ARD_OBJECT_DATA_SOURCE:
                copyText(o->u.dataSource.name, sizeof o->u.dataSource.name, s.a);
                // Written steps get fixed flags that a plan has no field for: data sources get
                // relDetach 1, and processes and services get restart and shutdown 1.
                o->u.dataSource.relDetach = 1;
                break;
            case ARD_OBJECT_PROCESS:
            case ARD_OBJECT_SERVICE:
                copyText(o->u.proc.className, sizeof o->u.proc.className, s.a);
                copyText(o->u.proc.procName, sizeof o->u.proc.procName, s.b);
                o->u.proc.restart = 1;
                o->u.proc.shutdown = 1;
                break;
            case ARD_OBJECT_NODE_ALIAS: copyText(o->u.nodeAlias.name, sizeof o->u.nodeAlias.name, s.a); break;
            case ARD_OBJECT_UTIL_PROC: copyText(o->u.utilProc.name, sizeof o->u.utilProc.name, s.a); break;
            case ARD_OBJECT_DELAY: o->u.delay.time = s.seconds; break;
            case ARD_OBJECT_POST: copyText(o->u.post.message, sizeof o->u.post.message, s.a); break;
            case ARD_OBJECT_SCRIPT:
            case ARD_OBJECT_TARGETED_SCRIPT:
                copyText(o->u.script.name, sizeof o->u.script.name, s.a);
                // For scripts, b carries the script text, which readPlan does not fill back in;
                // for processes and services, b is the process name.
                copyText(o->u.script.text, sizeof o->u.script.text, s.b);
                break;
            default: break;
            }
            w.WriteARD_OBJECT(*o);
            delete o;
        }
    };
    // Startup is written before shutdown and each sequence keeps the plan's order, so reading the
    // text back gives the same order.
    w.WriteARD_BEGIN_STARTUP();
    writeSeq(plan.startup);
    w.WriteARD_END_STARTUP();
    w.WriteARD_BEGIN_SHUTDOWN();
    writeSeq(plan.shutdown);
    w.WriteARD_END_SHUTDOWN();
    return QByteArray(w.DoneWriting());
}

} // namespace sim

#include "sim_model.h"

namespace sim {

// "plan": {"nodes": ["a", "b"] (absent: all nodes), "startup": [step...], "shutdown": [step...]}
// with steps ["PROCESS", class, name], ["SERVICE", class, name], ["IP", address],
// ["DATA_SOURCE", name], ["NODE_ALIAS", name], ["UTIL_PROC", name], ["DELAY", seconds],
// ["POST", message], ["SCRIPT", name, text], ["TARGETED_SCRIPT", name, text].
static bool stepOf(const QJsonArray& a, PlanStep& s, QString* why) {
    // Maps the first element's name to an object type. Matching is case-sensitive, and a name not
    // in the table leaves type at 0, so the step is refused.
    static const std::pair<const char*, int> kinds[] = {
        {"IP", ARD_OBJECT_IP}, {"DATA_SOURCE", ARD_OBJECT_DATA_SOURCE}, {"PROCESS", ARD_OBJECT_PROCESS},
        {"SERVICE", ARD_OBJECT_SERVICE}, {"NODE_ALIAS", ARD_OBJECT_NODE_ALIAS}, {"UTIL_PROC", ARD_OBJECT_UTIL_PROC},
        {"DELAY", ARD_OBJECT_DELAY}, {"POST", ARD_OBJECT_POST}, {"SCRIPT", ARD_OBJECT_SCRIPT},
        {"TARGETED_SCRIPT", ARD_OBJECT_TARGETED_SCRIPT}};
    QString k = a.at(0).toString();
    s = PlanStep{};
    for (const auto& [name, type] : kinds)
        if (k == QLatin1String(name)) s.type = type;
    if (!s.type) {
        if (why) *why = QStringLiteral("unknown plan step \"%1\"").arg(k);
        return false;
    }
    // QJsonArray::at past the end gives an undefined value, so missing fields read as 0 or an
    // empty string: ["DELAY"] is a delay of 0 seconds, and ["PROCESS", "c"] has an empty process
    // name.
    if (s.type == ARD_OBJECT_DELAY) s.seconds = a.at(1).toInt();
    else s.a = a.at(1).toString();
    s.b = a.at(2).toString();
    return true;
}

// Each rules object with a "plan" field gets its "text" replaced by the written descriptor. The
// first bad sequence or step stops the run with false and a reason that names the group.
bool expandPlans(Model& m, QString* why) {
    for (auto& [k, o] : m.kind(QStringLiteral("rules"))) {
        if (!o.f.contains(QStringLiteral("plan"))) continue;
        QJsonObject p = o.f.value(QStringLiteral("plan")).toObject();
        GroupPlan plan;
        // An absent "nodes" means all nodes; a present but empty list means a list-type plan that
        // names no node.
        plan.allNodes = !p.contains(QStringLiteral("nodes"));
        for (const QJsonValue& n : p.value(QStringLiteral("nodes")).toArray()) plan.validNodes << n.toString();
        for (const char* seq : {"startup", "shutdown"}) {
            const QJsonValue steps = p.value(QLatin1String(seq));
            // An absent sequence reads as empty; anything present that is not an array is refused.
            if (!steps.isUndefined() && !steps.isArray()) {
                if (why)
                    *why = QStringLiteral("group \"%1\": \"%2\" is not a list of steps")
                               .arg(k, QLatin1String(seq));
                return false;
            }
            const QJsonArray list = steps.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                // Each step is a list of its own; a sequence written as one bare step
                // (["PROCESS", class, name] without the outer list) is named as such.
                PlanStep s;
                QString reason;
                // Example: "startup": ["PROCESS", "c", "n"] fails at its first element, a string,
                // with the reason group "g": startup step 1 is not a list [KIND, ...]. Step
                // numbers count from 1.
                if (!list.at(i).isArray())
                    reason = QStringLiteral("%1 step %2 is not a list [KIND, ...]")
                                 .arg(QLatin1String(seq))
                                 .arg(i + 1);
                else if (!stepOf(list.at(i).toArray(), s, &reason))
                    reason = QStringLiteral("%1 step %2: %3").arg(QLatin1String(seq)).arg(i + 1).arg(reason);
                if (!reason.isEmpty()) {
                    if (why) *why = QStringLiteral("group \"%1\": %2").arg(k, reason);
                    return false;
                }
                (QLatin1String(seq) == QLatin1String("startup") ? plan.startup : plan.shutdown).push_back(s);
            }
        }
        // The generated text replaces any "text" the object already had. "plan" is removed, so a
        // second pass skips the object.
        o.set("text", QString::fromUtf8(writePlan(plan)));
        o.f.remove(QStringLiteral("plan"));
    }
    return true;
}

} // namespace sim
