// Security manager (component 65): the console users and their rights.
#include "sec_records.h"
#include "sim_util.h"

namespace sim {

// Kind under which the console users are stored in the model.
static const QString kUsers = QStringLiteral("users");
// The agents' own user: always there, listed with full access, never deleted.
static const char* const kSystemUser = "SYSTEM";

// Keys a user by name and node name, with an empty node name replaced by "*". The create and
// modify handler stores the part of this key after its first '/' as the user's node, so a user
// given without a node is stored with node "*".
static QString userKey(const sec_userID& id) {
    QString node = nameOf(id.node);
    return Model::key2(qs(id.user), node.isEmpty() ? QStringLiteral("*") : node);
}

// Users with full access (any rights but read-only), leaving out the entry named by `except`.
static int fullUsers(const Model& m, const QString& except) {
    int n = 0;
    // Given the key of the user being changed, this counts the full-access users that would
    // remain; zero means that user is the last one.
    for (const auto& [k, u] : m.kind(kUsers))
        n += k != except && u.i("rights") != SEC_RIGHTS_RESTRICTED ? 1 : 0;
    return n;
}

void registerSecHandlers(Sim& s) {
    // Create and modify share this body, and `create` selects which existence check applies.
    auto def = [](bool create) {
        return [create](Req& r) {
            auto id = r.get<sec_userID>();
            auto d = r.get<sec_userDef>();
            // Both records are decoded before the check, so a short body fails through `bad()`.
            // `mayChange()` records the refusal itself.
            if (r.bad() || !r.mayChange()) return;
            QString key = userKey(id);
            Obj* o = r.sim.model.find(kUsers, key);
            // Creating is refused when the key already exists or the user name is empty.
            if (create && (o || !id.user[0])) return dbFail(r, 10000);
            if (!create && !o) return dbFail(r, 10034);
            // Only the two exact values are accepted, even though other code treats any value
            // other than restricted as full access.
            if (d.rights != SEC_RIGHTS_RESTRICTED && d.rights != SEC_RIGHTS_FULL)
                return r.fail(10099, QStringLiteral("Access rights must be %1 or %2.")
                                         .arg(SEC_RIGHTS_RESTRICTED)
                                         .arg(SEC_RIGHTS_FULL));
            // The last user with full access keeps it, or nobody could change the domain again.
            if (!create && d.rights == SEC_RIGHTS_RESTRICTED && o->i("rights") != SEC_RIGHTS_RESTRICTED &&
                fullUsers(r.sim.model, key) == 0)
                return dbFail(r, 10054);
            // Modifying starts from a copy of the stored record, so any fields not set below
            // survive. Creating starts from an empty record.
            Obj u = o ? *o : Obj{};
            u.set("name", qs(id.user));
            u.set("node", key.section(QLatin1Char('/'), 1));
            u.set("desc", qs(d.description));
            u.set("value", d.value);
            u.set("rights", d.rights);
            r.sim.model.put(kUsers, u);
            r.sim.changed(true);
        };
    };
    s.on(SEC_COMPONENT, SEC_REQ_CREATE_USER, def(true));
    s.on(SEC_COMPONENT, SEC_REQ_MODIFY_USER, def(false));
    s.on(SEC_COMPONENT, SEC_REQ_DELETE_USER, [](Req& r) {
        auto id = r.get<sec_userID>();
        if (r.bad() || !r.mayChange()) return;
        // Both names are refused before any lookup, on any node, whether or not a record exists.
        if (qs(id.user) == QLatin1String("root")) return dbFail(r, 10037);
        if (qs(id.user) == QLatin1String(kSystemUser)) return dbFail(r, 10044);
        QString key = userKey(id);
        const Obj* o = r.sim.model.find(kUsers, key);
        if (!o) return dbFail(r, 10034);
        // A full-access user can be deleted only while another full-access user remains.
        if (o->i("rights") != SEC_RIGHTS_RESTRICTED && fullUsers(r.sim.model, key) == 0)
            return dbFail(r, 10054);
        r.sim.model.erase(kUsers, key);
        r.sim.changed(true);
    });
    s.on(SEC_COMPONENT, SEC_REQ_GET_USER_DEF, [](Req& r) {
        auto id = r.get<sec_userID>();
        if (r.bad()) return;
        const Obj* o = r.sim.model.find(kUsers, userKey(id));
        if (!o) return dbFail(r, 10034);
        sec_userDef d{};
        setText(d.description, o->str("desc"));
        d.value = o->i("value");
        // A record without rights reads as restricted.
        d.rights = o->i("rights", SEC_RIGHTS_RESTRICTED);
        r.put(d);
    });
    // The count goes out first, then one summary per user. A stored user named SYSTEM, on any
    // node, suppresses the built-in entry. For example, two stored users and no SYSTEM give a
    // count of 3, with SYSTEM sent first.
    s.on(SEC_COMPONENT, SEC_REQ_LIST_USERS, [](Req& r) {
        const ObjMap& all = r.sim.model.kind(kUsers);
        bool systemListed = false;
        for (const auto& [k, o] : all)
            systemListed |= o.str("name") == QLatin1String(kSystemUser);
        r.putI32(int32_t(all.size()) + (systemListed ? 0 : 1));
        if (!systemListed) {
            sec_userSummary us{};
            setText(us.user.user, QString::fromLatin1(kSystemUser));
            setText(us.user.node.name, QStringLiteral("*"));
            setText(us.description, QStringLiteral("Agent system user"));
            us.value2 = SEC_RIGHTS_FULL;
            r.put(us);
        }
        for (const auto& [k, o] : all) {
            sec_userSummary us{};
            setText(us.user.user, o.str("name"));
            setText(us.user.node.name, o.str("node"));
            setText(us.description, o.str("desc"));
            // value1 carries the user's value, and value2 carries the rights.
            us.value1 = o.i("value");
            us.value2 = o.i("rights", SEC_RIGHTS_RESTRICTED);
            r.put(us);
        }
    });
}

} // namespace sim
