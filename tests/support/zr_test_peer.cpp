/*
 * Implements the test agent peer. A background thread accepts one loopback TCP connection at a
 * time and reads each 24-byte big-endian header and its body. Each request is recorded under mu_
 * and then dispatched to a handler installed by on(), to the built-in authorisation answer, or to
 * an unknown-request error reply. Replies from the peer thread and writes from the test thread all
 * pass through sendRaw under writeMu_, so their bytes never interleave. A self-pipe wakes the
 * thread's poll so the destructor can stop it before the descriptors are closed.
 */
#include "zr_test_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "upm_transport.h"

namespace zr::test {

// Most significant byte first: be32(0x01020304) gives {1, 2, 3, 4}.
Bytes be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
Bytes be16(uint16_t v) {
    return {uint8_t(v >> 8), uint8_t(v)};
}
// Copies at most n-1 characters so the field always ends in at least one NUL: text("abc", 2) gives
// {'a', 0}, and n = 0 gives an empty vector.
Bytes text(const std::string& s, size_t n) {
    Bytes b(n, 0);
    for (size_t i = 0; i < s.size() && i + 1 < n; i++)
        b[i] = uint8_t(s[i]);
    return b;
}
Bytes cstr(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const Bytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// The header is 4 zero lead bytes, version 4 and 7 as 16-bit values, then result, component,
// request and length as 32-bit values, giving 4+2+2+16 = 24 bytes, the size serve reads. The
// length is written as given and never compared with the body.
Bytes frameWithLength(int32_t result, int32_t component, int32_t request, int32_t length, const Bytes& body) {
    return cat({Bytes{0, 0, 0, 0}, be16(4), be16(7), be32(uint32_t(result)), be32(uint32_t(component)),
                be32(uint32_t(request)), be32(uint32_t(length)), body});
}

Bytes frame(int32_t result, int32_t component, int32_t request, const Bytes& body) {
    return frameWithLength(result, component, request, int32_t(body.size()), body);
}

// Begins with a 16-bit entry count. Each entry is kind 0, the message in an 81-byte field, the
// code, and the location in a 121-byte field, so 4+81+4+121 = 210 bytes per entry. Messages longer
// than 80 characters are cut.
Bytes errorBody(std::initializer_list<std::pair<int32_t, std::string>> entries) {
    Bytes b = be16(uint16_t(entries.size()));
    for (const auto& [code, msg] : entries)
        b = cat({b, be32(0), text(msg, 81), be32(uint32_t(code)), text("peer, line 1", 121)});
    return b;
}

namespace {
// Big-endian 32-bit read; the caller must guarantee four readable bytes.
uint32_t rd32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Offset of the security buffer's length in an encoded authorisation request.
constexpr size_t kAuthReqBufLenOffset = 4 + 32 + 32 + 15 + 32 + 4 + 4 + 4 + 80 + 4 + 4;
} // namespace

// port_, mu_, cv_, requests_ and accepted_ are public so AgentPeer's wrappers can read them. mu_
// guards handlers_, requests_ and accepted_, and cv_ is signalled whenever either of the last two
// grows. writeMu_ separately guards conn_ and every write.
class AgentPeer::Impl : public PeerConnection {
public:
    // Binding port 0 on loopback lets the kernel pick a free port, which getsockname then reads
    // back. The thread starts last because run needs both listen_ and wake_ to exist.
    explicit Impl(int32_t cookie) : cookie_(cookie) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) throw std::runtime_error("peer: socket");
        int on = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
            throw std::runtime_error("peer: bind/listen");
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (pipe(wake_) != 0) throw std::runtime_error("peer: pipe");
        thread_ = std::thread([this] { run(); });
    }

    // The byte written to the wake pipe makes a blocked poll in waitReadable return. Descriptors
    // are closed only after join, so the thread never polls or reads a closed descriptor.
    ~Impl() override {
        stop_ = true;
        char c = 1;
        (void)!write(wake_[1], &c, 1);
        thread_.join();
        dropConnection();
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    // PeerConnection
    void reply(const Request& rq, const Bytes& body, int32_t result = 0) override {
        sendRaw(frame(result, rq.hdr.component, rq.hdr.request, body));
    }
    void replyError(const Request& rq, const Bytes& errorRecord) override {
        sendRaw(frame(UPM_RESULT_ERROR, rq.hdr.component, rq.hdr.request, errorRecord));
    }
    void push(int32_t component, int32_t message, const Bytes& body) override {
        sendRaw(frame(0, component, message, body));
    }
    // Loops over partial sends and gives up silently on an error or when no connection exists.
    // MSG_NOSIGNAL turns a write to a closed socket into an error return instead of SIGPIPE.
    void sendRaw(const Bytes& bytes) override {
        std::lock_guard<std::mutex> lk(writeMu_);
        int fd = conn_;
        size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
    }
    // Uses shutdown rather than close, so the descriptor stays valid for the serving thread. That
    // thread's next read then fails, and it drops the connection itself.
    void close() override {
        std::lock_guard<std::mutex> lk(writeMu_);
        if (conn_ >= 0) shutdown(conn_, SHUT_RDWR);
    }

    void on(int32_t component, int32_t request, Handler h) {
        std::lock_guard<std::mutex> lk(mu_);
        handlers_[{component, request}] = std::move(h);
    }

    // pred runs with mu_ held, so it may read requests_ and accepted_ directly. On timeout the
    // result is pred's last value.
    bool waitFor(const std::function<bool()>& pred, int ms) {
        std::unique_lock<std::mutex> lk(mu_);
        return cv_.wait_for(lk, std::chrono::milliseconds(ms), pred);
    }

    uint16_t port_ = 0;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Request> requests_;
    size_t accepted_ = 0;

private:
    void dropConnection() {
        std::lock_guard<std::mutex> lk(writeMu_);
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
    }

    // Waits until fd is readable; false when the peer is stopping.
    bool waitReadable(int fd) {
        // Polls with no timeout. The wake byte is never drained, so once the destructor has
        // written it, every later call returns false at once.
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            int n = poll(p, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || stop_ || (p[1].revents & POLLIN)) return false;
            if (p[0].revents) return true;
        }
    }

    // False on stop, on a socket error, or on an orderly close (recv returning 0) before n bytes
    // have arrived.
    bool readFully(int fd, uint8_t* buf, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (!waitReadable(fd)) return false;
            ssize_t k = recv(fd, buf + done, n - done, 0);
            if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (k <= 0) return false;
            done += size_t(k);
        }
        return true;
    }

    // Serves one connection at a time; further connects wait in the listen backlog of 8 until
    // serve returns. accepted_ is counted and waiters are woken before the first request is read.
    void run() {
        while (!stop_) {
            if (!waitReadable(listen_)) return;
            int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            dropConnection();
            {
                std::lock_guard<std::mutex> lk(writeMu_);
                conn_ = fd;
            }
            {
                std::lock_guard<std::mutex> lk(mu_);
                accepted_++;
            }
            cv_.notify_all();
            serve(fd);
            dropConnection();
        }
    }

    void serve(int fd) {
        for (;;) {
            uint8_t h[24];
            if (!readFully(fd, h, sizeof h)) return;
            Request rq;
            rq.hdr.msgKind[0] = char(h[0]);
            rq.hdr.majorVersion = int16_t((h[4] << 8) | h[5]);
            rq.hdr.minorVersion = int16_t((h[6] << 8) | h[7]);
            rq.hdr.result = int32_t(rd32(h + 8));
            rq.hdr.component = int32_t(rd32(h + 12));
            rq.hdr.request = int32_t(rd32(h + 16));
            rq.hdr.length = int32_t(rd32(h + 20));
            // A negative or oversized length ends the connection without any reply.
            if (rq.hdr.length < 0 || rq.hdr.length > UPM_MAX_BODY_LENGTH) return;
            rq.body.resize(size_t(rq.hdr.length));
            if (!rq.body.empty() && !readFully(fd, rq.body.data(), rq.body.size())) return;

            // The handler is copied under mu_ and called after the lock is released, so a handler
            // may call on() while waitFor is free to run. The next request is not read until the
            // handler returns.
            Handler h2;
            {
                std::lock_guard<std::mutex> lk(mu_);
                requests_.push_back(rq);
                auto it = handlers_.find({rq.hdr.component, rq.hdr.request});
                if (it != handlers_.end()) h2 = it->second;
            }
            // Notifying before dispatch lets waitForRequests see a request even when its handler
            // stalls.
            cv_.notify_all();
            if (h2)
                h2(rq, *this);
            else if (rq.hdr.component == ZR_COMP_UPM && rq.hdr.request == UPM_REQ_AUTHORIZE)
                answerAuth(rq);
            else
                replyError(
                    rq, errorBody({{UPM_ERR_UNKNOWN_REQUEST,
                                    "The request specified in the RPC is unknown, so it can be handled."}}));
        }
    }

    void answerAuth(const Request& rq) {
        // Decoded without a memory scope (scopes belong to the test thread): a request carrying a
        // security token is refused.
        UPM_authReq req{};
        // kAuthReqBufLenOffset is 215, so the body needs at least 219 bytes to hold the 32-bit
        // length checked here.
        if (rq.body.size() < kAuthReqBufLenOffset + 4 || rd32(rq.body.data() + kAuthReqBufLenOffset) != 0 ||
            ntoh_UPM_authReq(reinterpret_cast<const char*>(rq.body.data()), &req, rq.body.size()) < 0) {
            replyError(rq, errorBody({{UPM_ERR_READ_AUTH,
                                       "Error occured while reading the authentication information."}}));
            return;
        }
        // The answer carries cookie_ and is encoded into a buffer sized by sz_UPM_authAns, then
        // sent as a result-0 reply.
        UPM_authAns ans{};
        UPM_serverAnswerAuth(&req, cookie_, &ans);
        Bytes body(sz_UPM_authAns(&ans));
        hton_UPM_authAns(&ans, reinterpret_cast<char*>(body.data()));
        reply(rq, body);
    }

    int32_t cookie_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int conn_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex writeMu_;
    std::map<std::pair<int32_t, int32_t>, Handler> handlers_;
    std::thread thread_;
};

AgentPeer::AgentPeer(int32_t cookie) : impl_(std::make_unique<Impl>(cookie)) {}
AgentPeer::~AgentPeer() = default;
// Read without a lock: port_ is set before the thread starts and never changes.
uint16_t AgentPeer::port() const {
    return impl_->port_;
}
void AgentPeer::on(int32_t component, int32_t request, Handler handler) {
    impl_->on(component, request, std::move(handler));
}
void AgentPeer::push(int32_t component, int32_t message, const Bytes& body) {
    impl_->push(component, message, body);
}
void AgentPeer::sendRaw(const Bytes& bytes) {
    impl_->sendRaw(bytes);
}
void AgentPeer::closeConnection() {
    impl_->close();
}

// accepted_ only grows, so this stays true after the first connection, even once that connection
// has closed.
bool AgentPeer::waitForConnection(int ms) {
    return impl_->waitFor([this] { return impl_->accepted_ > 0; }, ms);
}
bool AgentPeer::waitForRequests(size_t n, int ms) {
    return impl_->waitFor([this, n] { return impl_->requests_.size() >= n; }, ms);
}
std::vector<Request> AgentPeer::requests() const {
    std::lock_guard<std::mutex> lk(impl_->mu_);
    return impl_->requests_;
}
size_t AgentPeer::connectionsAccepted() const {
    std::lock_guard<std::mutex> lk(impl_->mu_);
    return impl_->accepted_;
}

// UPM_init's outcome is not checked here; any failure is left in err for UPM_connectToProxy's
// caller to see. UPM_port is assigned after UPM_init and before the connect.
int connectClient(AgentPeer& peer, zemError* err, const char* processName) {
    UPM_init("testdomain", processName, err);
    UPM_port = peer.port();
    return UPM_connectToProxy("127.0.0.1", 5000, err);
}

void disconnectClient() {
    UPM_disconnectProxy(0);
    UPM_msgHdr* h = nullptr;
    char* b = nullptr;
    zemError e;
    // Every queued header and body is released with free until the dequeue reports nonzero.
    while (UPM_userDequeueAsyncMessage(&h, &b, &e) == 0) {
        free(h);
        free(b);
    }
}

} // namespace zr::test
