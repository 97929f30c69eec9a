/*
 * Implements the out-of-line helpers declared in sim_util.h. It copies a text into the current
 * memory scope, gives texts for the agents' database and table error codes, and converts JSON
 * string lists. It also reads and writes the attribute records kept per object, and resolves the
 * key of a managed IP address.
 */
#include "sim_util.h"

#include "mm.h"

namespace sim {

char* scopeText(const QString& s) {
    QByteArray b = s.toUtf8();
    // The copy lives in the current mm scope and is released with that scope; with no open scope
    // mm_Malloc yields null and so does this. Copying size+1 bytes takes the NUL that QByteArray
    // keeps after its data.
    char* p = static_cast<char*>(mm_Malloc(size_t(b.size()) + 1));
    if (!p) return nullptr;
    memcpy(p, b.constData(), size_t(b.size()) + 1);
    return p;
}

QString dbText(int32_t code) {
    switch (code) {
    case 10000: return QStringLiteral("Object already defined.");
    case 10008: return QStringLiteral("Class is not defined.");
    case 10014: return QStringLiteral("Node is not defined.");
    case 10016: return QStringLiteral("Configuration is not defined.");
    case 10017: return QStringLiteral("Node is in a configuration's valid node list.");
    case 10019: return QStringLiteral("Actuator is not defined.");
    case 10020: return QStringLiteral("Utility process is not defined.");
    case 10021: return QStringLiteral("Process is not defined.");
    case 10022: return QStringLiteral("Trigger is not defined.");
    case 10023: return QStringLiteral("Rule is not defined.");
    case 10025: return QStringLiteral("Sensor is not defined.");
    case 10034: return QStringLiteral("User is not defined.");
    case 10036: return QStringLiteral("No attributes are defined.");
    case 10037: return QStringLiteral("The root user cannot be deleted.");
    case 10038: return QStringLiteral("Trigger is used by a rule.");
    case 10039: return QStringLiteral("Node is in a trigger's scope.");
    case 10040: return QStringLiteral("Node is used by a resource group.");
    case 10041: return QStringLiteral("Service is not defined.");
    case 10044: return QStringLiteral("The SYSTEM user cannot be deleted.");
    case 10045: return QStringLiteral("Data source is not defined.");
    case 10047: return QStringLiteral("Volume type is not defined.");
    case 10048: return QStringLiteral("Volume type is used by a data source.");
    case 10049: return QStringLiteral("Node is in a data source's valid node list.");
    case 10050: return QStringLiteral("A data source is attached on the node.");
    case 10054: return QStringLiteral("There must always be at least one user with full access.");
    case 10055: return QStringLiteral("Monitor is not defined.");
    case 10056: return QStringLiteral("Monitor is used by a process.");
    case 10057: return QStringLiteral("Monitor is used by a data source.");
    case 10058: return QStringLiteral("Managed IP addresses are assigned to the node.");
    case 10069: return QStringLiteral("Resource group is still referenced by a trigger.");
    // Any code not listed still gets a text: 12345 gives "Database error 12345.".
    default: return QStringLiteral("Database error %1.").arg(code);
    }
}

void tableFail(Req& r, const zem_msgTable& table, int32_t code) {
    const char* t = zem_tableText(table, code);
    // When the table has no text for the code, the message falls back to "Error <code>".
    r.fail(code, t ? QString::fromUtf8(t) : QStringLiteral("Error %1").arg(code));
}

QStringList toStrings(const QJsonValue& v) {
    QStringList out;
    // A value that is not an array yields an empty list, and elements that are not strings become
    // empty strings.
    for (const QJsonValue& e : v.toArray()) out << e.toString();
    return out;
}

QList<QPair<QString, QString>> objAttrs(const Model& m, int okind, const QString& id) {
    QList<QPair<QString, QString>> out;
    // Attributes are kept as one "attrs" record per object, keyed by the kind number and the id,
    // with "entries" an array of [name, value] pairs.
    const Obj* a = m.find(QStringLiteral("attrs"), Model::key2(QString::number(okind), id));
    if (!a) return out;
    for (const QJsonValue& e : a->f.value(QStringLiteral("entries")).toArray()) {
        QJsonArray p = e.toArray();
        // Entries that are not exactly a pair are skipped rather than failing the whole list.
        if (p.size() == 2) out.append({p[0].toString(), p[1].toString()});
    }
    return out;
}

void setObjAttrs(Model& m, int okind, const QString& id, const QList<QPair<QString, QString>>& attrs) {
    QString key = Model::key2(QString::number(okind), id);
    // An empty list removes the record, so objAttrs afterwards returns empty, just as for an
    // object never given attributes.
    if (attrs.isEmpty()) {
        m.erase(QStringLiteral("attrs"), key);
        return;
    }
    Obj o;
    o.set("okind", okind);
    o.set("id", id);
    QJsonArray arr;
    // The pairs are stored in the order given.
    for (const auto& [n, v] : attrs) arr.append(QJsonArray{n, v});
    o.set("entries", arr);
    m.put(QStringLiteral("attrs"), o);
}

QString ipKeyOf(const Model& m, const QString& addrOrName) {
    static const QString kIps = QStringLiteral("ips");
    // A text that is itself the key of an "ips" record is taken as that key; only otherwise is it
    // treated as an address and looked up.
    if (m.has(kIps, addrOrName)) return addrOrName;
    return m.ipKeyByAddress(addrOrName);
}

} // namespace sim
