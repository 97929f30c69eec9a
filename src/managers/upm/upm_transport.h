// The transport of the agent client library: sockets, the proxy connection and its authorisation,
// the request/reply exchange, the asynchronous queue and the pump.
//
// Every function clears the caller's zemError on entry and returns 0 on success, 1 on failure with
// the reasons pushed onto the record (an operating-system entry first where the system failed,
// then the transport's own code from UPM_message_table).
//
// Time-outs are a pointer to a timeval: null waits without limit, {0, 0} does not wait at all.
// Buffers handed back through pointers (headers, bodies) are the caller's, released with free().
#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "upm_records.h"
#include "zem_error.h"

extern const zem_msgTable UPM_message_table;

// Codes of UPM_message_table (base 13000).
enum : int32_t {
    UPM_ERR_ACCEPT = 13000,
    UPM_ERR_BIND = 13001,
    UPM_ERR_CONNECT = 13002,
    UPM_ERR_CREATE_SOCKET = 13003,
    UPM_ERR_RESOLVE = 13004,
    UPM_ERR_READ_AUTH = 13005,
    UPM_ERR_WAIT = 13006,
    UPM_ERR_SEND_STATUS = 13007,
    UPM_ERR_NONBLOCKING = 13008,
    UPM_ERR_BLOCKING = 13009,
    UPM_ERR_LISTEN = 13010,
    UPM_ERR_ALREADY_CONNECTED = 13011,
    UPM_ERR_DISCONNECTED = 13012,
    UPM_ERR_NO_PROXY_NAME = 13013,
    UPM_ERR_NO_PROXIES = 13014,
    UPM_ERR_NO_PORT = 13015,
    UPM_ERR_RECEIVE = 13016,
    UPM_ERR_WAIT_IO = 13017,
    UPM_ERR_SEND = 13018,
    UPM_ERR_CLOSED = 13019,
    UPM_ERR_UNKNOWN_COMPONENT = 13020,
    UPM_ERR_UNKNOWN_REQUEST = 13021,
    UPM_ERR_LIST_USERS = 13022,
    UPM_ERR_NO_MEMORY = 13023,
    UPM_ERR_TIMEOUT = 13024,
    UPM_ERR_NOT_CONNECTED = 13025,
    UPM_ERR_SNDBUF = 13026,
    UPM_ERR_RCVBUF = 13027,
    UPM_ERR_LINGER = 13028,
    UPM_ERR_DOMAIN_MISMATCH = 13029,
    UPM_ERR_REUSEADDR = 13030,
    UPM_ERR_VERSION_MISMATCH = 13031,
};

// Send and receive buffer sizes of the proxy connection.
inline constexpr int UPM_SOCKET_BUFFER_SIZE = 32768;

// The largest message body the transport accepts. A header announcing more (or a negative length)
// is refused with 13016 before anything is allocated.
inline constexpr int32_t UPM_MAX_BODY_LENGTH = 64 * 1024 * 1024;

// ---------------------------------------------------------------------------------------------
// Sockets

int UPM_createSocket(int* sock, zemError* err);
int UPM_setSocketNonBlocking(int sock, zemError* err);
// Blocking mode for an established connection whose every transfer is non-blocking by itself (this
// unit sends and receives with MSG_DONTWAIT): only a receive that waits without limit then sleeps
// in the receive, which saves the readiness call before it. Failure: operating-system entry, 13009.
int UPM_setSocketBlockingWaits(int sock, zemError* err);
int UPM_setSocketBufferSizes(int sock, int sendSize, int recvSize, zemError* err);
int UPM_setSocketNoLinger(int sock, zemError* err);
int UPM_setSocketNoDelay(int sock, zemError* err); // 1 on failure, no entry pushed
int UPM_setSocketReuseAddr(int sock, zemError* err);
int UPM_closeSocket(int sock);
// Bytes of the proxy connection read from the socket and not yet taken by a receive (a read takes
// what the socket holds in one call), and what their front holds: nothing or part of a message (the
// rest is still to come through the socket), a whole message, or a header no receive accepts.
size_t UPM_bufferedInput();
enum UPM_bufferedFront { UPM_BUFFERED_PART, UPM_BUFFERED_WHOLE, UPM_BUFFERED_BAD };
UPM_bufferedFront UPM_bufferedMessage();
int UPM_closeAllSockets(); // disconnects the proxy without calling the disconnect handler

// Readiness of one socket. Time-out: the single entry 13024.
int UPM_waitForSingleInput(int sock, const struct timeval* timeout, zemError* err);
int UPM_waitForSingleOutput(int sock, const struct timeval* timeout, zemError* err);

// Exactly count bytes over a non-blocking socket, waiting for readiness between partial transfers.
int UPM_sendData(int sock, const char* bytes, size_t count, const struct timeval* timeout, zemError* err);
// *buffer null: a buffer of count bytes is allocated (and released again on failure).
// The time-out applies to the first byte only; the rest is awaited up to the stall limit at a time
// (below). A stalled receive fails with 13024 then 13016 (newest), which every caller treats as a
// lost connection, unlike the single entry 13024 of a first wait that found nothing.
int UPM_recvData(int sock, char** buffer, size_t count, const struct timeval* timeout, zemError* err);

// The stall limit: once a message has begun to arrive, the longest wait for any more of it, so
// that a peer that stops half-way through a message cannot hold the caller for ever. The same
// limit applies to the body of a whole message. 0 or less waits without limit. Process-wide;
// the console and zrctl set it to their connection time-out.
inline constexpr int UPM_STALL_LIMIT_MS_DEFAULT = 30000;
void UPM_setStallLimit(int ms);
int UPM_getStallLimit();

// Header (encoded to 24 bytes) then the body when both length and body are non-zero.
int UPM_sendWholeMessage(int sock, const UPM_msgHdr* hdr, const char* body, const struct timeval* timeout,
                         zemError* err);
// One message. *hdr null: a header is allocated. The decoded header is stored in *hdr. A body of
// length bytes is always received into a new buffer stored in *body (an incoming *body is not
// written through); with length 0 *body is left as it was. The time-out applies to the header's
// first byte; the rest of the message is bounded by the stall limit.
// On the proxy connection a message that an earlier UPM_recvMessageIfWhole left in progress is
// resumed first (its rest bounded by the stall limit, counted from when its bytes last came).
int UPM_recvWholeMessage(int sock, UPM_msgHdr** hdr, char** body, const struct timeval* timeout,
                         zemError* err);
// The pump's receive on the proxy connection: one message if the socket (with what earlier calls
// kept) has all of it, and never a wait. A message only partly there is kept in progress and the
// call fails with the single entry 13024, as when nothing is there, so that the caller goes back to
// its event loop and calls again when the socket is readable; any receive of the connection resumes
// it. A message in progress whose bytes have not come for the stall limit fails with 13024 then
// 13016 (newest), a lost connection, as do a close, a malformed header or a failed read.
int UPM_recvMessageIfWhole(UPM_msgHdr** hdr, char** body, zemError* err);

// ---------------------------------------------------------------------------------------------
// Traffic counters of the proxy connection, kept over the life of the program (every connection
// adds to them) for tests and benchmarks: the bytes read from the agent (everything the proxy
// socket delivered, replies, asynchronous messages and the authorisation alike), and per request
// kind the requests sent and the bytes of their replies (header and body). Nothing in the library
// depends on them.

struct UPM_requestTraffic {
    uint64_t requests = 0;
    uint64_t replyBytes = 0;
};
uint64_t UPM_bytesReadFromAgent();
uint64_t UPM_requestsSent();
UPM_requestTraffic UPM_requestTrafficFor(int32_t component, int32_t request);
void UPM_resetTraffic();

// ---------------------------------------------------------------------------------------------
// Connection state and authorisation

using UPM_disconnectHandler = void (*)(const char* proxyName);

extern int UPM_proxySock;           // -1 when not connected
extern char UPM_proxyName[512];     // the name passed to UPM_connectToProxy
extern char UPM_fullProxyName[512]; // display name ("host:10.0.0.1" for a numeric address)
extern int UPM_port;                // agent TCP port; must be set before connecting
extern UPM_authReq UPM_authInfo;    // the identity sent to every proxy
extern int32_t UPM_userCookie;      // cookie of the last successful authorisation
extern struct timeval UPM_lastProxyContact;
// Keep-alive requests sent by the pump whose replies have not come yet (0 or 1; reset when the
// connection ends). The pump never waits for them: a reply is taken off the stream wherever it
// arrives, in the pump or behind another request's reply.
extern int UPM_keepAlivesPending;

int UPM_init(const char* domainName, const char* processName, zemError* err);
// Splits a comma-separated list (no trimming) and moves the local node to the front. The array
// and its texts live in a new memory scope keyed by the array (rc_free(*array)); an empty text
// gives count 0 and a null array.
int UPM_parseProxyList(const char* list, int* count, char*** array);
int UPM_connectToProxy(const char* name, int timeoutMs, zemError* err);
int UPM_disconnectProxy(int notify);
void UPM_setProxyDisconnectHandler(UPM_disconnectHandler handler);
int UPM_getProxySock();
bool UPM_isProxyConnected();
const char* UPM_getProxyName();
const char* UPM_getFullProxyName();
int UPM_getUserAuthorization(int timeoutMs, zemError* err);

// Security primitives of the authorisation exchange.
enum : int32_t {
    UPM_SEC_COMPLETE = 1,
    UPM_SEC_IN_PROGRESS = 2,
    UPM_SEC_REFUSED = 3,
    UPM_ROLE_CLIENT = 1,
    UPM_ROLE_SERVER = 2,
};

struct UPM_verify {
    int role;              // UPM_ROLE_CLIENT or UPM_ROLE_SERVER
    char proxyName[512];   // the peer's display name
    UPM_authReq* authInfo; // the client's identity (local for a client, received for a server)
    UPM_authAns* authAns;  // the answer (received for a client, local for a server)
    char package[80];
    int packageOption;
};

void UPM_initSecurity(UPM_security* sec, int32_t value);
void UPM_initSecurityBuffer(UPM_secBuffer* buf);
void UPM_freeSecurityBuffer(UPM_secBuffer* buf);
int UPM_makeSecurityBuffer(UPM_secBuffer* buf, int32_t size);
void UPM_copySecurityInfo(UPM_security* to, const UPM_security* from);
void UPM_freeSecurity(UPM_security* sec);
const char* UPM_getSecPkgName(const UPM_verify* ctx);
void UPM_setSecPackage(UPM_verify* ctx, const char* name, int option);
UPM_verify* UPM_createVerify(int role, const char* proxyName, UPM_authReq* authInfo, UPM_authAns* authAns);
void UPM_freeVerify(UPM_verify* ctx);
bool UPM_skipAuthorization(const char* processName);
bool UPM_securityAuthInit(const char* processName);
bool UPM_securityDisabled(const UPM_security* sec);
void UPM_checkSecurity(UPM_security* local, const UPM_security* peer, const char* processName);
int UPM_verifyClient(UPM_verify* ctx);
int UPM_verifyServer(UPM_verify* ctx);
// done: 1 when the exchange is over; returns 0 when it succeeded (or is still going), 1 when refused.
int UPM_clientVerifyDone(UPM_verify* ctx, int* done);
int UPM_serverVerifyDone(UPM_verify* ctx, int* done);

// The agent's side of one authorisation pass: takes the received request, runs the server-side
// verification and fills *answer (cookie and the server's security record). Returns 0 when the
// client is accepted (or the exchange needs another pass), 1 when it is refused.
int UPM_serverAnswerAuth(const UPM_authReq* request, int32_t cookie, UPM_authAns* answer);

// ---------------------------------------------------------------------------------------------
// Requests, the asynchronous queue and the pump

// The request/reply exchange (also declared in upm_call.h).
int UPM_exchange(int32_t component, int32_t request, const void* body, size_t length, UPM_msgHdr* replyHdr,
                 char** replyBody, zemError* err);

// Sees every exchange once it has ended (the console's command log): the request as sent, then the
// reply's header and body when one came (an error reply included), or null and the reasons in err
// when none did. It must not send requests itself. One observer; null removes it.
using UPM_exchangeObserver = void (*)(int32_t component, int32_t request, const void* body, size_t length,
                                      const UPM_msgHdr* reply, const char* replyBody, const zemError* err);
void UPM_setExchangeObserver(UPM_exchangeObserver observer);

// Awaited replies: a request whose reply the program takes from its event loop instead of waiting
// for it in the call (a long list that the agent takes a while to build and send). The request is
// sent at once and *ticket names it. Its reply, wherever it is read (by the pump, or by another
// request that meets it before its own), is handed by the pump to onReply in the stream's order with
// the asynchronous messages; the body is the handler's, released with free(). A cancelled request's
// reply is still taken off the stream, and dropped. A lost connection forgets every awaited request
// without calling its handler (the program rebuilds what it shows when it reconnects). A failure to
// send drops the connection, as a request's does.
using UPM_replyHandler = std::function<void(const UPM_msgHdr& hdr, char* body)>;
int UPM_sendAwaited(int32_t component, int32_t request, const void* body, size_t length,
                    UPM_replyHandler onReply, uint64_t* ticket, zemError* err);
void UPM_cancelAwaited(uint64_t ticket);
// Whether the request's handler is still to run (not cancelled, nor forgotten with its connection).
bool UPM_awaiting(uint64_t ticket);
size_t UPM_awaitedCount(); // awaited requests not yet handed over (cancelled ones included)
// Awaited requests asked for while held wait to be sent until the last hold is released (a program
// that is about to ask for several things at once, some waited for: those go first, instead of
// each waiting for the long lists asked for before them). Holds nest.
void UPM_holdAwaited();
void UPM_releaseAwaited();
namespace upm_detail {
void forgetAwaited();
}

int UPM_userQueueAsyncMessage(UPM_msgHdr* hdr, char* body, zemError* err);
int UPM_userDequeueAsyncMessage(UPM_msgHdr** hdr, char** body, zemError* err);
size_t UPM_asyncQueueLength();

int UPM_execute(zemError* err);
// Called when a request (or the authorisation) returns with messages waiting off the socket: in
// the asynchronous queue (met before its reply, or read together with it), or a malformed header
// in the receive buffer. The socket watcher cannot see them, so the program runs the pump soon
// (from its event loop, never inside the request) instead of at its next tick.
void UPM_setAsyncPendingHook(void (*hook)());
// After a reply: moves the whole messages the receive buffer holds to the queue and calls the hook
// when something waits off the socket (used by the exchange and the authorisation).
void UPM_queueBufferedMessages();

int UPM_setAsyncInfo(int32_t mask, int32_t value, zemError* err);
int UPM_submitAsyncInfo(const UPM_asyncInfo* info, zemError* err);
int UPM_getLocalConnectedUserInfo(int* count, UPM_connectedUserInfo** users, zemError* err);
struct adm_traceElement;
int UPM_getAgentTraceRing(int* count, adm_traceElement*** elements, zemError* err);
int UPM_clearAgentTraceRing(zemError* err);
// Returns the reply's result (0 for a normal reply) or 1; *text lives in a memory scope keyed by it.
int UPM_getAgentState(int32_t* state, char** text, zemError* err);

void UPM_getTimeOfDay(struct timeval* now);
// Replaces the clock read by UPM_getTimeOfDay (null restores the system clock); lets tests move
// time forward for the keep-alive instead of waiting.
void UPM_setTimeSource(void (*source)(struct timeval* now));

// Manager dispatchers. A manager installs its X_usrdispatchMessage for its asynchronous component
// (its GuiInit or a static registrar does it, see upm_async.h); registering component 3 or 99
// installs the rule manager's one for both. Returns 1 for a component the pump does not deliver.
using UPM_dispatchFn = int (*)(UPM_msgHdr* hdr, char** body);
int UPM_registerDispatcher(int32_t component, UPM_dispatchFn fn);
UPM_dispatchFn UPM_dispatcherFor(int32_t component);
