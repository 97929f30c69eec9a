/*
 * Holds the simulated domain as one ordered map per kind from modelKinds, each object keyed by its
 * kind's key fields joined with '/'. Each non-const accessor checks the kind name, throwing
 * std::logic_error on an unknown one, then records in touched_ what it may change and bumps
 * revision_. takeTouched hands those records out and clears them, which is how the journal learns
 * what to compare. restore changes objects without recording touches. fromJson checks a whole
 * document into a local map before replacing the model, and toJson, load and save convert to and
 * from that document.
 */
#include "sim_model.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace sim {

// This order is also the order of the sections toJson writes. Each entry's key fields, in order,
// make up the object key.
const std::vector<KindInfo>& modelKinds() {
    static const std::vector<KindInfo> kinds = {
        {"nodes", {"name"}},
        {"aliases", {"name"}},
        {"rulefolders", {"name"}},
        {"rules", {"name"}},
        {"applfolders", {"name"}},
        {"classes", {"name"}},
        {"procs", {"class", "name"}},
        {"configs", {"class", "proc", "name"}},
        {"utilprocs", {"name"}},
        {"services", {"name", "node"}},
        {"monitors", {"name"}},
        {"statemons", {"name"}},
        {"sensors", {"class", "name"}},
        {"actuators", {"class", "name"}},
        {"ips", {"name"}},
        {"nics", {"node", "iface"}},
        {"nicgroups", {"name"}},
        {"voltypes", {"name"}},
        {"datasources", {"name"}},
        {"users", {"name", "node"}},
        {"attrs", {"okind", "id"}},
        {"userdata", {"name"}},
        {"downtime", {"group"}},
        {"fdmaddrs", {"node"}},
        {"settings", {"name"}},
    };
    return kinds;
}

// Revisions are unique among all models, so that a model assigned from another one never shows
// the revision of a state it no longer has.
static uint64_t nextRevision() {
    // Atomic, so models on different threads still get distinct values; the first revision handed
    // out is 1.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Linear search over the kind list; a null result is what the accessors turn into
// std::logic_error.
static const KindInfo* kindInfo(const QString& k) {
    for (const auto& ki : modelKinds())
        if (k == QLatin1String(ki.kind)) return &ki;
    return nullptr;
}

// Hands out a writable reference to the whole map, so the whole kind is recorded as touched and
// the revision changes even if the caller only reads.
ObjMap& Model::kind(const QString& k) {
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    touched_.kinds.insert(k);
    revision_ = nextRevision();
    return kinds_[k];
}

// An absent kind reads as a shared empty map; nothing is inserted, so this works on a const model.
const ObjMap& Model::kind(const QString& k) const {
    static const ObjMap empty;
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    auto it = kinds_.find(k);
    return it == kinds_.end() ? empty : it->second;
}

// Numbers are written as integers and other values as strings. procs {"class": 3, "name": "x"}
// gives "3/x". A missing field contributes an empty string, giving "/x"; an unknown kind gives an
// empty key.
QString Model::keyOf(const QString& k, const QJsonObject& f) {
    const KindInfo* ki = kindInfo(k);
    if (!ki) return {};
    QString key;
    for (size_t i = 0; i < ki->keyFields.size(); i++) {
        if (i) key += QLatin1Char('/');
        QJsonValue v = f.value(QLatin1String(ki->keyFields[i]));
        key += v.isDouble() ? QString::number(v.toInteger()) : v.toString();
    }
    return key;
}

// The returned pointer can be used to change the object, so a successful find is recorded as a
// touch of that key. A miss records nothing, but operator[] still creates an empty map for the
// kind.
Obj* Model::find(const QString& k, const QString& key) {
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    ObjMap& m = kinds_[k];
    auto it = m.find(key);
    if (it == m.end()) return nullptr;
    touched_.keys[k].insert(key);
    revision_ = nextRevision();
    return &it->second;
}

const Obj* Model::find(const QString& k, const QString& key) const {
    const ObjMap& m = kind(k);
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

// ipByAddr_ is a cache from address to key. A hit is trusted only after the object is looked up
// again and still has that address. Otherwise the whole cache is rebuilt from "ips", so a missing
// address causes a full rescan on every call.
QString Model::ipKeyByAddress(const QString& addr) const {
    static const QString kIps = QStringLiteral("ips");
    auto valid = [&](const QString& key) {
        const Obj* o = find(kIps, key);
        return o && o->str("addr") == addr;
    };
    auto it = ipByAddr_.constFind(addr);
    if (it != ipByAddr_.cend() && valid(*it)) return *it;
    ipByAddr_.clear();
    for (const auto& [k, o] : kind(kIps)) {
        const QString a = o.str("addr");
        // For duplicate addresses the first key in map order wins, as a plain scan would find it.
        if (!ipByAddr_.contains(a)) ipByAddr_.insert(a, k); // the first in key order, as a scan finds it
    }
    it = ipByAddr_.constFind(addr);
    return it != ipByAddr_.cend() ? *it : QString();
}

// The key is computed from the object's own fields, so putting an object whose key fields changed
// adds a new entry and leaves the old one.
Obj& Model::put(const QString& k, const Obj& o) {
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    const QString key = keyOf(k, o.f);
    touched_.keys[k].insert(key);
    revision_ = nextRevision();
    Obj& slot = kinds_[k][key];
    slot = o;
    return slot;
}

// The key is recorded as touched even when nothing was erased; the journal's comparison then finds
// that nothing changed.
bool Model::erase(const QString& k, const QString& key) {
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    touched_.keys[k].insert(key);
    revision_ = nextRevision();
    return kinds_[k].erase(key) > 0;
}

// Used when replaying the journal: changes made here are not recorded in touched_, so they are
// never written to the journal again.
void Model::restore(const QString& k, const QString& key, const Obj* o) {
    if (!kindInfo(k)) throw std::logic_error("unknown model kind " + k.toStdString());
    revision_ = nextRevision();
    if (o)
        kinds_[k][key] = *o;
    else
        kinds_[k].erase(key);
}

// Swapping with an empty set returns the records and clears them in one step.
Model::Touched Model::takeTouched() {
    Touched t;
    std::swap(t, touched_);
    return t;
}

// The binary wire bytes go into the JSON as base64 under "wire", and objFromJson moves them back
// out, so a round trip keeps both parts apart.
QJsonObject Model::objToJson(const Obj& o) {
    QJsonObject j = o.f;
    if (!o.wire.isEmpty()) j.insert(QStringLiteral("wire"), QString::fromLatin1(o.wire.toBase64()));
    return j;
}

Obj Model::objFromJson(const QJsonObject& j) {
    Obj o;
    o.f = j;
    if (o.f.contains(QStringLiteral("wire"))) {
        o.wire = QByteArray::fromBase64(o.f.value(QStringLiteral("wire")).toString().toLatin1());
        o.f.remove(QStringLiteral("wire"));
    }
    return o;
}

// Nodes without "index" take 1 << 20 and sort after any node with a smaller index; equal indices
// fall back to name order.
QStringList Model::nodeNames() const {
    std::vector<const Obj*> nodes;
    for (const auto& [key, o] : kind(QStringLiteral("nodes"))) nodes.push_back(&o);
    std::stable_sort(nodes.begin(), nodes.end(), [](const Obj* a, const Obj* b) {
        int ia = a->i("index", 1 << 20), ib = b->i("index", 1 << 20);
        return ia != ib ? ia < ib : a->str("name") < b->str("name");
    });
    QStringList out;
    for (const Obj* o : nodes) out << o->str("name");
    return out;
}

QJsonObject Model::toJson() const {
    QJsonObject head;
    head.insert(QStringLiteral("domain"), domain);
    head.insert(QStringLiteral("port"), port);
    head.insert(QStringLiteral("created"), qint64(createdAt));
    if (historyDays) head.insert(QStringLiteral("historyDays"), historyDays);
    return toJson(kinds_, head);
}

// Empty kinds are left out. Objects appear in key order, so equal content gives identical text.
QJsonObject Model::toJson(const std::map<QString, ObjMap>& kinds, QJsonObject root) {
    for (const auto& ki : modelKinds()) {
        auto it = kinds.find(QLatin1String(ki.kind));
        if (it == kinds.end() || it->second.empty()) continue;
        QJsonArray arr;
        for (const auto& [key, o] : it->second)
            arr.append(objToJson(o));
        root.insert(QLatin1String(ki.kind), arr);
    }
    return root;
}

// Keys "domain", "port", "created", "historyDays" and any starting with '_' (such as "_journal")
// are not sections. Any other unknown key, a non-list section, a non-object entry, a missing or
// empty-string key field, or a duplicate key rejects the document. Because the model is replaced
// only at the end, a failure leaves it unchanged.
bool Model::fromJson(const QJsonObject& root, QString* why) {
    std::map<QString, ObjMap> kinds;
    QString dom = root.value(QStringLiteral("domain")).toString();
    if (dom.isEmpty()) {
        if (why) *why = QStringLiteral("the scenario names no domain");
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1String("domain") || k == QLatin1String("port") || k == QLatin1String("created") ||
            k == QLatin1String("historyDays") ||
            k.startsWith(QLatin1Char('_')))
            continue;
        if (!kindInfo(k)) {
            if (why) *why = QStringLiteral("unknown section \"%1\"").arg(k);
            return false;
        }
        if (!it.value().isArray()) {
            if (why) *why = QStringLiteral("section \"%1\" is not a list").arg(k);
            return false;
        }
        ObjMap& m = kinds[k];
        int idx = 0;
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isObject()) {
                if (why) *why = QStringLiteral("entry %1 of \"%2\" is not an object").arg(idx).arg(k);
                return false;
            }
            Obj o = objFromJson(v.toObject());
            QString key = keyOf(k, o.f);
            const KindInfo* ki = kindInfo(k);
            for (const char* kf : ki->keyFields) {
                QJsonValue kv = o.f.value(QLatin1String(kf));
                // Only a missing field or an empty string counts as absent; a numeric 0 is
                // accepted as a key field.
                if (kv.isUndefined() || (kv.isString() && kv.toString().isEmpty())) {
                    if (why) *why = QStringLiteral("entry %1 of \"%2\" has no \"%3\"").arg(idx).arg(k, QLatin1String(kf));
                    return false;
                }
            }
            if (m.count(key)) {
                if (why) *why = QStringLiteral("\"%1\" is listed twice in \"%2\"").arg(key, k);
                return false;
            }
            m.emplace(key, std::move(o));
            idx++;
        }
    }
    domain = dom;
    port = root.value(QStringLiteral("port")).toInt(0);
    // A document without "created" gets the current time.
    createdAt = root.value(QStringLiteral("created")).toInteger(QDateTime::currentSecsSinceEpoch());
    historyDays = root.value(QStringLiteral("historyDays")).toInt(0);
    kinds_ = std::move(kinds);
    // A freshly loaded model has no touches, and its revision is new.
    touched_ = Touched{};
    revision_ = nextRevision();
    return true;
}

bool Model::load(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // An empty or non-object document is reported with the parser's message and offset.
    if (doc.isNull() || !doc.isObject()) {
        if (why) *why = QStringLiteral("%1: %2 at offset %3").arg(path, pe.errorString()).arg(pe.offset);
        return false;
    }
    QString reason;
    if (!fromJson(doc.object(), &reason)) {
        if (why) *why = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }
    return true;
}

bool Model::save(const QString& path, QString* why) const {
    QSaveFile f(path); // writes a temporary file and renames it over the target on commit
    if (!f.open(QIODevice::WriteOnly)) {
        if (why) *why = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    // Definitions carry account passwords (in their encoded form): the file is the owner's only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray data = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    if (f.write(data) != data.size() || !f.commit()) {
        if (why) *why = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace sim
