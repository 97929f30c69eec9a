// The request/reply exchange, the asynchronous queue, the pump with its keep-alive, and the table
// of manager dispatchers the pump delivers to.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "mm.h"
#include "upm_transport.h"

static const char* const zem_unit = "upm_core";

#define PUSH(code) ZEM_PUSH_TABLE(err, UPM_message_table, (code))

// ---------------------------------------------------------------------------------------------
// Clock

static void (*upm_timeSource)(struct timeval*) = nullptr;

void UPM_getTimeOfDay(struct timeval* now) {
    if (upm_timeSource)
        upm_timeSource(now);
    else
        gettimeofday(now, nullptr);
}

void UPM_setTimeSource(void (*source)(struct timeval* now)) {
    upm_timeSource = source;
}

// ---------------------------------------------------------------------------------------------
// Asynchronous queue: oldest first. Headers are kept by value in blocks of entries (a deque), so
// queueing a message allocates nothing beyond its body.

namespace {
struct Queued {
    UPM_msgHdr hdr;
    char* body;
    uint64_t ticket; // an awaited request's reply (0: an asynchronous message)
};
// The bodies are the queue's own: what is still waiting when the program ends is released with it.
struct AsyncQueue : std::deque<Queued> {
    AsyncQueue() = default;
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;
    ~AsyncQueue() {
        for (Queued& q : *this)
            free(q.body);
    }
};
AsyncQueue UPM_msgsFromProxy;
void (*upm_pendingHook)() = nullptr;
bool takeAwaitedReply(const UPM_msgHdr& h, char* body); // below, with the awaited requests

bool queue(const UPM_msgHdr& hdr, char* body, zemError* err, uint64_t ticket = 0) {
    try {
        UPM_msgsFromProxy.push_back({hdr, body, ticket});
    } catch (const std::bad_alloc&) {
        PUSH(UPM_ERR_NO_MEMORY);
        return false;
    }
    return true;
}
} // namespace

int UPM_userQueueAsyncMessage(UPM_msgHdr* hdr, char* body, zemError* err) {
    zem_clearError(err);
    if (!queue(*hdr, body, err)) return 1; // the caller still owns both
    free(hdr);
    return 0;
}

int UPM_userDequeueAsyncMessage(UPM_msgHdr** hdr, char** body, zemError* err) {
    zem_clearError(err);
    *hdr = nullptr;
    *body = nullptr;
    if (UPM_msgsFromProxy.empty()) return 1;
    auto* h = static_cast<UPM_msgHdr*>(malloc(sizeof(UPM_msgHdr)));
    if (!h) {
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    *h = UPM_msgsFromProxy.front().hdr;
    *hdr = h;
    *body = UPM_msgsFromProxy.front().body;
    UPM_msgsFromProxy.pop_front();
    return 0;
}

size_t UPM_asyncQueueLength() {
    return UPM_msgsFromProxy.size();
}

void UPM_setAsyncPendingHook(void (*hook)()) {
    upm_pendingHook = hook;
}

// ---------------------------------------------------------------------------------------------
// Dispatchers

namespace {
enum Slot { RUM, APM, NM, SAM, EM, DM, CAM, IPM, SLOTS };
UPM_dispatchFn upm_dispatchers[SLOTS] = {};

int slotOf(int32_t component) {
    switch (component) {
    case ZR_COMP_RUM:
    case ZR_COMP_RUM_ALT:
        return RUM;
    case ZR_COMP_APM:
        return APM;
    case ZR_COMP_NM:
        return NM;
    case ZR_COMP_SAM:
        return SAM;
    case ZR_COMP_EM:
        return EM;
    case ZR_COMP_DM:
        return DM;
    case ZR_COMP_CAM:
        return CAM;
    case ZR_COMP_IPM:
        return IPM;
    default:
        return -1;
    }
}
} // namespace

int UPM_registerDispatcher(int32_t component, UPM_dispatchFn fn) {
    int s = slotOf(component);
    if (s < 0) return 1;
    upm_dispatchers[s] = fn;
    return 0;
}

UPM_dispatchFn UPM_dispatcherFor(int32_t component) {
    int s = slotOf(component);
    return s < 0 ? nullptr : upm_dispatchers[s];
}

// ---------------------------------------------------------------------------------------------
// Keep-alive: after 30 s without contact the pump asks for the agent's state and goes on without
// waiting, so an agent busy with a failover never stalls the program. The agent answers in turn,
// so the first agent-state reply that arrives while one is pending is the keep-alive's: it is
// taken off the stream wherever it is read. A send that fails drops the connection, as any
// request's does; so does a receive that fails while the reply is awaited.

namespace {
bool takeKeepAliveReply(const UPM_msgHdr& h, char* body) {
    if (UPM_keepAlivesPending <= 0 || h.component != ZR_COMP_UPM || h.request != UPM_REQ_GET_AGENT_STATE)
        return false;
    UPM_keepAlivesPending--;
    free(body);
    return true;
}

int sendKeepAlive(zemError* err) {
    UPM_msgHdr hdr;
    memset(&hdr, 0, sizeof hdr);
    UPM_setMessageHeader(&hdr, 0, ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE);
    if (UPM_sendWholeMessage(UPM_proxySock, &hdr, nullptr, nullptr, err) != 0) {
        UPM_disconnectProxy(1);
        return 1;
    }
    UPM_keepAlivesPending++;
    return 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Exchange

void UPM_queueBufferedMessages() {
    // Whole messages that the reply's read took off the socket wait in the queue, not in the
    // receive buffer. Part of a message stays (its rest comes through the socket, which the
    // watcher sees); a malformed header stays too, for the pump to refuse with the connection.
    static const struct timeval noWait = {0, 0};
    UPM_bufferedFront front;
    while ((front = UPM_bufferedMessage()) == UPM_BUFFERED_WHOLE) {
        UPM_msgHdr h;
        UPM_msgHdr* rh = &h;
        char* rb = nullptr;
        zemError scratch;
        if (UPM_recvWholeMessage(UPM_proxySock, &rh, &rb, &noWait, &scratch) != 0) break;
        if (takeKeepAliveReply(h, rb) || takeAwaitedReply(h, rb)) continue;
        if (!queue(h, rb, &scratch)) {
            free(rb); // out of memory: the message is lost, as a failed append loses it
            break;
        }
    }
    front = UPM_bufferedMessage();
    if (upm_pendingHook && (!UPM_msgsFromProxy.empty() || front != UPM_BUFFERED_PART)) upm_pendingHook();
}

// ---------------------------------------------------------------------------------------------
// Traffic per request kind

namespace upm_detail {
extern uint64_t bytesRead; // upm_core
}

namespace {
uint64_t upm_requestsSent = 0;
std::map<std::pair<int32_t, int32_t>, UPM_requestTraffic> upm_traffic;
} // namespace

void UPM_resetTraffic() {
    upm_detail::bytesRead = 0;
    upm_requestsSent = 0;
    upm_traffic.clear();
}

uint64_t UPM_requestsSent() {
    return upm_requestsSent;
}

UPM_requestTraffic UPM_requestTrafficFor(int32_t component, int32_t request) {
    const auto it = upm_traffic.find({component, request});
    return it == upm_traffic.end() ? UPM_requestTraffic{} : it->second;
}

// ---------------------------------------------------------------------------------------------
// Awaited replies. The agent answers in turn, so the first reply of a kind that arrives while a
// request of that kind is awaited is the oldest one's: it is taken off the stream wherever it is
// read and queued with its ticket, so that the pump hands it over in the stream's order.

namespace {
struct Awaited {
    uint64_t ticket;
    int32_t component;
    int32_t request;
    UPM_replyHandler onReply; // empty once cancelled
    bool replied;             // the reply waits in the queue
    bool sent;                // false: waits for the reply before it (body holds the request)
    std::vector<char> body;
};
std::deque<Awaited> upm_awaited;
uint64_t upm_nextTicket = 1;

// One request at a time in the agent's output: an agent may drop a client whose replies pile up
// untaken (the simulator does past 8 MB), and two long lists asked for at once would do that. A
// request waits until the replies of those sent before it have come.
bool replyOnItsWay() {
    return std::any_of(upm_awaited.begin(), upm_awaited.end(),
                       [](const Awaited& a) { return a.sent && !a.replied; });
}

int sendRequest(int32_t component, int32_t request, const void* body, size_t length, zemError* err) {
    UPM_msgHdr hdr;
    memset(&hdr, 0, sizeof hdr);
    UPM_setMessageHeader(&hdr, int32_t(length), component, request);
    if (UPM_sendWholeMessage(UPM_proxySock, &hdr, static_cast<const char*>(body), nullptr, err) != 0) {
        UPM_disconnectProxy(1);
        return 1;
    }
    upm_requestsSent++;
    upm_traffic[{component, request}].requests++;
    return 0;
}

// While held, or while a request waited for goes out before them, awaited requests wait.
int upm_awaitedHolds = 0;
bool upm_requestWaitedFor = false;

// Sends the oldest awaited request that waits, when no reply is on its way.
void sendNextAwaited() {
    if (upm_awaitedHolds > 0 || upm_requestWaitedFor || replyOnItsWay()) return;
    for (Awaited& a : upm_awaited) {
        if (a.sent) continue;
        a.sent = true;
        std::vector<char> body = std::move(a.body);
        zemError err;
        sendRequest(a.component, a.request, body.data(), body.size(), &err); // a failure drops the connection
        return;
    }
}

bool takeAwaitedReply(const UPM_msgHdr& h, char* body) {
    for (auto it = upm_awaited.begin(); it != upm_awaited.end(); ++it) {
        if (!it->sent || it->replied || it->component != h.component || it->request != h.request) continue;
        upm_traffic[{h.component, h.request}].replyBytes +=
            sz_UPM_msgHdr_bytes + uint64_t(h.length > 0 ? h.length : 0);
        zemError scratch;
        if (!queue(h, body, &scratch, it->ticket)) {
            free(body); // out of memory: the reply is lost, and so is its request
            upm_awaited.erase(it);
            return true;
        }
        it->replied = true;
        sendNextAwaited();
        return true;
    }
    return false;
}

void deliverAwaited(Queued& q) {
    auto it = std::find_if(upm_awaited.begin(), upm_awaited.end(),
                           [&](const Awaited& a) { return a.ticket == q.ticket; });
    if (it == upm_awaited.end()) { // forgotten with its connection
        free(q.body);
        return;
    }
    UPM_replyHandler handler = std::move(it->onReply);
    upm_awaited.erase(it); // before the handler, which may send or cancel requests
    if (handler)
        handler(q.hdr, q.body);
    else
        free(q.body);
}
} // namespace

namespace upm_detail {
void forgetAwaited() { // the connection ended: no reply comes any more
    upm_awaited.clear();
}
} // namespace upm_detail

int UPM_sendAwaited(int32_t component, int32_t request, const void* body, size_t length,
                    UPM_replyHandler onReply, uint64_t* ticket, zemError* err) {
    zem_clearError(err);
    *ticket = 0;
    if (length > size_t(UPM_MAX_BODY_LENGTH)) {
        PUSH(UPM_ERR_SEND);
        return 1;
    }
    if (UPM_proxySock == -1) {
        PUSH(UPM_ERR_NOT_CONNECTED);
        return 1;
    }
    const bool now =
        upm_awaitedHolds == 0 && !replyOnItsWay() &&
        std::none_of(upm_awaited.begin(), upm_awaited.end(), [](const Awaited& a) { return !a.sent; });
    try {
        Awaited a{upm_nextTicket, component, request, std::move(onReply), false, now, {}};
        if (!now) a.body.assign(static_cast<const char*>(body), static_cast<const char*>(body) + length);
        upm_awaited.push_back(std::move(a));
    } catch (const std::bad_alloc&) {
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    if (now && sendRequest(component, request, body, length, err) != 0) return 1; // forgets it too
    *ticket = upm_nextTicket++;
    return 0;
}

void UPM_cancelAwaited(uint64_t ticket) {
    for (Awaited& a : upm_awaited)
        if (a.ticket == ticket) a.onReply = nullptr; // its reply is still taken off the stream
}

bool UPM_awaiting(uint64_t ticket) {
    return std::any_of(upm_awaited.begin(), upm_awaited.end(),
                       [&](const Awaited& a) { return a.ticket == ticket && a.onReply; });
}

size_t UPM_awaitedCount() {
    return upm_awaited.size();
}

void UPM_holdAwaited() {
    ++upm_awaitedHolds;
}

void UPM_releaseAwaited() {
    if (upm_awaitedHolds > 0 && --upm_awaitedHolds == 0) sendNextAwaited();
}

static UPM_exchangeObserver upm_exchangeObserver = nullptr;

void UPM_setExchangeObserver(UPM_exchangeObserver observer) {
    upm_exchangeObserver = observer;
}

static int exchangeOnce(int32_t component, int32_t request, const void* body, size_t length,
                        UPM_msgHdr* replyHdr, char** replyBody, zemError* err) {
    zem_clearError(err);
    *replyBody = nullptr;
    if (length > size_t(UPM_MAX_BODY_LENGTH)) {
        // The agent would refuse it and lose track of the stream; nothing is sent.
        PUSH(UPM_ERR_SEND);
        return 1;
    }
    // The reply of an awaited request on its way comes first (queued for the pump): the request
    // goes out once it has come, so that the agent never holds two replies for this client. Awaited
    // requests not sent yet go after this one: it is waited for, they are not.
    UPM_requestTraffic* traffic = nullptr; // set once the request is sent
    struct Ahead {
        bool was = upm_requestWaitedFor;
        Ahead() { upm_requestWaitedFor = true; }
        ~Ahead() {
            upm_requestWaitedFor = was;
            sendNextAwaited();
        }
    } ahead;
    for (;;) {
        if (!traffic && !replyOnItsWay()) {
            if (UPM_proxySock == -1) { // not connected, or lost while taking them
                PUSH(UPM_ERR_NOT_CONNECTED);
                return 1;
            }
            if (sendRequest(component, request, body, length, err) != 0) return 1;
            traffic = &upm_traffic[{component, request}];
        }
        UPM_msgHdr h;
        UPM_msgHdr* rh = &h;
        char* rb = nullptr;
        if (UPM_recvWholeMessage(UPM_proxySock, &rh, &rb, nullptr, err) != 0) {
            UPM_disconnectProxy(1);
            return 1;
        }
        UPM_getTimeOfDay(&UPM_lastProxyContact);
        if (takeKeepAliveReply(h, rb)) continue; // sent before this request: its reply comes first
        if (takeAwaitedReply(h, rb)) continue;   // so is an awaited request's of the same kind
        if (traffic && h.component == component && h.request == request) {
            traffic->replyBytes += sz_UPM_msgHdr_bytes + uint64_t(h.length > 0 ? h.length : 0);
            *replyHdr = h;
            *replyBody = rb;
            UPM_queueBufferedMessages();
            return 0;
        }
        if (!queue(h, rb, err)) {
            free(rb);
            return 1;
        }
    }
}

int UPM_exchange(int32_t component, int32_t request, const void* body, size_t length, UPM_msgHdr* replyHdr,
                 char** replyBody, zemError* err) {
    const int rc = exchangeOnce(component, request, body, length, replyHdr, replyBody, err);
    if (upm_exchangeObserver)
        upm_exchangeObserver(component, request, body, length, rc == 0 ? replyHdr : nullptr,
                             rc == 0 ? *replyBody : nullptr, err);
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Pump

int UPM_execute(zemError* err) {
    zem_clearError(err);
    if (UPM_proxySock == -1) {
        PUSH(UPM_ERR_NOT_CONNECTED);
        return 1;
    }

    struct timeval now;
    UPM_getTimeOfDay(&now);
    if (now.tv_sec - UPM_lastProxyContact.tv_sec >= 30 && UPM_keepAlivesPending == 0) {
        if (sendKeepAlive(err) != 0) return 1;
        UPM_lastProxyContact = now; // the next one is due 30 s from here
    }

    // Never waits, not even for the rest of a message that has begun to arrive (an agent busy with
    // a failover may send the rest much later): that part is kept, and the event loop runs the pump
    // again when the socket is readable, or its timer does, which also sees a stalled rest.
    for (;;) {
        UPM_msgHdr h;
        UPM_msgHdr* rh = &h;
        char* rb = nullptr;
        if (UPM_recvMessageIfWhole(&rh, &rb, err) != 0) {
            if (zem_newestIs(err, UPM_ERR_TIMEOUT)) break; // nothing more is whole yet
            UPM_disconnectProxy(1);
            return 1;
        }
        if (takeKeepAliveReply(h, rb) || takeAwaitedReply(h, rb)) continue;
        if (!queue(h, rb, err)) {
            free(rb);
            return 1;
        }
    }
    zem_clearError(err);

    // Deliver, oldest first. A dispatcher may run a request, which queues what it meets behind
    // these; they are delivered in the same run.
    while (!UPM_msgsFromProxy.empty()) {
        Queued q = UPM_msgsFromProxy.front();
        UPM_msgsFromProxy.pop_front();
        if (q.ticket) {
            deliverAwaited(q);
            continue;
        }
        UPM_dispatchFn fn = UPM_dispatcherFor(q.hdr.component);
        if (fn) fn(&q.hdr, &q.body);
        free(q.body);
    }
    return 0;
}
