// The proxy connection: library state, the proxy list, connecting with a time-out and a probe,
// disconnecting, and the client side of the authorisation exchange.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mm.h"
#include "rc_env.h"
#include "upm_transport.h"

// Unit name for the errors pushed here and for the memory scopes this file opens.
static const char* const zem_unit = "upm_core";

// The single connection used by the whole library; -1 means not connected, and
// UPM_isProxyConnected and the connect and disconnect paths all test this value.
int UPM_proxySock = -1;
char UPM_proxyName[512] = "";
char UPM_fullProxyName[512] = "";
int UPM_port = 0;
// Filled by UPM_init, handed to the verify context, and re-encoded and sent on each pass of the
// authorisation exchange.
UPM_authReq UPM_authInfo{};
// Set only when authorisation finishes without refusal, from the cookie in the agent's answer.
int32_t UPM_userCookie = 0;
// Updated each time a message arrives during the authorisation exchange.
struct timeval UPM_lastProxyContact {};
int UPM_keepAlivesPending = 0;

// Called with the proxy name only when UPM_disconnectProxy runs with notify set; null means nobody
// is told.
static UPM_disconnectHandler UPM_disconnectCallback = nullptr;

// Authorisation passes before the exchange is given up: a peer that never completes must not keep
// the console in a loop.
static constexpr int UPM_MAX_AUTH_PASSES = 16;

// Pushes a transport message code onto the err of the enclosing function.
#define PUSH(code) ZEM_PUSH_TABLE(err, UPM_message_table, (code))

// Copies at most width-1 characters and zero-fills the rest, so the field is always terminated and
// carries no stale bytes; a null source gives an empty field. With width 32 and a 40-character
// name, 31 characters are kept and byte 31 is NUL. Width must be at least 1.
static void copyText(char* dst, size_t width, const char* src) {
    if (!src) src = "";
    size_t n = strnlen(src, width - 1);
    memcpy(dst, src, n);
    memset(dst + n, 0, width - n);
}

// Zero or negative means no limit and gives null; 2500 ms gives 2 s and 500000 µs.
static struct timeval* msToTimeval(int ms, struct timeval* tv) {
    if (ms <= 0) return nullptr;
    tv->tv_sec = ms / 1000;
    tv->tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Only prepares the authorisation request from the local user, node, domain and process; it opens
// no connection and always returns 0.
int UPM_init(const char* domainName, const char* processName, zemError* err) {
    zem_clearError(err);
    memset(&UPM_authInfo, 0, sizeof UPM_authInfo);
    UPM_authInfo.lead[0] = 1;
    copyText(UPM_authInfo.userName, sizeof UPM_authInfo.userName, rc_GetUserName());
    copyText(UPM_authInfo.ntDomainOrNode, sizeof UPM_authInfo.ntDomainOrNode, rc_GetMyNTDomainOrNode());
    copyText(UPM_authInfo.domainName, sizeof UPM_authInfo.domainName, domainName);
    copyText(UPM_authInfo.processName, sizeof UPM_authInfo.processName, processName);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Proxy list

// The first IPv4 address of a host name in dotted form, or false.
static bool firstAddressOf(const char* host, char* out, size_t outSize) {
    struct hostent he {};
    struct hostent* res = nullptr;
    int herr = 0;
    std::vector<char> work(1024);
    for (;;) {
        int rc = gethostbyname_r(host, &he, work.data(), work.size(), &res, &herr);
        // ERANGE means the work buffer is too small, so it doubles from 1024 bytes; once it
        // reaches 65536, a further ERANGE counts as failure.
        if (rc == ERANGE && work.size() < 65536) {
            work.resize(work.size() * 2);
            continue;
        }
        // Only an IPv4 result with at least one address is accepted.
        if (rc != 0 || !res || res->h_addrtype != AF_INET || !res->h_addr_list[0]) return false;
        return inet_ntop(AF_INET, res->h_addr_list[0], out, socklen_t(outSize)) != nullptr;
    }
}

// The pointer array and a copy of the text share one block in one scope, so rc_free on *array
// releases both. Empty entries are kept: "a,,b" gives three entries, the middle one empty.
int UPM_parseProxyList(const char* list, int* count, char*** array) {
    *count = 0;
    *array = nullptr;
    // A null or empty list gives count 0 and a null array, with no scope to release.
    if (!list || !*list) return 0;

    size_t len = strlen(list);
    // One more than the number of commas, which is exactly how many pointers the split below
    // writes.
    int n = 1;
    for (const char* p = list; *p; p++)
        if (*p == ',') n++;

    // On a scope or allocation failure the outputs stay at 0 and null and 1 is returned.
    if (mm_startScope(zem_unit, __LINE__) != 0) return 1;
    char* block = static_cast<char*>(mm_Malloc(size_t(n) * sizeof(char*) + len + 1));
    if (!block) {
        mm_endScope();
        return 1;
    }
    mm_assocScope(block, zem_unit, __LINE__);
    char** entries = reinterpret_cast<char**>(block);
    char* text = block + size_t(n) * sizeof(char*);
    memcpy(text, list, len + 1);
    int k = 0;
    entries[k++] = text;
    for (char* p = text; *p; p++) {
        if (*p == ',') {
            *p = '\0';
            entries[k++] = p + 1;
        }
    }
    *count = n;
    *array = entries;
    // With two or more entries, the local node is swapped to the front so it is tried first; a
    // list without it is returned unchanged.
    if (n < 2) return 0;

    const char* me = rc_GetMyNode();
    if (!me) me = "";
    // The first entry is compared without regard to case, the others exactly.
    if (strcasecmp(entries[0], me) == 0) return 0;
    for (int i = 1; i < n; i++) {
        if (strcmp(entries[i], me) == 0) {
            std::swap(entries[0], entries[i]);
            return 0;
        }
    }
    char addr[INET_ADDRSTRLEN];
    if (*me && firstAddressOf(me, addr, sizeof addr)) {
        for (int i = 1; i < n; i++) {
            if (strcmp(entries[i], addr) == 0) {
                std::swap(entries[0], entries[i]);
                return 0;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Connection

void UPM_setProxyDisconnectHandler(UPM_disconnectHandler handler) {
    UPM_disconnectCallback = handler;
}
int UPM_getProxySock() {
    return UPM_proxySock;
}
bool UPM_isProxyConnected() {
    return UPM_proxySock != -1;
}
const char* UPM_getProxyName() {
    return UPM_proxyName;
}
const char* UPM_getFullProxyName() {
    return UPM_fullProxyName;
}

// Does nothing when already closed. Otherwise pending keep-alives and awaited replies are cleared,
// so a later connection starts with none of either.
int UPM_disconnectProxy(int notify) {
    if (UPM_proxySock == -1) return 0;
    UPM_closeSocket(UPM_proxySock);
    UPM_proxySock = -1;
    UPM_keepAlivesPending = 0;
    upm_detail::forgetAwaited();
    if (notify && UPM_disconnectCallback) UPM_disconnectCallback(UPM_proxyName);
    return 0;
}

// Closes the connection without calling the disconnect handler.
int UPM_closeAllSockets() {
    UPM_disconnectProxy(0);
    return 0;
}

// The display name of a proxy: for a numeric address the short host name in lower case, ":",
// then the address; for a name, the name.
static void buildFullName(const char* name, const struct sockaddr_in* addr) {
    if (isalpha(static_cast<unsigned char>(name[0]))) {
        copyText(UPM_fullProxyName, sizeof UPM_fullProxyName, name);
        return;
    }
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const struct sockaddr*>(addr), sizeof *addr, host, sizeof host, nullptr,
                    0, NI_NAMEREQD) == 0) {
        char* dot = strchr(host, '.');
        if (dot) *dot = '\0';
        for (char* p = host; *p; p++)
            *p = char(tolower(static_cast<unsigned char>(*p)));
        std::string full = std::string(host) + ":" + name;
        copyText(UPM_fullProxyName, sizeof UPM_fullProxyName, full.c_str());
    } else {
        copyText(UPM_fullProxyName, sizeof UPM_fullProxyName, name);
    }
}

// Fails unless a port is set, a name is given and no connection exists. The socket stays local
// until it is fully set up, so every earlier failure closes it through fail() and leaves
// UPM_proxySock at -1.
int UPM_connectToProxy(const char* name, int timeoutMs, zemError* err) {
    zem_clearError(err);
    if (UPM_port == 0) {
        PUSH(UPM_ERR_NO_PORT);
        return 1;
    }
    if (!name || !*name) {
        PUSH(UPM_ERR_NO_PROXY_NAME);
        return 1;
    }
    if (UPM_proxySock != -1) {
        PUSH(UPM_ERR_ALREADY_CONNECTED);
        return 1;
    }

    int sock = -1;
    if (UPM_createSocket(&sock, err) != 0) {
        PUSH(UPM_ERR_CONNECT);
        return 1;
    }
    auto fail = [&] {
        UPM_closeSocket(sock);
        return 1;
    };
    if (UPM_setSocketBufferSizes(sock, UPM_SOCKET_BUFFER_SIZE, UPM_SOCKET_BUFFER_SIZE, err) != 0 ||
        UPM_setSocketNonBlocking(sock, err) != 0 || UPM_setSocketReuseAddr(sock, err) != 0 ||
        UPM_setSocketNoDelay(sock, err) != 0)
        return fail();

    struct sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(UPM_port));
    // Names starting with a letter are resolved; anything else must parse as a dotted IPv4
    // address.
    if (isalpha(static_cast<unsigned char>(name[0]))) {
        struct hostent he {};
        struct hostent* res = nullptr;
        int herr = 0;
        std::vector<char> work(1024);
        int rc;
        // The same buffer growth as in firstAddressOf: doubling from 1024 bytes up to 65536.
        while ((rc = gethostbyname_r(name, &he, work.data(), work.size(), &res, &herr)) == ERANGE &&
               work.size() < 65536)
            work.resize(work.size() * 2);
        if (rc != 0 || !res || res->h_addrtype != AF_INET || !res->h_addr_list[0]) {
            char text[64];
            snprintf(text, sizeof text, "gethostbyname error: %d", herr);
            ZEM_PUSH(err, ZEM_ERRKIND_OS, text, herr);
            PUSH(UPM_ERR_RESOLVE);
            return fail();
        }
        memcpy(&addr.sin_addr, res->h_addr_list[0], sizeof addr.sin_addr);
    } else if (inet_pton(AF_INET, name, &addr.sin_addr) != 1) {
        // Neither a host name nor a dotted address: nothing to connect to.
        PUSH(UPM_ERR_RESOLVE);
        return fail();
    }

    // On the non-blocking socket, connect normally reports EINPROGRESS; only other errors fail
    // here, and the wait below covers completion.
    if (connect(sock, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS &&
        errno != EAGAIN && errno != EINTR) {
        ZEM_PUSH_OS(err, errno);
        PUSH(UPM_ERR_CONNECT);
        return fail();
    }

    struct timeval tv;
    // Waits until the socket is writable, within the time-out, or without limit when timeoutMs is
    // 0 or less.
    if (UPM_waitForSingleOutput(sock, msToTimeval(timeoutMs, &tv), err) != 0) return fail();

    // Established only when a read would block: a refused or reset connection reports its error
    // here. The byte is peeked so that nothing the agent sent is lost.
    char probe;
    ssize_t n = recv(sock, &probe, 1, MSG_PEEK);
    if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
        ZEM_PUSH_OS(err, n < 0 ? errno : ECONNRESET);
        PUSH(UPM_ERR_CONNECT);
        return fail();
    }

    // Connected: every later transfer is non-blocking by itself, and a wait without limit for a
    // reply sleeps in its receive.
    if (UPM_setSocketBlockingWaits(sock, err) != 0) return fail();

    // Published before authorisation because UPM_getUserAuthorization talks over UPM_proxySock.
    UPM_proxySock = sock;
    copyText(UPM_proxyName, sizeof UPM_proxyName, name);
    buildFullName(name, &addr);

    // A failed authorisation closes the published socket without notifying the disconnect handler.
    if (UPM_getUserAuthorization(timeoutMs, err) != 0) {
        UPM_disconnectProxy(0);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Authorisation, client side

int UPM_getUserAuthorization(int timeoutMs, zemError* err) {
    // Needs an open connection. Each pass lets the verify context update the request, sends it,
    // and waits for the authorisation reply. The exchange stops on an error reply, an answer that
    // does not decode, a finished verification, or after UPM_MAX_AUTH_PASSES passes.
    zem_clearError(err);
    if (UPM_proxySock == -1) {
        PUSH(UPM_ERR_NOT_CONNECTED);
        return 1;
    }
    if (mm_startScope(zem_unit, __LINE__) != 0) {
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    // The answer has its own scope, released by rc_free on every exit from here on.
    auto* answer = static_cast<UPM_authAns*>(mm_Malloc(sizeof(UPM_authAns)));
    if (!answer) {
        mm_endScope();
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    mm_assocScope(answer, zem_unit, __LINE__);
    UPM_verify* ctx = UPM_createVerify(UPM_ROLE_CLIENT, UPM_fullProxyName, &UPM_authInfo, answer);
    if (!ctx) {
        rc_free(answer);
        PUSH(UPM_ERR_NO_MEMORY);
        return 1;
    }
    UPM_setSecPackage(ctx, "", -1);
    UPM_initSecurity(&UPM_authInfo.security, 1);
    UPM_initSecurity(&answer->security, 1);

    struct timeval tvs;
    // The same time-out is passed to every send and receive of the exchange.
    const struct timeval* tv = msToTimeval(timeoutMs, &tvs);
    int result = 1;
    for (int pass = 0; pass < UPM_MAX_AUTH_PASSES; pass++) {
        UPM_verifyClient(ctx);

        std::vector<char> body(sz_UPM_authReq(&UPM_authInfo));
        hton_UPM_authReq(&UPM_authInfo, body.data());
        UPM_msgHdr hdr{};
        UPM_setMessageHeader(&hdr, int32_t(body.size()), ZR_COMP_UPM, UPM_REQ_AUTHORIZE);
        if (UPM_sendWholeMessage(UPM_proxySock, &hdr, body.data(), tv, err) != 0) break;

        // The reply; anything else the agent sends first is kept for the pump.
        UPM_msgHdr* rh = nullptr;
        char* rb = nullptr;
        bool failed = false;
        for (;;) {
            if (UPM_recvWholeMessage(UPM_proxySock, &rh, &rb, tv, err) != 0) {
                failed = true;
                break;
            }
            // Any message from the agent counts as contact, not only the reply.
            UPM_getTimeOfDay(&UPM_lastProxyContact);
            if (rh->component == ZR_COMP_UPM && rh->request == UPM_REQ_AUTHORIZE) break;
            // If queueing fails, both parts are freed here and the exchange ends.
            if (UPM_userQueueAsyncMessage(rh, rb, err) != 0) {
                free(rh);
                free(rb);
                failed = true;
                break;
            }
            // A queued message is not freed here; the pointers are reset for the next receive.
            rh = nullptr;
            rb = nullptr;
        }
        if (failed) break;
        UPM_queueBufferedMessages();

        size_t length = rh->length > 0 && rb ? size_t(rh->length) : 0;
        if (rh->result == UPM_RESULT_ERROR) {
            // An error reply replaces err by the agent's reasons. A body that does not decode
            // leaves only UPM_ERR_READ_AUTH, and an empty body leaves err cleared.
            if (length && ntoh_zemError(rb, err, length) < 0) {
                zem_clearError(err);
                PUSH(UPM_ERR_READ_AUTH);
            }
            free(rh);
            free(rb);
            break;
        }
        // A missing body is decoded from an empty string with length 0, so the answer decoder
        // decides whether that is enough.
        bool bad = ntoh_UPM_authAns(rb ? rb : "", answer, length) < 0;
        free(rh);
        free(rb);
        if (bad) {
            PUSH(UPM_ERR_READ_AUTH);
            break;
        }
        int done = 0;
        // done says whether the exchange is finished and the return value whether it was refused;
        // an unfinished exchange takes another pass.
        int refused = UPM_clientVerifyDone(ctx, &done);
        if (done) {
            if (refused) {
                PUSH(UPM_ERR_READ_AUTH);
            } else {
                UPM_userCookie = answer->cookie;
                result = 0;
            }
            break;
        }
        // Running out of passes without finishing fails with UPM_ERR_READ_AUTH.
        if (pass + 1 == UPM_MAX_AUTH_PASSES) PUSH(UPM_ERR_READ_AUTH);
    }

    // The verify context and the answer scope are released on every path out of the loop.
    UPM_freeVerify(ctx);
    rc_free(answer);
    return result;
}
