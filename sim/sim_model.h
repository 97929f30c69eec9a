// The simulated domain: every object the agents keep, in one model shared by all node agents.
//
// Objects are grouped by kind ("nodes", "rules", "procs", ...). Each object carries its readable
// fields (a small JSON object: names, descriptions, states) and, once the console has sent a
// definition, the definition record itself in wire form, so that fields the simulator does not
// interpret come back exactly as they were sent. The model loads from and saves to one JSON file.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sim {

struct Obj {
    QJsonObject f;  // readable fields
    QByteArray wire; // definition record as last received (empty when none)

    QString str(const char* k) const { return f.value(QLatin1String(k)).toString(); }
    int i(const char* k, int dflt = 0) const { return f.value(QLatin1String(k)).toInt(dflt); }
    void set(const char* k, const QJsonValue& v) { f.insert(QLatin1String(k), v); }
};

using ObjMap = std::map<QString, Obj>;

// Every kind the model holds, with the fields that make up an object's key (joined with '/').
struct KindInfo {
    const char* kind;
    std::vector<const char*> keyFields;
};
const std::vector<KindInfo>& modelKinds();

class Model {
public:
    QString domain = QStringLiteral("demo");
    int port = 0;
    int64_t createdAt = 0; // seconds since the epoch
    int historyDays = 0;   // downtime history to synthesise for groups that have none

    // The objects of one kind (created empty on first use). Unknown kinds are a programming error.
    // Every way to change an object goes through the non-const accessors, which note what may have
    // changed (the whole kind, or one key) for the journal: see takeTouched().
    ObjMap& kind(const QString& k);
    const ObjMap& kind(const QString& k) const;

    Obj* find(const QString& k, const QString& key);
    const Obj* find(const QString& k, const QString& key) const;
    bool has(const QString& k, const QString& key) const { return find(k, key) != nullptr; }
    // Inserts or replaces an object; the key is computed from its fields.
    Obj& put(const QString& k, const Obj& o);
    bool erase(const QString& k, const QString& key);
    static QString keyOf(const QString& k, const QJsonObject& f);
    static QString key2(const QString& a, const QString& b) { return a + QLatin1Char('/') + b; }

    // The key of the managed IP address whose "addr" is addr, or an empty text. An index answers:
    // a hit is checked against the object, and a miss or a stale entry rebuilds it.
    QString ipKeyByAddress(const QString& addr) const;

    // Node names in model order (sorted by "index", then by name).
    QStringList nodeNames() const;

    QJsonObject toJson() const;
    // The document of a set of objects under the given head entries (domain, port, ...).
    static QJsonObject toJson(const std::map<QString, ObjMap>& kinds, QJsonObject head);
    // Replaces the model by the document; returns false with a reason on a malformed document.
    bool fromJson(const QJsonObject& root, QString* why);

    // Objects as they are written to the state file and the journal (the definition as "wire").
    static QJsonObject objToJson(const Obj& o);
    static Obj objFromJson(const QJsonObject& j);
    // Puts or removes one object under the given key, as the journal replays it (not noted).
    void restore(const QString& k, const QString& key, const Obj* o);

    // What may have changed since the last call: kinds handed out for change as a whole, and single
    // keys of other kinds. Both are cleared.
    struct Touched {
        std::set<QString> kinds;
        std::map<QString, std::set<QString>> keys;
        bool empty() const { return kinds.empty() && keys.empty(); }
    };
    Touched takeTouched();
    bool touched() const { return !touched_.empty(); }
    // Changes whenever the model is handed out for change or replaced: a figure derived from the
    // model stays valid while this stays the same.
    uint64_t revision() const { return revision_; }
    // Every object, by kind (what a snapshot writes).
    const std::map<QString, ObjMap>& all() const { return kinds_; }

    bool load(const QString& path, QString* why);
    // Writes a temporary file beside the target and renames it over the target.
    bool save(const QString& path, QString* why) const;

private:
    std::map<QString, ObjMap> kinds_;
    Touched touched_;
    uint64_t revision_ = 0;
    mutable QHash<QString, QString> ipByAddr_;
};

// Generation of large domains: "nodes=128,groups=10000,procs=2,ips=1" (every key optional).
bool generateModel(const QString& params, Model& m, QString* why);

// Gives every resource group without downtime records a reproducible history of `days` days.
void synthesiseHistory(Model& m, int days, int64_t now);

// Rule descriptors for groups that a scenario describes by a "plan" instead of a "text".
bool expandPlans(Model& m, QString* why);

} // namespace sim
