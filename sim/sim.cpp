/*
 * Runs the simulated domain. start builds the model from the state file, a scenario or generation
 * parameters, and creates one Agent per node at its own address, starting those that should
 * listen. handle checks each request's protocol version and authorisation, runs the handler
 * registered for its component and request, and replies unless the handler deferred. Most frames
 * pass through write, which enforces the output queue limit and holds frames during an injected
 * stall. Model changes reach the journal after a 300 ms debounce, or at once when durable, and
 * before each reply sendReply sends.
 */
#include "apm_records.h"
#include "sim.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include "mm.h"
#include "upm_call.h"

namespace sim {


// The save timer is single-shot, so a burst of changes leads to one save; handlers are registered
// here so they exist before start opens any listener.
Sim::Sim(const Options& o, QObject* parent) : QObject(parent), opt(o) {
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    connect(saveTimer_, &QTimer::timeout, this, [this] { saveNow(); });
    stormTimer_ = new QTimer(this);
    connect(stormTimer_, &QTimer::timeout, this, &Sim::stormTick);
    registerHandlers();
}

Sim::~Sim() {
    for (auto& [n, a] : agents_) a->stop();
}

void Sim::registerHandlers() {
    registerUpmHandlers(*this);
    registerNmHandlers(*this);
    registerRumHandlers(*this);
    registerApmHandlers(*this);
    registerSamHandlers(*this);
    registerIpmHandlers(*this);
    registerDmHandlers(*this);
    registerEmHandlers(*this);
    registerAdmHandlers(*this);
    registerSecHandlers(*this);
}

bool Sim::start(QString* why) {
    if (opt.statePath.isEmpty()) {
        if (why) *why = QStringLiteral("no state file given");
        return false;
    }
    if (!journal_.lock(opt.statePath, why)) return false;
    QString replayed;
    // An existing state file wins over --scenario and --generate, which only create a missing one;
    // the replay note from loading is traced and kept for the start line.
    if (QFile::exists(opt.statePath)) {
        if (!Journal::load(opt.statePath, model, why, &replayed)) return false;
        if (!replayed.isEmpty()) trace(replayed);
        startNote_ = replayed;
    } else if (!opt.scenarioPath.isEmpty()) {
        if (!model.load(opt.scenarioPath, why)) return false;
    } else if (!opt.generate.isEmpty()) {
        if (!generateModel(opt.generate, model, why)) return false;
    } else {
        if (why) *why = QStringLiteral("%1 does not exist and no scenario was given").arg(opt.statePath);
        return false;
    }
    if (!expandPlans(model, why)) return false;
    if (model.historyDays > 0) synthesiseHistory(model, model.historyDays, now());
    // Processes a scenario lists as active get a process id and, as their start time, the domain's.
    int pid = 1200;
    for (auto& [k, p] : model.kind(QStringLiteral("procs"))) {
        const int st = p.i("state", APM_PROC_STOPPED);
        if (st == APM_PROC_STOPPED || p.f.contains(QStringLiteral("pid"))) continue;
        p.set("pid", pid += 13);
        p.set("started", double(model.createdAt));
    }
    // --port overrides the model's port, and a model without one takes the chosen port before the
    // journal is opened with it.
    port_ = opt.port ? opt.port : model.port;
    if (port_ <= 0 || port_ > 65535) {
        if (why) *why = QStringLiteral("no valid port (give --port or \"port\" in the scenario)");
        return false;
    }
    if (!model.port) model.port = port_;
    if (!journal_.open(opt.statePath, model, why)) return false;
    if (!opt.sitesPath.isEmpty()) {
        QSaveFile f(opt.sitesPath);
        QByteArray text = sitesFileText(model, opt.addrPrefix, port_).toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
            if (why) *why = QStringLiteral("cannot write the sites file %1: %2").arg(opt.sitesPath, f.errorString());
            return false;
        }
    }
    const QStringList nodes = model.nodeNames();
    if (nodes.isEmpty()) {
        if (why) *why = QStringLiteral("the domain has no nodes");
        return false;
    }
    // Node i listens on the prefix followed by i, from 1 to 254, so more nodes would run past the
    // last octet.
    if (nodes.size() > 254) {
        if (why) *why = QStringLiteral("at most 254 nodes can listen on %1N").arg(opt.addrPrefix);
        return false;
    }
    for (const QString& n : nodes) {
        auto a = std::make_unique<Agent>(*this, n, addressOf(n));
        agents_[n] = std::move(a);
        const Obj* o = model.find(QStringLiteral("nodes"), n);
        // A node without a model object counts as state 2 and so gets a listener.
        int st = o ? o->i("state", 2) : 2;
        // A node that is down or whose agent is down has no listener.
        if (st == 2 || st == 1) {
            if (!agents_[n]->start(why)) return false;
        }
    }
    trace(QStringLiteral("domain %1 started: %2 nodes on port %3").arg(model.domain).arg(nodes.size()).arg(port_));
    return true;
}

// The save timer stops before the journal closes, so no pending save runs after it; stopped is
// emitted last.
void Sim::shutdown() {
    stormTimer_->stop();
    for (auto& [n, a] : agents_)
        a->stop();
    saveTimer_->stop();
    QString why;
    if (!journal_.close(model, &why)) qWarning("zrsimd: %s", qPrintable(why));
    emit stopped();
}

QHostAddress Sim::addressOf(const QString& node) const {
    const QStringList nodes = model.nodeNames();
    int idx = int(nodes.indexOf(node));
    return QHostAddress(opt.addrPrefix + QString::number(idx + 1));
}

Agent* Sim::agent(const QString& node) {
    auto it = agents_.find(node);
    return it == agents_.end() ? nullptr : it->second.get();
}

std::vector<Agent*> Sim::agents() {
    std::vector<Agent*> v;
    for (const QString& n : model.nodeNames())
        if (Agent* a = agent(n)) v.push_back(a);
    return v;
}

// Creates the agent on demand for a node the model has but that has no agent yet; an unknown node
// is refused.
bool Sim::startAgent(const QString& node, QString* why) {
    Agent* a = agent(node);
    if (!a) {
        if (!model.has(QStringLiteral("nodes"), node)) {
            if (why) *why = QStringLiteral("no node %1").arg(node);
            return false;
        }
        agents_[node] = std::make_unique<Agent>(*this, node, addressOf(node));
        a = agents_[node].get();
    }
    return a->start(why);
}

void Sim::stopAgent(const QString& node) {
    if (Agent* a = agent(node)) a->stop();
}

int Sim::connectionCount() {
    int n = 0;
    for (auto& [k, a] : agents_) n += int(a->connections().size());
    return n;
}

void Sim::dropAllConnections() {
    for (auto& [k, a] : agents_) a->dropConnections();
}

// The component fills the upper 32 bits and the request the lower; the casts to uint32_t keep a
// negative request from sign-extending over the component. Component 5 and request 3 give
// 0x0000000500000003, and a second registration replaces the first.
void Sim::on(int32_t component, int32_t request, Handler h) {
    handlers_[(uint64_t(uint32_t(component)) << 32) | uint32_t(request)] = std::move(h);
}

// The checks run in order: version mismatch, then any request but the UPM authorise request on an
// unauthorised connection, then lookup; a missing handler is an unknown request when some handler
// exists for the component, otherwise an unknown component.
void Sim::handle(Conn& c, const UPM_msgHdr& hdr, const char* body, size_t len) {
    mm_ScopeGuard scope("zrsimd", __LINE__); // everything decoded for this request
    Req r(*this, c, hdr, body, len);
    zem_clearError(&r.err);
    auto it = handlers_.find((uint64_t(uint32_t(hdr.component)) << 32) | uint32_t(hdr.request));
    if (hdr.majorVersion != UPM_PROTOCOL_MAJOR || hdr.minorVersion != UPM_PROTOCOL_MINOR) {
        r.fail(ERR_VERSION_MISMATCH, QString::fromUtf8(zem_tableText(UPM_message_table, ERR_VERSION_MISMATCH)));
    } else if (!c.authed && !(hdr.component == ZR_COMP_UPM && hdr.request == UPM_REQ_AUTHORIZE)) {
        r.fail(ERR_UNKNOWN_USER, QStringLiteral("The connection has not been authorised."));
    } else if (it == handlers_.end()) {
        bool knownComponent = false;
        for (auto& [k, h] : handlers_)
            if (int32_t(k >> 32) == hdr.component) knownComponent = true;
        if (knownComponent)
            r.fail(ERR_UNKNOWN_REQUEST, QString::fromUtf8(zem_tableText(UPM_message_table, ERR_UNKNOWN_REQUEST)));
        else
            r.fail(ERR_UNKNOWN_COMPONENT,
                   QString::fromUtf8(zem_tableText(UPM_message_table, ERR_UNKNOWN_COMPONENT)));
    } else {
        it->second(r);
        // A handler that flagged a malformed body without setting an error result loses its
        // partial output and any deferral, and the connection's busy flag is cleared, so a plain
        // bad-request error goes out.
        if (r.bad() && r.result != UPM_RESULT_ERROR) {
            r.out.clear();
            r.deferred = false;
            c.busy = false;
            r.fail(ERR_BAD_REQUEST, QStringLiteral("The request body is malformed."));
        }
    }
    // A deferred request gets no reply here.
    if (!r.deferred) sendReply(c, hdr, r.result, r.out, &r.err);
}

// Builds the 24-byte encoded header carrying this side's protocol version; len is the length of
// the body that follows it.
static QByteArray frameHeader(int32_t result, int32_t component, int32_t request, size_t len) {
    UPM_msgHdr h{};
    h.majorVersion = UPM_PROTOCOL_MAJOR;
    h.minorVersion = UPM_PROTOCOL_MINOR;
    h.result = result;
    h.component = component;
    h.request = request;
    h.length = int32_t(len);
    QByteArray hb(24, '\0');
    hton_UPM_msgHdr(&h, hb.data());
    return hb;
}

void Sim::write(Conn& c, const QByteArray& bytes) {
    QTcpSocket* s = c.sock;
    if (!s || c.closing || s->state() != QAbstractSocket::ConnectedState) return;
    // A client that does not take what it is sent is closed before its queue grows past the limit
    // (one frame may go over it, so that a large reply still reaches a client that reads).
    const int64_t queued = s->bytesToWrite() + c.held.size();
    // The limit is compared with what was already queued, before this frame is added, which is how
    // one frame can go over it. The abort is posted to the event loop rather than done inside this
    // call.
    if (queued > LIMIT_OUTPUT_QUEUE) {
        c.closing = true;
        c.held.clear();
        trace(QStringLiteral("node %1: client %2 (%3) does not read: %4 bytes waiting, connection closed")
                  .arg(c.node, s->peerAddress().toString(), c.user)
                  .arg(queued));
        QPointer<QTcpSocket> ps = s;
        QTimer::singleShot(0, s, [ps] {
            if (ps) ps->abort();
        });
        return;
    }
    // While a stall holds the connection, frames collect in held in order and go out together when
    // it ends.
    if (c.holding)
        c.held += bytes;
    else
        s->write(bytes);
}

void Sim::sendFrame(Conn& c, int32_t result, int32_t component, int32_t request, const uint8_t* body,
                    size_t len) {
    QByteArray frame = frameHeader(result, component, request, len);
    if (len) frame.append(reinterpret_cast<const char*>(body), qsizetype(len));
    write(c, frame);
}

// An error result sends the encoded error record as the body and ignores body; any other result
// sends body as given.
void Sim::sendReply(Conn& c, const UPM_msgHdr& reqHdr, int32_t result, const std::vector<uint8_t>& body,
                    const zemError* err) {
    // What the handler changed is durable before the client hears of it.
    saveNow();
    std::vector<uint8_t> payload;
    if (result == UPM_RESULT_ERROR && err) payload = encode(*err);
    else payload = body;
    QTcpSocket* s = c.sock;
    if (!s) return;
    const QByteArray rest(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
    // One stall per connection at a time: a connection already holding takes the normal path, so
    // write appends its frame to held. With stallMs of zero no release is scheduled here.
    if (faults.stallNext > 0 && !c.holding) {
        faults.stallNext--;
        // The header goes out now; the body, and every frame after it, when the stall ends.
        write(c, frameHeader(result, reqHdr.component, reqHdr.request, payload.size()));
        c.holding = true;
        c.held = rest;
        trace(
            QStringLiteral("stalled reply %1/%2 after its header").arg(reqHdr.component).arg(reqHdr.request));
        if (faults.stallMs > 0) {
            QPointer<QTcpSocket> ps = s;
            Agent* a = agent(c.node);
            // The connection is found again by its socket, since the Conn may be gone when the
            // timer fires; swapping held out first lets write send directly now that holding is
            // off.
            after(faults.stallMs, [this, ps, a] {
                if (!ps || !a) return;
                for (Conn* cc : a->connections())
                    if (cc->sock == ps) {
                        cc->holding = false;
                        QByteArray out;
                        std::swap(out, cc->held);
                        write(*cc, out);
                    }
            });
        }
        return;
    }
    // The body is written straight to the socket after at least 1 ms, bypassing write and its
    // limit, so frames pushed meanwhile land between header and body.
    if (faults.interleaveNext > 0 && !c.holding) {
        faults.interleaveNext--;
        // A deliberately broken peer: the body comes after frames pushed in between.
        write(c, frameHeader(result, reqHdr.component, reqHdr.request, payload.size()));
        trace(QStringLiteral("reply %1/%2 split by pushed frames").arg(reqHdr.component).arg(reqHdr.request));
        postEvent(3, QStringLiteral("A frame pushed inside a reply."), QStringLiteral("zrsimd:ctl"));
        QPointer<QTcpSocket> ps = s;
        after(std::max(1, faults.interleaveMs), [ps, rest] {
            if (ps) ps->write(rest);
        });
        return;
    }
    QByteArray frame = frameHeader(result, reqHdr.component, reqHdr.request, payload.size());
    frame += rest;
    write(c, frame);
}

// The frame is built once, and only if some authorised connection on a listening agent has cls in
// its async mask; its header's result is 0.
void Sim::push(int32_t cls, int32_t component, int32_t msg, const std::vector<uint8_t>& body) {
    QByteArray frame;
    for (auto& [n, a] : agents_) {
        if (!a->listening()) continue;
        for (Conn* c : a->connections())
            if (c->authed && (c->asyncMask & cls)) {
                if (frame.isEmpty()) {
                    frame = frameHeader(0, component, msg, body.size());
                    frame.append(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
                }
                write(*c, frame);
            }
    }
}

// A key no longer in the model skips the notifier but still schedules the debounced save.
void Sim::notify(const QString& kind, const QString& key) {
    auto it = notifiers_.find(kind);
    if (it != notifiers_.end())
        if (const Obj* o = model.find(kind, key)) it->second(*o);
    changed(false);
}

void Sim::changed(bool durable) {
    if (durable) {
        saveTimer_->stop();
        saveNow();
    } else if (!saveTimer_->isActive()) {
        saveTimer_->start(300);
    }
}

// A failed commit is traced and warned but not retried here; why receives the commit's reason.
bool Sim::saveNow(QString* why) {
    QString reason;
    bool ok = journal_.commit(model, &reason);
    if (!ok) {
        trace(QStringLiteral("cannot save the model: %1").arg(reason));
        qWarning("zrsimd: %s", qPrintable(reason));
    }
    if (why) *why = reason;
    // Objects written now may still change through pointers taken before: looked at once more.
    if (journal_.wantsRecheck() && !saveTimer_->isActive()) saveTimer_->start(300);
    // snapshotQueued_ turns many saves in one pass of the loop into a single queued snapshot, and
    // snapshotDue is asked again when it runs because it may have changed in between.
    if (!snapshotQueued_ && journal_.snapshotDue()) {
        snapshotQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            snapshotQueued_ = false;
            if (journal_.snapshotDue()) journal_.snapshot();
        });
    }
    return ok;
}

// The event is stamped with the current time and only handed to the events notifier, if one is
// registered; it is not stored in the model.
void Sim::postEvent(int severity, const QString& text, const QString& source) {
    Obj e;
    e.set("severity", severity);
    e.set("text", text);
    e.set("source", source.isEmpty() ? QStringLiteral("zrsimd") : source);
    e.set("time", qint64(now()));
    trace(QStringLiteral("event: %1").arg(text));
    auto it = notifiers_.find(QStringLiteral("events"));
    if (it != notifiers_.end()) it->second(e);
}

void Sim::trace(const QString& line) {
    QString l = QDateTime::currentDateTime().toString(QStringLiteral("MMM dd hh:mm:ss ")) + line;
    trace_.push_back(l);
    while (trace_.size() > 512) trace_.pop_front();
}

void Sim::after(int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); }

int64_t Sim::now() const { return QDateTime::currentSecsSinceEpoch(); }

} // namespace sim
