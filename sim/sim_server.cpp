#include "sim_server.h"

#include "sim.h"

namespace sim {

static const char* const zem_unit = "zrsimd";

void Req::fail(int32_t code, const QString& text, int32_t kind) {
    result = UPM_RESULT_ERROR;
    QByteArray t = text.toUtf8();
    zem_pushError(&err, kind, t.constData(), code, zem_unit, unsigned(hdr.request));
}

bool Req::mayChange() {
    if (conn.rights & ~RIGHTS_READ) return true;
    fail(ERR_ACCESS_DENIED, QStringLiteral("Access denied: user \"%1\" has read-only access.").arg(conn.user));
    return false;
}

std::function<void(const std::vector<uint8_t>&)> Req::defer() {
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
    delete server_;
    server_ = new QTcpServer(this);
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
    startedAt = sim_.now();
    return true;
}

void Agent::stop() {
    if (server_) {
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
    dropConnections();
}

void Agent::dropConnections() {
    // The connections may be in the middle of a request (a request can stop its own agent): they
    // are closed now and their records released from the event loop.
    for (auto& [s, c] : conns_) {
        s->disconnect(this);
        s->flush(); // what was already answered still reaches the client
        s->abort();
        s->deleteLater();
        closed_.push_back(std::move(c));
    }
    conns_.clear();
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
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        conns_[s] = std::move(c);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            auto it = conns_.find(s);
            if (it == conns_.end()) return;
            conns_.erase(it);
            s->deleteLater();
        });
    }
}

// Largest body accepted from a client; anything above is a broken peer.
static constexpr int32_t kMaxBody = 64 * 1024 * 1024;

void Agent::onRead(QTcpSocket* s) {
    auto it = conns_.find(s);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    c.in += s->readAll();
    while (!c.busy && c.in.size() >= 24) {
        UPM_msgHdr hdr{};
        if (ntoh_UPM_msgHdr(c.in.constData(), &hdr, 24) != 24 || hdr.length < 0 || hdr.length > kMaxBody) {
            sim_.trace(QStringLiteral("node %1: malformed header from %2, connection closed")
                           .arg(node_, s->peerAddress().toString()));
            s->abort();
            return;
        }
        if (c.in.size() < 24 + hdr.length) break;
        QByteArray body = c.in.mid(24, hdr.length);
        c.in.remove(0, 24 + hdr.length);
        sim_.handle(c, hdr, body.constData(), size_t(body.size()));
        if (conns_.find(s) == conns_.end()) return; // closed by the handler
    }
}

} // namespace sim
