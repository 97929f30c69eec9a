// The transport's own requests (component 9000): authorisation, asynchronous-delivery settings,
// connected users, the agent trace ring and the agent state.
#include <QByteArray>

#include "adm_records.h"
#include "sim.h"
#include "upm_transport.h"

namespace sim {

// Finds the user entry that admits a client: the name with its node, the domain, or "*".
static const Obj* findUser(const Model& m, const QString& user, const QString& clientNode) {
    // Tries three keys in order and the first hit wins: for user "ops" from node "n1" in domain
    // "D" it looks up (ops, n1), then (ops, D), then (ops, *), so a node-specific entry outranks a
    // domain-wide or wildcard one.
    for (const QString& node : {clientNode, m.domain, QStringLiteral("*")}) {
        if (const Obj* o = m.find(QStringLiteral("users"), Model::key2(user, node))) return o;
    }
    return nullptr;
}

// Writes s as UTF-8 into a fixed field of n bytes, cut to n-1 bytes and zero-filled after, so the
// field always ends in a NUL; "abcdef" into 4 bytes gives "abc" and one zero. n must be at least
// 1.
static void copyText(char* dst, size_t n, const QString& s) {
    QByteArray b = s.toUtf8();
    size_t len = std::min(size_t(b.size()), n - 1);
    memcpy(dst, b.constData(), len);
    memset(dst + len, 0, n - len);
}

void registerUpmHandlers(Sim& s) {
    s.on(ZR_COMP_UPM, UPM_REQ_AUTHORIZE, [](Req& r) {
        UPM_authReq req = r.get<UPM_authReq>();
        if (r.bad()) return;
        QString domain = QString::fromUtf8(req.domainName);
        // The domain travels in a 15-byte field: compare what fits.
        QString ours = r.sim.model.domain.left(14);
        if (domain != ours) {
            r.fail(ERR_DOMAIN_MISMATCH, QString::fromUtf8(zem_tableText(UPM_message_table, ERR_DOMAIN_MISMATCH)));
            return;
        }
        QString user = QString::fromUtf8(req.userName);
        QString clientNode = QString::fromUtf8(req.ntDomainOrNode);
        QString process = QString::fromUtf8(req.processName);
        const Obj* u = findUser(r.sim.model, user, clientNode);
        int32_t rights = 0;
        // A user entry without a "rights" field only reads; with no entry, the anyUser option
        // admits anyone with full rights, and it is checked before the state-monitor case.
        if (u) {
            rights = u->i("rights", RIGHTS_READ);
        } else if (r.sim.opt.anyUser) {
            rights = RIGHTS_FULL;
        } else if (process == QLatin1String("zrStateMon")) {
            // The state monitor is let in without a user entry, and may only read: a process name
            // is the client's own claim.
            rights = RIGHTS_READ;
        } else {
            r.fail(ERR_UNKNOWN_USER,
                   QStringLiteral("User \"%1\" on \"%2\" is not authorized to use domain \"%3\".")
                       .arg(user, clientNode, r.sim.model.domain));
            return;
        }
        // Every check that can refuse the request comes before the connection is touched, so a
        // refused attempt leaves an earlier login's user, rights and cookie in place.
        UPM_authAns ans{};
        int32_t cookie = r.sim.newCookie();
        if (UPM_serverAnswerAuth(&req, cookie, &ans) != 0) {
            r.fail(ERR_UNKNOWN_USER, QStringLiteral("Authorisation of user \"%1\" was refused.").arg(user));
            return;
        }
        r.conn.authed = true;
        r.conn.user = user;
        r.conn.clientNode = clientNode;
        r.conn.process = process;
        r.conn.rights = rights;
        r.conn.cookie = cookie;
        r.put(ans);
        r.sim.trace(QStringLiteral("node %1: user %2@%3 (%4) connected").arg(r.conn.node, user, clientNode, process));
    });

    s.on(ZR_COMP_UPM, UPM_REQ_SUBMIT_ASYNC_INFO, [](Req& r) {
        UPM_asyncInfo ai = r.get<UPM_asyncInfo>();
        if (r.bad()) return;
        // The mask and value are only stored here; the connected-users reply reports them back per
        // connection.
        r.conn.asyncMask = ai.asyncMask;
        r.conn.asyncValue = ai.asyncValue;
    });

    s.on(ZR_COMP_UPM, UPM_REQ_CONNECTED_USERS, [](Req& r) {
        // The users connected to the agent that answers.
        Agent* a = r.sim.agent(r.conn.node);
        std::vector<Conn*> conns = a ? a->connections() : std::vector<Conn*>{};
        // Counts authenticated connections first because the reply leads with the count; the
        // second loop must use the same filter or the count and the records disagree. With no
        // agent for the node the reply is a bare zero count.
        int32_t n = 0;
        for (Conn* c : conns) n += c->authed ? 1 : 0;
        r.putI32(n);
        for (Conn* c : conns) {
            if (!c->authed) continue;
            UPM_connectedUserInfo ui{};
            ui.value1 = c->cookie;
            copyText(ui.authInfo.userName, sizeof ui.authInfo.userName, c->user);
            copyText(ui.authInfo.ntDomainOrNode, sizeof ui.authInfo.ntDomainOrNode, c->clientNode);
            copyText(ui.authInfo.domainName, sizeof ui.authInfo.domainName, r.sim.model.domain);
            copyText(ui.authInfo.processName, sizeof ui.authInfo.processName, c->process);
            ui.authInfo.security.disabled = 1;
            ui.authInfo.security.state = 1;
            ui.authInfo.security.peerState = 1;
            ui.value2 = c->rights;
            // connectedAt is narrowed to 32 bits for the wire field.
            ui.value3 = int32_t(c->connectedAt);
            ui.asyncInfo.asyncMask = c->asyncMask;
            ui.asyncInfo.asyncValue = c->asyncValue;
            ui.asyncInfo.cookie = c->cookie;
            r.put(ui);
        }
    });

    s.on(ZR_COMP_UPM, UPM_REQ_GET_TRACE_RING, [](Req& r) {
        const auto& ring = r.sim.traceRing();
        // The count precedes the lines so the reader knows how many strings follow.
        r.putI32(int32_t(ring.size()));
        for (const QString& l : ring) r.putStr(l.toUtf8());
    });

    s.on(ZR_COMP_UPM, UPM_REQ_CLEAR_TRACE_RING, [](Req& r) {
        // Clearing is gated by mayChange and returns without clearing when it is false; reading
        // the ring needs no such check.
        if (!r.mayChange()) return;
        r.sim.clearTrace();
    });

    s.on(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, [](Req& r) {
        Agent* a = r.sim.agent(r.conn.node);
        // With no agent for the node the state sent is 5; the waited-for text goes out only for
        // state 4, otherwise an empty string, so the reply always holds one number and one string.
        int32_t st = a ? a->state : 5;
        r.putI32(st);
        r.putStr(st == 4 && a ? a->waitingFor.toUtf8() : QByteArray());
    });
}

} // namespace sim
