// Sockets: creation and options, readiness waits, partial-transfer loops and whole messages.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "upm_transport.h"

static const char* const zem_unit = "upm_core";

static const char* const upm_texts[] = {
    "Unable to Accept Incoming User Connections.",
    "Unable to Bind the socket the supplied port.",
    "Unable to Connect to the supplied proxy.",
    "Unable to Create a socket for communication.",
    "Unable to convert proxy name into proxy address.",
    "Error occured while reading the authentication information.",
    "Error occured while waiting for input or output to complete.",
    "Error occured while sending RPC status results.",
    "Error occured while attempting to place the socket in non-blocking mode.",
    "Error occured while attempting to place the socket in blocking mode.",
    "Error occured while telling the socket to listen for connections.",
    "Error the user is already to the proxy",
    "Error the connection between the user and proxy has been disconnected.",
    "Error no proxy to connect to was specified",
    "Error there are no proxies listed that can be connected to.",
    "Error the UPM_port must be set non-zero before connections can occur.",
    "Error occured while receiving incoming data",
    "Error occured while waiting for input or output to complete.",
    "Error occured while sending data",
    "The connection between the user and the proxy has been closed.",
    "The component specified in the RPC is unknown, so it can be handled.",
    "The request specified in the RPC is unknown, so it can be handled.",
    "Unable to Authenticate User due to inability to list users.",
    "Allocation of required memory failed.",
    "The allotted time has expired for the current operation",
    "There is no current connection between the user and a proxy.",
    "Error occured when setting Socket Send Buffer Size",
    "Error occured when setting Socket Receive Buffer Size",
    "Error occured when setting a Socket to No Linger Mode",
    "Unable to connect due to domain name mismatch.",
    "Unable to set the socket options to SO_REUSEADDR.",
    "Version Mismatch between the Client and the Agent",
};
static_assert(sizeof upm_texts / sizeof upm_texts[0] == 32);

const zem_msgTable UPM_message_table = {13000, upm_texts, sizeof upm_texts / sizeof upm_texts[0]};

#define PUSH(code) ZEM_PUSH_TABLE(err, UPM_message_table, (code))

int UPM_createSocket(int* sock, zemError* err) {
    zem_clearError(err);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_CREATE_SOCKET);
        return 1;
    }
    *sock = s;
    return 0;
}

int UPM_setSocketNonBlocking(int sock, zemError* err) {
    zem_clearError(err);
    int on = 1;
    if (ioctl(sock, FIONBIO, &on) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_NONBLOCKING);
        return 1;
    }
    return 0;
}

int UPM_setSocketBlockingWaits(int sock, zemError* err) {
    zem_clearError(err);
    int off = 0;
    if (ioctl(sock, FIONBIO, &off) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_BLOCKING);
        return 1;
    }
    return 0;
}

int UPM_setSocketBufferSizes(int sock, int sendSize, int recvSize, zemError* err) {
    zem_clearError(err);
    if (setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_SNDBUF);
        return 1;
    }
    if (setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &recvSize, sizeof recvSize) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_RCVBUF);
        return 1;
    }
    return 0;
}

int UPM_setSocketNoLinger(int sock, zemError* err) {
    zem_clearError(err);
    struct linger l {};
    l.l_onoff = 0;
    l.l_linger = 0;
    if (setsockopt(sock, SOL_SOCKET, SO_LINGER, &l, sizeof l) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_LINGER);
        return 1;
    }
    return 0;
}

int UPM_setSocketNoDelay(int sock, zemError* err) {
    zem_clearError(err);
    int on = 1;
    return setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0 ? 1 : 0;
}

int UPM_setSocketReuseAddr(int sock, zemError* err) {
    zem_clearError(err);
    int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_REUSEADDR);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Receive buffer of the proxy connection. A read takes whatever the socket holds (up to the
// buffer's room) in one call and messages are cut from the buffer, so a burst of small messages
// costs one system call instead of two for each. Only the proxy socket is buffered and every read
// of it comes through here, so bytes are taken in the socket's order.

namespace upm_detail {
uint64_t bytesRead = 0; // every byte the proxy socket delivered (reset with the other counters)
}

namespace {
struct RxBuffer {
    int sock = -1;
    std::vector<char> data;
    size_t start = 0, end = 0;
};
RxBuffer upm_rx;
constexpr size_t kRxChunk = 64 * 1024;

ssize_t countedRecv(int sock, void* dst, size_t want, int flags) {
    const ssize_t n = recv(sock, dst, want, flags);
    if (n > 0) upm_detail::bytesRead += uint64_t(n);
    return n;
}

// A message as far as it has come. A receive that may not wait (the pump) keeps the proxy
// connection's message in progress here and returns; the next receive of the connection, of
// either kind, resumes it, so messages are taken whole and in the stream's order whoever reads
// next. Other sockets use one for the length of a receive.
struct InProgress {
    char wire[sz_UPM_msgHdr_bytes] = {};
    size_t wireDone = 0;
    UPM_msgHdr hdr{};
    char* body = nullptr;
    size_t bodyDone = 0;
    std::chrono::steady_clock::time_point lastBytes; // when bytes of it last came
    bool started() const { return wireDone > 0; }
    void reset() {
        free(body);
        *this = InProgress{};
    }
};
InProgress upm_msg;

void rxReset(int sock) {
    upm_rx.sock = sock;
    upm_rx.start = upm_rx.end = 0;
    upm_msg.reset(); // a message in progress belongs to the old connection
}

// As recv(): the bytes copied, 0 at the end of the stream, -1 with errno set. Never waits unless
// mayWait is set and the socket is in blocking mode (see UPM_setSocketBlockingWaits).
ssize_t upm_recv(int sock, char* dst, size_t want, bool mayWait) {
    const int flags = mayWait ? 0 : MSG_DONTWAIT;
    if (sock < 0 || sock != UPM_proxySock) return recv(sock, dst, want, flags);
    if (upm_rx.sock != sock) rxReset(sock);
    if (upm_rx.start == upm_rx.end) {
        upm_rx.start = upm_rx.end = 0;
        // A large body goes straight into its own buffer (nothing is held before it).
        if (want >= kRxChunk) return countedRecv(sock, dst, want, flags);
        if (upm_rx.data.size() < kRxChunk) upm_rx.data.resize(kRxChunk);
        const ssize_t n = countedRecv(sock, upm_rx.data.data(), upm_rx.data.size(), flags);
        if (n <= 0) return n;
        upm_rx.end = size_t(n);
    }
    const size_t take = std::min(want, upm_rx.end - upm_rx.start);
    memcpy(dst, upm_rx.data.data() + upm_rx.start, take);
    upm_rx.start += take;
    return ssize_t(take);
}
} // namespace

uint64_t UPM_bytesReadFromAgent() {
    return upm_detail::bytesRead;
}

size_t UPM_bufferedInput() {
    return UPM_proxySock >= 0 && upm_rx.sock == UPM_proxySock ? upm_rx.end - upm_rx.start : 0;
}

UPM_bufferedFront UPM_bufferedMessage() {
    // The bytes held continue the message in progress: their front is no header.
    if (UPM_proxySock >= 0 && upm_rx.sock == UPM_proxySock && upm_msg.started()) return UPM_BUFFERED_PART;
    const size_t have = UPM_bufferedInput();
    if (have < sz_UPM_msgHdr_bytes) return UPM_BUFFERED_PART;
    const auto* p = reinterpret_cast<const unsigned char*>(upm_rx.data.data() + upm_rx.start);
    const int32_t length =
        int32_t(uint32_t(p[20]) << 24 | uint32_t(p[21]) << 16 | uint32_t(p[22]) << 8 | p[23]);
    if (length < 0 || length > UPM_MAX_BODY_LENGTH) return UPM_BUFFERED_BAD;
    return have - sz_UPM_msgHdr_bytes >= size_t(length) ? UPM_BUFFERED_WHOLE : UPM_BUFFERED_PART;
}

int UPM_closeSocket(int sock) {
    if (sock >= 0 && sock == upm_rx.sock) rxReset(-1); // what it held belongs to the closed connection
    if (sock >= 0) close(sock);
    return 0;
}

// A readiness wait on one descriptor. poll has no limit on descriptor numbers, unlike a 1024-entry
// descriptor set. An interrupted wait is restarted with the full time-out.
static int waitFor(int sock, short events, const struct timeval* timeout, zemError* err, unsigned line) {
    int ms = -1;
    if (timeout) {
        long long total = (long long)timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000;
        if (total < 0) total = 0;
        ms = total > 0x7fffffff ? 0x7fffffff : int(total);
    }
    for (;;) {
        struct pollfd p {};
        p.fd = sock;
        p.events = events;
        int n = poll(&p, 1, ms);
        if (n > 0) return 0; // readable/writable, or an error condition that the transfer reports
        if (n == 0) {
            zem_pushTableError(err, UPM_message_table, UPM_ERR_TIMEOUT, zem_unit, line);
            return 1;
        }
        if (errno == EINTR) continue;
        zem_pushOSError(err, errno, zem_unit, line);
        zem_pushTableError(err, UPM_message_table, UPM_ERR_WAIT, zem_unit, line);
        return 1;
    }
}

int UPM_waitForSingleInput(int sock, const struct timeval* timeout, zemError* err) {
    zem_clearError(err);
    return waitFor(sock, POLLIN, timeout, err, __LINE__);
}

int UPM_waitForSingleOutput(int sock, const struct timeval* timeout, zemError* err) {
    zem_clearError(err);
    return waitFor(sock, POLLOUT, timeout, err, __LINE__);
}

int UPM_sendData(int sock, const char* bytes, size_t count, const struct timeval* timeout, zemError* err) {
    zem_clearError(err);
    size_t done = 0;
    while (done < count) {
        ssize_t n = send(sock, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ZEM_PUSH_OS(err, errno);
                PUSH(UPM_ERR_SEND);
                return 1;
            }
        } else if (n == 0) {
            PUSH(UPM_ERR_DISCONNECTED);
            return 1;
        } else {
            done += size_t(n);
            continue;
        }
        if (waitFor(sock, POLLOUT, timeout, err, __LINE__) != 0) return 1;
    }
    return 0;
}

namespace {

int upm_stallLimitMs = UPM_STALL_LIMIT_MS_DEFAULT;

// The stall limit as a time-out (null: no limit).
const struct timeval* stallWait(struct timeval* tv) {
    if (upm_stallLimitMs <= 0) return nullptr;
    tv->tv_sec = upm_stallLimitMs / 1000;
    tv->tv_usec = (upm_stallLimitMs % 1000) * 1000;
    return tv;
}

// A time-out that does not wait (as waitFor rounds it).
bool isZeroWait(const struct timeval* tv) {
    return tv && (long long)tv->tv_sec * 1000 + (tv->tv_usec + 999) / 1000 <= 0;
}

// Whether the receive buffer holds bytes of this socket.
bool heldFor(int sock) {
    return sock >= 0 && sock == UPM_proxySock && upm_rx.sock == sock && upm_rx.end > upm_rx.start;
}

// Receives count bytes. The first wait uses firstWait; every later one the stall limit. started:
// the bytes continue a message that has begun, so even the first wait is a stall when it expires.
int recvBytes(int sock, char** buffer, size_t count, const struct timeval* firstWait, bool started,
              zemError* err) {
    if (count == 0) return 0;
    bool allocated = false;
    size_t done = 0;
    struct timeval stallTv;
    const struct timeval* stall = stallWait(&stallTv);
    const struct timeval* wait = firstWait;
    auto release = [&] {
        if (allocated) {
            free(*buffer);
            *buffer = nullptr;
        }
    };
    // Every transfer is non-blocking. Where the bytes are most likely there already (the rest of a
    // message, bytes held in the receive buffer, a drain that does not wait), a receive is tried
    // first and the wait comes only when it finds nothing; a drain that finds nothing ends there,
    // as its wait would at once. A new message read with a limited wait waits first: it is rarely
    // there yet. A wait without limit on a socket in blocking mode is the receive itself, one call
    // instead of a readiness wait and a receive (on a non-blocking socket it finds nothing and waits).
    const bool firstIsZero = isZeroWait(firstWait);
    bool mustWait = !started && firstWait && !firstIsZero && !heldFor(sock);
    for (;;) {
        if (mustWait) {
            if (waitFor(sock, POLLIN, wait, err, __LINE__) != 0) {
                release();
                // A message stopped half-way: the stream cannot be followed any more.
                if ((started || done > 0) && zem_newestIs(err, UPM_ERR_TIMEOUT)) PUSH(UPM_ERR_RECEIVE);
                return 1;
            }
            wait = stall; // the rest of the same data
        }
        mustWait = true;
        if (!*buffer) {
            // Every byte is written before the buffer is handed out (it is released on failure),
            // so it needs no zeroing first.
            *buffer = static_cast<char*>(malloc(count));
            if (!*buffer) {
                zem_pushOSError(err, errno ? errno : ENOMEM, zem_unit, __LINE__, 70);
                return 1;
            }
            allocated = true;
        }
        ssize_t n = upm_recv(sock, *buffer + done, count - done, wait == nullptr);
        if (n == 0) {
            release();
            ZEM_PUSH(err, ZEM_ERRKIND_TABLE, "The connection between the user and the proxy has been closed.",
                     UPM_ERR_DISCONNECTED);
            return 1;
        }
        if (n < 0) {
            if (errno == EINTR) {
                mustWait = false;
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (done == 0 && wait == firstWait && firstIsZero) {
                    // What the wait that does not wait would report.
                    release();
                    zem_pushTableError(err, UPM_message_table, UPM_ERR_TIMEOUT, zem_unit, __LINE__);
                    if (started) PUSH(UPM_ERR_RECEIVE);
                    return 1;
                }
                continue;
            }
            int e = errno;
            release();
            ZEM_PUSH_OS(err, e);
            PUSH(UPM_ERR_RECEIVE);
            return 1;
        }
        done += size_t(n);
        if (done == count) return 0;
        wait = stall;
    }
}

} // namespace

void UPM_setStallLimit(int ms) {
    upm_stallLimitMs = ms;
}

int UPM_getStallLimit() {
    return upm_stallLimitMs;
}

int UPM_recvData(int sock, char** buffer, size_t count, const struct timeval* timeout, zemError* err) {
    zem_clearError(err);
    return recvBytes(sock, buffer, count, timeout, false, err);
}

int UPM_sendWholeMessage(int sock, const UPM_msgHdr* hdr, const char* body, const struct timeval* timeout,
                         zemError* err) {
    zem_clearError(err);
    char wire[sz_UPM_msgHdr_bytes];
    hton_UPM_msgHdr(hdr, wire);
    // Header and body leave in one gather-send, so a small request is one segment on the wire;
    // partial sends continue where they stopped, as UPM_sendData does.
    struct iovec iov[2] = {{wire, sizeof wire}, {const_cast<char*>(body), 0}};
    if (hdr->length > 0 && body) iov[1].iov_len = size_t(hdr->length);
    int first = 0;
    while (first < 2) {
        struct msghdr m {};
        m.msg_iov = iov + first;
        m.msg_iovlen = size_t(2 - first);
        ssize_t n = sendmsg(sock, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ZEM_PUSH_OS(err, errno);
                PUSH(UPM_ERR_SEND);
                return 1;
            }
            if (waitFor(sock, POLLOUT, timeout, err, __LINE__) != 0) return 1;
            continue;
        }
        if (n == 0 && iov[first].iov_len + (first == 0 ? iov[1].iov_len : 0) > 0) {
            PUSH(UPM_ERR_DISCONNECTED);
            return 1;
        }
        size_t left = size_t(n);
        while (first < 2 && left >= iov[first].iov_len) {
            left -= iov[first].iov_len;
            first++;
        }
        if (first < 2) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
            iov[first].iov_len -= left;
        }
    }
    return 0;
}

namespace {

enum class Step { Whole, More, Failed };

// Takes what the socket holds for the message in progress, without waiting (but see mayWait of
// upm_recv for the first transfer). Whole: the message is complete; More: the socket has nothing
// more for now; Failed: the reasons are in err and the stream cannot be followed.
Step advance(int sock, InProgress& m, bool mayWait, zemError* err) {
    for (;;) {
        const bool inHeader = m.wireDone < sizeof m.wire;
        char* dst = inHeader ? m.wire + m.wireDone : m.body + m.bodyDone;
        const size_t want = inHeader ? sizeof m.wire - m.wireDone : size_t(m.hdr.length) - m.bodyDone;
        const ssize_t n = upm_recv(sock, dst, want, mayWait);
        mayWait = false;
        if (n == 0) {
            ZEM_PUSH(err, ZEM_ERRKIND_TABLE, "The connection between the user and the proxy has been closed.",
                     UPM_ERR_DISCONNECTED);
            return Step::Failed;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Step::More;
            ZEM_PUSH_OS(err, errno);
            PUSH(UPM_ERR_RECEIVE);
            return Step::Failed;
        }
        m.lastBytes = std::chrono::steady_clock::now();
        if (!inHeader) {
            m.bodyDone += size_t(n);
            if (m.bodyDone == size_t(m.hdr.length)) return Step::Whole;
            continue;
        }
        m.wireDone += size_t(n);
        if (m.wireDone < sizeof m.wire) continue;
        ntoh_UPM_msgHdr(m.wire, &m.hdr, sizeof m.wire);
        if (m.hdr.length == 0) return Step::Whole;
        if (m.hdr.length < 0 || m.hdr.length > UPM_MAX_BODY_LENGTH) {
            // The stream cannot be followed past a header like this one; the caller drops the connection.
            PUSH(UPM_ERR_RECEIVE);
            return Step::Failed;
        }
        // Every byte is written before the body is handed out, so it needs no zeroing first.
        m.body = static_cast<char*>(malloc(size_t(m.hdr.length)));
        if (!m.body) {
            zem_pushOSError(err, errno ? errno : ENOMEM, zem_unit, __LINE__, 70);
            return Step::Failed;
        }
    }
}

// Hands the whole message out (see UPM_recvWholeMessage) and empties m.
int handOut(InProgress& m, UPM_msgHdr** hdr, char** body, zemError* err) {
    if (!*hdr) {
        *hdr = static_cast<UPM_msgHdr*>(calloc(1, sizeof(UPM_msgHdr)));
        if (!*hdr) {
            m.reset();
            PUSH(UPM_ERR_NO_MEMORY);
            return 1;
        }
    }
    **hdr = m.hdr;
    if (m.hdr.length > 0) {
        *body = m.body;
        m.body = nullptr;
    }
    m.reset();
    return 0;
}

// What is left of the stall limit for a message whose bytes last came at m.lastBytes (null: no limit).
const struct timeval* stallLeft(const InProgress& m, struct timeval* tv) {
    if (upm_stallLimitMs <= 0) return nullptr;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m.lastBytes);
    const long long left = std::max<long long>(0, upm_stallLimitMs - waited.count());
    tv->tv_sec = time_t(left / 1000);
    tv->tv_usec = suseconds_t(left % 1000 * 1000);
    return tv;
}

// One message into m. firstWait bounds the wait for its first byte; once it has begun, the stall
// limit bounds every wait for more. keep: never wait once it has begun either; a message not yet
// whole stays in m and the call fails with the single entry 13024, as when nothing came.
int recvMessage(int sock, InProgress& m, UPM_msgHdr** hdr, char** body, const struct timeval* firstWait,
                bool keep, zemError* err) {
    struct timeval stallTv;
    const bool firstIsZero = isZeroWait(firstWait);
    auto lost = [&] {
        m.reset();
        return 1;
    };
    // Every transfer is non-blocking. Where the bytes are most likely there already (a message
    // in progress, a zero or unlimited wait, bytes held), the transfer is tried first, one call
    // instead of a readiness wait and a receive.
    bool mustWait = !m.started() && firstWait && !firstIsZero && !heldFor(sock);
    for (;;) {
        const struct timeval* wait = m.started() ? stallLeft(m, &stallTv) : firstWait;
        if (mustWait && waitFor(sock, POLLIN, wait, err, __LINE__) != 0) {
            // A message stopped half-way: the stream cannot be followed any more.
            if (m.started() && zem_newestIs(err, UPM_ERR_TIMEOUT)) PUSH(UPM_ERR_RECEIVE);
            return lost();
        }
        mustWait = true;
        switch (advance(sock, m, wait == nullptr && !keep, err)) {
        case Step::Whole:
            return handOut(m, hdr, body, err);
        case Step::Failed:
            return lost();
        case Step::More:
            break;
        }
        if (!m.started() && firstIsZero) {
            // What the wait that does not wait would report.
            zem_pushTableError(err, UPM_message_table, UPM_ERR_TIMEOUT, zem_unit, __LINE__);
            return 1;
        }
        if (keep && m.started()) {
            zem_pushTableError(err, UPM_message_table, UPM_ERR_TIMEOUT, zem_unit, __LINE__);
            if (isZeroWait(stallLeft(m, &stallTv))) {
                PUSH(UPM_ERR_RECEIVE); // waited the stall limit for more: lost
                return lost();
            }
            return 1;
        }
    }
}

} // namespace

int UPM_recvWholeMessage(int sock, UPM_msgHdr** hdr, char** body, const struct timeval* timeout,
                         zemError* err) {
    zem_clearError(err);
    if (sock >= 0 && sock == UPM_proxySock) {
        if (upm_rx.sock != sock) rxReset(sock);
        return recvMessage(sock, upm_msg, hdr, body, timeout, false, err);
    }
    InProgress m;
    return recvMessage(sock, m, hdr, body, timeout, false, err);
}

int UPM_recvMessageIfWhole(UPM_msgHdr** hdr, char** body, zemError* err) {
    zem_clearError(err);
    if (UPM_proxySock < 0) {
        PUSH(UPM_ERR_NOT_CONNECTED);
        return 1;
    }
    if (upm_rx.sock != UPM_proxySock) rxReset(UPM_proxySock);
    static const struct timeval noWait = {0, 0};
    return recvMessage(UPM_proxySock, upm_msg, hdr, body, &noWait, true, err);
}
