// The request/reply exchange, the asynchronous queue, the pump with its keep-alive, and the table
// of manager dispatchers the pump delivers to.
#include <cstdlib>
#include <cstring>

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
// Asynchronous queue: circular, doubly linked, oldest first.

namespace {
struct QueueNode {
    UPM_msgHdr* hdr;
    char* body;
    QueueNode* prev;
    QueueNode* next;
};
QueueNode* UPM_msgsFromProxy = nullptr; // the oldest; its prev is the newest
size_t upm_queueLength = 0;
} // namespace

int UPM_userQueueAsyncMessage(UPM_msgHdr* hdr, char* body, zemError* err) {
    zem_clearError(err);
    auto* n = static_cast<QueueNode*>(malloc(sizeof(QueueNode)));
    if (!n) {
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    n->hdr = hdr;
    n->body = body;
    if (!UPM_msgsFromProxy) {
        n->prev = n->next = n;
        UPM_msgsFromProxy = n;
    } else {
        QueueNode* newest = UPM_msgsFromProxy->prev;
        n->prev = newest;
        n->next = UPM_msgsFromProxy;
        newest->next = n;
        UPM_msgsFromProxy->prev = n;
    }
    upm_queueLength++;
    return 0;
}

int UPM_userDequeueAsyncMessage(UPM_msgHdr** hdr, char** body, zemError* err) {
    zem_clearError(err);
    *hdr = nullptr;
    *body = nullptr;
    QueueNode* n = UPM_msgsFromProxy;
    if (!n) return 1;
    if (n->next == n) {
        UPM_msgsFromProxy = nullptr;
    } else {
        n->prev->next = n->next;
        n->next->prev = n->prev;
        UPM_msgsFromProxy = n->next;
    }
    upm_queueLength--;
    *hdr = n->hdr;
    *body = n->body;
    free(n);
    return 0;
}

size_t UPM_asyncQueueLength() {
    return upm_queueLength;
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
// Exchange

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
    UPM_msgHdr hdr;
    memset(&hdr, 0, sizeof hdr);
    UPM_setMessageHeader(&hdr, int32_t(length), component, request);

    if (UPM_proxySock == -1) {
        PUSH(UPM_ERR_NOT_CONNECTED);
        return 1;
    }
    if (UPM_sendWholeMessage(UPM_proxySock, &hdr, static_cast<const char*>(body), nullptr, err) != 0) {
        UPM_disconnectProxy(1);
        return 1;
    }
    for (;;) {
        UPM_msgHdr* rh = nullptr;
        char* rb = nullptr;
        if (UPM_recvWholeMessage(UPM_proxySock, &rh, &rb, nullptr, err) != 0) {
            UPM_disconnectProxy(1);
            return 1;
        }
        UPM_getTimeOfDay(&UPM_lastProxyContact);
        if (rh->component == component && rh->request == request) {
            *replyHdr = *rh;
            *replyBody = rb;
            free(rh);
            return 0;
        }
        if (UPM_userQueueAsyncMessage(rh, rb, err) != 0) {
            free(rh);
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
    if (now.tv_sec - UPM_lastProxyContact.tv_sec >= 30) {
        int32_t state = 0;
        char* text = nullptr;
        if (UPM_getAgentState(&state, &text, err) == 1) return 1;
        if (text) rc_free(text);
        UPM_getTimeOfDay(&UPM_lastProxyContact);
    }

    static const struct timeval noWait = {0, 0};
    for (;;) {
        UPM_msgHdr* rh = nullptr;
        char* rb = nullptr;
        if (UPM_recvWholeMessage(UPM_proxySock, &rh, &rb, &noWait, err) != 0) {
            if (zem_newestIs(err, UPM_ERR_TIMEOUT)) break; // nothing more is waiting
            UPM_disconnectProxy(1);
            return 1;
        }
        if (UPM_userQueueAsyncMessage(rh, rb, err) != 0) {
            free(rh);
            free(rb);
            return 1;
        }
    }
    zem_clearError(err);

    UPM_msgHdr* hdr;
    char* body;
    zemError scratch;
    while (UPM_userDequeueAsyncMessage(&hdr, &body, &scratch) == 0) {
        UPM_dispatchFn fn = UPM_dispatcherFor(hdr->component);
        if (fn) fn(hdr, &body);
        free(hdr);
        free(body);
    }
    return 0;
}
