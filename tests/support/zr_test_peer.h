// An in-process agent peer for tests: a real TCP listener on 127.0.0.1 (ephemeral port) that
// accepts the console's connection, answers the authorisation request itself, and lets the test
// script everything else.
//
//     zr::test::AgentPeer peer;                          // listening; thread started
//     peer.on(30, 3002, [](const zr::test::Request& rq, zr::test::PeerConnection& c) {
//         c.push(30, 3010, summaryBytes);                // an asynchronous message first
//         c.reply(rq, nodeDefBytes);                     // then the reply (result 0)
//     });
//     zemError err;
//     ASSERT_EQ(zr::test::connectClient(peer, &err), 0); // UPM_init + UPM_port + UPM_connectToProxy
//     nm_nodeDef* def = nullptr;
//     EXPECT_EQ(nm_GetNodeDef(&id, &def, &err), 0);
//     ...
//     zr::test::disconnectClient();                      // UPM_disconnectProxy(0), queue drained
//
// Handlers run on the peer's thread, one request at a time, and may reply, push asynchronous
// messages before or after the reply, send raw (malformed or truncated) bytes, close the
// connection, or do nothing at all (a stalled agent). A request with no handler gets an error
// reply with code 13021, so a forgotten handler fails the test instead of hanging it. The test
// thread may also push, send raw bytes or close at any time. Every request received (the
// authorisation included) is recorded for assertions.
//
// Frames are built by hand here (big-endian header, no codec of the library), so a test can also
// state lengths that do not match the body.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "upm_records.h"
#include "zem_error.h"

namespace zr::test {

using Bytes = std::vector<uint8_t>;

// Byte helpers for writing wire forms by hand.
Bytes be32(uint32_t v);
Bytes be16(uint16_t v);
Bytes text(const std::string& s, size_t n); // text[N]: characters then NUL up to n
Bytes cstr(const std::string& s);           // a string with its NUL
Bytes cat(std::initializer_list<Bytes> parts);

// A whole message: 24-byte header (lead bytes zero, version 4.7) and the body. The header's
// length is the body's size unless a length is given.
Bytes frame(int32_t result, int32_t component, int32_t request, const Bytes& body);
Bytes frameWithLength(int32_t result, int32_t component, int32_t request, int32_t length, const Bytes& body);

// An encoded error record with the given entries (kind 0, code, text, location "peer, line 1").
Bytes errorBody(std::initializer_list<std::pair<int32_t, std::string>> entries);

struct Request {
    UPM_msgHdr hdr{}; // decoded header as received
    Bytes body;
};

class PeerConnection {
public:
    virtual ~PeerConnection() = default;
    // A reply to rq: same component and request number.
    virtual void reply(const Request& rq, const Bytes& body, int32_t result = 0) = 0;
    // An error reply (result 1) whose body is the given bytes (empty for an empty body).
    virtual void replyError(const Request& rq, const Bytes& errorRecord) = 0;
    // An asynchronous message.
    virtual void push(int32_t component, int32_t message, const Bytes& body) = 0;
    // Any bytes at all (a truncated or malformed frame).
    virtual void sendRaw(const Bytes& bytes) = 0;
    // Closes the current connection (the client sees an orderly close).
    virtual void close() = 0;
};

using Handler = std::function<void(const Request&, PeerConnection&)>;

class AgentPeer {
public:
    // cookie: the value the automatic authorisation answer carries.
    explicit AgentPeer(int32_t cookie = 4242);
    ~AgentPeer();
    AgentPeer(const AgentPeer&) = delete;
    AgentPeer& operator=(const AgentPeer&) = delete;

    uint16_t port() const;

    // Installs the handler of one (component, request); replaces an earlier one. A handler for
    // (9000, 1) replaces the automatic authorisation answer.
    void on(int32_t component, int32_t request, Handler handler);

    // From the test thread, on the current connection (no-ops when there is none).
    void push(int32_t component, int32_t message, const Bytes& body);
    void sendRaw(const Bytes& bytes);
    void closeConnection();

    // Waits (up to ms) until a connection has been accepted / n requests have been received in all.
    bool waitForConnection(int ms = 5000);
    bool waitForRequests(size_t n, int ms = 5000);

    std::vector<Request> requests() const; // every request received, oldest first
    size_t connectionsAccepted() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Connects the library to the peer as the console does: UPM_init("testdomain", processName),
// UPM_port = peer.port(), UPM_connectToProxy("127.0.0.1", 5000).
int connectClient(AgentPeer& peer, zemError* err, const char* processName = "zrconsole");

// Drops the library's connection without notification and empties the asynchronous queue, so the
// next test starts clean.
void disconnectClient();

} // namespace zr::test
