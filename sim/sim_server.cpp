/*
 * Runs the node agents and the requests they receive. Each Agent listens on its own address at the
 * simulator's shared port and keeps one Conn per accepted socket. onRead cuts that connection's
 * input into 24-byte headers and bodies and passes each complete request to Sim::handle. Req holds
 * the reply being built, and fail and the rights checks add error entries to it. defer marks the
 * connection busy, so that parsing pauses until the returned function sends the reply and restarts
 * reading. Dropped Conn records are kept until the next event-loop turn, because a running handler
 * may still refer to one.
 */
#include "sim_server.h"

#include "sim.h"

namespace sim {

static const char* const zem_unit = "zrsimd";

void Req::fail(int32_t code, const QString& text, int32_t kind) {
    // The text is pushed as UTF-8, tagged with this unit's name and the request number from the
    // header.
    result = UPM_RESULT_ERROR;
    QByteArray t = text.toUtf8();
    zem_pushError(&err, kind, t.constData(), code, zem_unit, unsigned(hdr.request));
}

bool Req::mayChange() {
    // Any bit beyond RIGHTS_READ permits changes: rights 1 are refused, and rights 3 are accepted.
    if (conn.rights & ~RIGHTS_READ) return true;
    fail(ERR_ACCESS_DENIED, QStringLiteral("Access denied: user \"%1\" has read-only access.").arg(conn.user));
    return false;
}

bool Req::hasFullAccess() {
    // All bits of RIGHTS_FULL are required, so rights 7 are refused.
    if ((conn.rights & RIGHTS_FULL) == RIGHTS_FULL) return true;
    fail(ERR_ACCESS_DENIED,
         QStringLiteral("Access denied: user \"%1\" does not have full access.").arg(conn.user));
    return false;
}

std::function<void(const std::vector<uint8_t>&)> Req::defer() {
    // These are copied because the Req is gone when the reply is sent. The Conn is found again by
    // its socket, so a connection that has closed in the meantime receives nothing.
    deferred = true;
    conn.busy = true;
    Sim* s = &sim;
    QPointer<QTcpSocket> sock = conn.sock;
    Agent* a = s->agent(conn.node);
    UPM_msgHdr h = hdr;
    return [s, sock, a, h](const std::vector<uint8_t>& body) {
        if (!sock) return;
        for (Conn* c : a ? a->connections() : std::vector<Conn*>{}) {
            if (c->sock != sock) continue;
            c->busy = false;
            s->sendReply(*c, h, 0, body, nullptr);
            // Requests that arrived while this one was outstanding.
            QMetaObject::invokeMethod(sock, "readyRead", Qt::QueuedConnection);
            return;
        }
    };
}

Agent::Agent(Sim& sim, const QString& node, const QHostAddress& addr)
    : QObject(&sim), sim_(sim), node_(node), addr_(addr) {}

Agent::~Agent() { stop(); }

bool Agent::start(QString* why) {
    if (listening()) return true;
    // A server that exists but is not listening is replaced.
    delete server_;
    server_ = new QTcpServer(this);
    // Every agent uses the same port, and only the address tells them apart.
    if (!server_->listen(addr_, quint16(sim_.port()))) {
        if (why) *why = QStringLiteral("cannot listen on %1:%2 for node %3: %4")
                            .arg(addr_.toString())
                            .arg(sim_.port())
                            .arg(node_, server_->errorString());
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, &Agent::onNew);
    // startedAt is set only when listening succeeds.
    startedAt = sim_.now();
    return true;
}

void Agent::stop() {
    if (server_) {
        server_->close();
        // deleteLater is used because stop can run from within a request on this agent.
        server_->deleteLater();
        server_ = nullptr;
    }
    dropConnections();
}

void Agent::dropConnections() {
    // The connections may be in the middle of a request (a request can stop its own agent): they
    // are closed now and their records released from the event loop.
    for (auto& [s, c] : conns_) {
        // Disconnecting first keeps the socket's disconnected handler from erasing from conns_
        // while it is being iterated.
        s->disconnect(this);
        s->flush(); // what was already answered still reaches the client
        s->abort();
        s->deleteLater();
        closed_.push_back(std::move(c));
    }
    conns_.clear();
    // By the next event-loop turn, any handler holding a Conn& from this agent has returned.
    QTimer::singleShot(0, this, [this] { closed_.clear(); });
}

std::vector<Conn*> Agent::connections() {
    std::vector<Conn*> v;
    for (auto& [s, c] : conns_) v.push_back(c.get());
    return v;
}

void Agent::onNew() {
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* s = server_->nextPendingConnection();
        auto c = std::make_unique<Conn>();
        c->sock = s;
        c->node = node_;
        c->connectedAt = sim_.now();
        // The read-buffer limit means unread data backs up into the kernel instead of memory.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What the socket reads ahead is bounded; beyond it the kernel and TCP hold the client back.
        s->setReadBufferSize(64 * 1024);
        conns_[s] = std::move(c);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
        // Erasing at once means a deferred reply for this socket later finds no Conn and is
        // dropped.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            auto it = conns_.find(s);
            if (it == conns_.end()) return;
            conns_.erase(it);
            s->deleteLater();
        });
    }
}

void Agent::onRead(QTcpSocket* s) {
    auto it = conns_.find(s);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    auto refuse = [&](const QString& why) {
        sim_.trace(QStringLiteral("node %1: %2 from %3, connection closed")
                       .arg(node_, why, s->peerAddress().toString()));
        s->abort();
    };
    for (;;) {
        // Input is taken only as far as it can be used: a whole request at a time, and while a
        // reply is outstanding no more than LIMIT_READ_AHEAD.
        if (!(c.busy && c.in.size() >= LIMIT_READ_AHEAD)) {
            // With 200 KiB already buffered while busy, at most 56 KiB more is read. When not
            // busy, everything available is read.
            qint64 room = c.busy ? LIMIT_READ_AHEAD - c.in.size() : s->bytesAvailable();
            if (room > 0 && s->bytesAvailable() > 0) c.in += s->read(room);
        }
        // While busy, input is only buffered, and a partial header waits for more data.
        if (c.busy || c.in.size() < 24) return;
        UPM_msgHdr hdr{};
        // The header must decode to exactly 24 bytes with a non-negative length, or the connection
        // is closed.
        if (ntoh_UPM_msgHdr(c.in.constData(), &hdr, 24) != 24 || hdr.length < 0)
            return refuse(QStringLiteral("malformed header"));
        const int64_t limit = c.authed ? LIMIT_REQUEST_BODY : LIMIT_UNAUTHED_BODY;
        if (hdr.length > limit)
            return refuse(QStringLiteral("request of %1 bytes (limit %2%3)")
                              .arg(hdr.length)
                              .arg(limit)
                              .arg(c.authed ? QString() : QStringLiteral(" before the authorisation")));
        // An incomplete body loops only while the socket still has data to read; otherwise it
        // waits for readyRead.
        if (c.in.size() < 24 + hdr.length) {
            if (s->bytesAvailable() > 0) continue;
            return;
        }
        // Each whole request, header included, counts toward the total. Four 16 KiB bodies give 4
        // × 16408 = 65632 bytes, so the fourth request is refused.
        if (!c.authed && (c.unauthedBytes += 24 + hdr.length) > LIMIT_UNAUTHED_TOTAL)
            return refuse(QStringLiteral("%1 bytes without an authorisation").arg(c.unauthedBytes));
        // The body is copied out before the buffer shrinks, so the handler gets its own bytes.
        QByteArray body = c.in.mid(24, hdr.length);
        c.in.remove(0, 24 + hdr.length);
        sim_.handle(c, hdr, body.constData(), size_t(body.size()));
        // The map is checked because `c` may already sit in closed_ after the handler returns.
        if (conns_.find(s) == conns_.end()) return; // closed by the handler
    }
}

} // namespace sim
