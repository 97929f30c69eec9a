// The agents of the simulated domain: one listener per node on 127.0.0.N, the framing of messages,
// the authorisation exchange, request dispatch, asynchronous delivery and the faults on demand.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sim_model.h"
#include "upm_records.h"
#include "zr_wire.h"

namespace sim {

class Sim;

// Classes of asynchronous messages, as bits of the mask a client submits.
enum AsyncClass : int32_t {
    ASYNC_NODES = 1,      // node states, node aliases
    ASYNC_PROCS = 2,      // process states and monitoring
    ASYNC_RULES = 4,      // rule states, user-defined messages
    ASYNC_EVENTS = 8,     // posted events
    ASYNC_TRACE = 16,     // rule trace lines
    ASYNC_IPS = 64,       // managed IP addresses and NICs
    ASYNC_DATASRC = 128,  // data source attach states
    ASYNC_MONITORS = 256, // object monitoring
};

// Access rights of a console user (sec_userDef mask).
enum : int32_t { RIGHTS_READ = 1, RIGHTS_FULL = 15 };

// Codes the agents answer with.
enum : int32_t {
    ERR_ALREADY_DEFINED = 10000,
    ERR_ACCESS_DENIED = 8006,
    ERR_UNKNOWN_USER = 7007,
    ERR_BAD_REQUEST = 13016,
    ERR_UNKNOWN_COMPONENT = 13020,
    ERR_UNKNOWN_REQUEST = 13021,
    ERR_DOMAIN_MISMATCH = 13029,
    ERR_VERSION_MISMATCH = 13031,
};

struct Conn {
    QPointer<QTcpSocket> sock;
    QString node; // the agent that accepted it
    QByteArray in;
    bool authed = false;
    QString user;
    QString clientNode;
    QString process;
    int32_t rights = 0;
    int32_t asyncMask = 0;
    int32_t asyncValue = 0;
    int32_t cookie = 0;
    int64_t connectedAt = 0;
    bool busy = false; // a deferred reply is outstanding; later requests wait in `in`
    // Output: while a stalled reply holds the connection, everything after its header waits in
    // `held` (its body first), so that frames never interleave.
    bool holding = false;
    QByteArray held;
    bool closing = false;      // over a limit: closed from the event loop, nothing more is written
    int64_t unauthedBytes = 0; // requests taken before the authorisation
};

// Limits on what one connection may make the simulator keep.
enum : int64_t {
    LIMIT_UNAUTHED_BODY = 16 * 1024,       // a request before the authorisation is accepted
    LIMIT_UNAUTHED_TOTAL = 64 * 1024,      // all requests before it
    LIMIT_REQUEST_BODY = 16 * 1024 * 1024, // any request
    LIMIT_READ_AHEAD = 256 * 1024,         // input read while a reply is outstanding
    LIMIT_OUTPUT_QUEUE = 8 * 1024 * 1024,  // output not yet taken by the client
};

// A request being answered. Handlers read the body through the typed readers, then either put
// reply records or fail with an error entry; the reply is sent when the handler returns unless it
// deferred it.
class Req {
public:
    Req(Sim& s, Conn& c, const UPM_msgHdr& h, const char* body, size_t len)
        : sim(s), conn(c), hdr(h), in_(body, len) {}

    Sim& sim;
    Conn& conn;
    UPM_msgHdr hdr;

    // Readers (records are decoded into the request's memory scope).
    template <class T>
    T get() {
        T v{};
        zr::wire::Codec<T>::dec(in_, v);
        return v;
    }
    int32_t i32() { return int32_t(in_.u32()); }
    const char* str() {
        const char* s = in_.string();
        return s ? s : "";
    }
    QString fixedText(size_t n) {
        std::vector<char> b(n + 1, 0);
        in_.text(b.data(), n + 1, n);
        return QString::fromUtf8(b.data());
    }
    bool bad() const { return in_.bad; }

    // Reply writers.
    template <class T>
    void put(const T& v) {
        size_t at = out.size();
        out.resize(at + zr::wire::Codec<T>::size(v));
        zr::wire::Out o(out.data() + at);
        zr::wire::Codec<T>::enc(o, v);
    }
    void putI32(int32_t v) {
        uint8_t b[4] = {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8),
                        uint8_t(v)};
        out.insert(out.end(), b, b + 4);
    }
    void putStr(const QByteArray& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    void putRaw(const QByteArray& b) { out.insert(out.end(), b.begin(), b.end()); }

    // Error reply: one table entry (kind 0) with the agent's location.
    void fail(int32_t code, const QString& text, int32_t kind = 0);
    // Refuses a change to a read-only user (8006); true when the user may change the domain.
    bool mayChange();
    // Refuses what only a user with full access may do (8006); true when the user has it.
    bool hasFullAccess();

    // The handler answers later, with a successful reply body, through the returned function
    // (which does nothing when the connection is gone by then).
    std::function<void(const std::vector<uint8_t>& body)> defer();

    std::vector<uint8_t> out;
    int32_t result = 0;
    zemError err{};
    bool deferred = false;

private:
    zr::wire::In in_;
};

using Handler = std::function<void(Req&)>;

// Faults armed through the control channel.
struct Faults {
    int stallNext = 0;      // replies to hold after their header
    int stallMs = 0;        // how long a stalled body is held (0: until released)
    int interleaveNext = 0; // replies whose header and body are split by pushed frames
    int interleaveMs = 0;   // how long the body waits behind them
    QString refuseTrigger;  // creating the trigger of this name fails until cleared
};

class Agent : public QObject {
    Q_OBJECT
public:
    Agent(Sim& sim, const QString& node, const QHostAddress& addr);
    ~Agent() override;

    bool start(QString* why); // listen
    void stop();              // close listener and every connection
    bool listening() const { return server_ && server_->isListening(); }
    QString node() const { return node_; }
    QHostAddress address() const { return addr_; }
    std::vector<Conn*> connections();
    void dropConnections();

    int32_t state = 5; // agent state reported by UPM_getAgentState
    int64_t startedAt = 0;
    QString waitingFor;

private:
    void onNew();
    void onRead(QTcpSocket* s);
    Sim& sim_;
    QString node_;
    QHostAddress addr_;
    QTcpServer* server_ = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<Conn>> conns_;
    std::vector<std::unique_ptr<Conn>> closed_; // released from the event loop

    friend class Sim;
};

} // namespace sim
