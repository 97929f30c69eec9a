// The security records of the authorisation exchange and the verification steps of both roles.
// No security package is used: both sides start disabled and complete in one pass.
#include <cstdlib>
#include <cstring>

#include "upm_transport.h"

void UPM_initSecurityBuffer(UPM_secBuffer* buf) {
    buf->flags = 0;
    buf->length = 0;
    buf->buffer = nullptr;
}

// Releases a buffer made by UPM_makeSecurityBuffer. A decoded buffer belongs to its memory scope
// and is only emptied (UPM_initSecurityBuffer).
void UPM_freeSecurityBuffer(UPM_secBuffer* buf) {
    free(buf->buffer);
    UPM_initSecurityBuffer(buf);
}

int UPM_makeSecurityBuffer(UPM_secBuffer* buf, int32_t size) {
    // A size below 1 falls back to 16384 bytes, so size 0 or -5 gives a zeroed 16384-byte buffer;
    // if calloc fails, the buffer is left empty and 1 is returned.
    if (size < 1) size = 16384;
    buf->buffer = static_cast<char*>(calloc(1, size_t(size)));
    if (!buf->buffer) {
        UPM_initSecurityBuffer(buf);
        return 1;
    }
    buf->flags = 0;
    buf->length = size;
    return 0;
}

// Own and peer state both start at value and step at 0; the disabled flag makes
// UPM_securityDisabled true while step is 0 or 1.
void UPM_initSecurity(UPM_security* sec, int32_t value) {
    sec->disabled = 1;
    sec->state = value;
    sec->peerState = value;
    sec->step = 0;
    UPM_initSecurityBuffer(&sec->secBuf);
}

// Only the three state fields are copied; the buffer and disabled flag of to are kept.
void UPM_copySecurityInfo(UPM_security* to, const UPM_security* from) {
    to->state = from->state;
    to->peerState = from->peerState;
    to->step = from->step;
}

void UPM_freeSecurity(UPM_security* sec) {
    UPM_initSecurityBuffer(&sec->secBuf);
}

const char* UPM_getSecPkgName(const UPM_verify* ctx) {
    return ctx->package;
}

void UPM_setSecPackage(UPM_verify* ctx, const char* name, int option) {
    // A null or empty name leaves an empty string; a longer one is cut to the field size less one,
    // keeping room for the terminator.
    size_t n = name ? strnlen(name, sizeof ctx->package - 1) : 0;
    if (n) memcpy(ctx->package, name, n);
    ctx->package[n] = '\0';
    ctx->packageOption = option;
}

UPM_verify* UPM_createVerify(int role, const char* proxyName, UPM_authReq* authInfo, UPM_authAns* authAns) {
    // calloc zeroes the record, so the copied proxy name stays terminated (at most 511 bytes are
    // copied) and package starts empty.
    auto* ctx = static_cast<UPM_verify*>(calloc(1, sizeof(UPM_verify)));
    if (!ctx) return nullptr;
    ctx->role = role;
    if (proxyName) {
        size_t n = strnlen(proxyName, sizeof ctx->proxyName - 1);
        memcpy(ctx->proxyName, proxyName, n);
    }
    ctx->authInfo = authInfo;
    ctx->authAns = authAns;
    ctx->packageOption = -1;
    return ctx;
}

void UPM_freeVerify(UPM_verify* ctx) {
    free(ctx);
}

bool UPM_skipAuthorization(const char* processName) {
    // True for that one process name, or whenever ZR_ANY_USER is set in the environment, whatever
    // its value.
    return (processName && strcmp(processName, "zrStateMon") == 0) || getenv("ZR_ANY_USER") != nullptr;
}

bool UPM_securityAuthInit(const char* processName) {
    return UPM_skipAuthorization(processName) || getenv("ZR_NO_AUTH") != nullptr;
}

bool UPM_securityDisabled(const UPM_security* sec) {
    // From step 2 on a record never counts as disabled; before that it does if flagged, or if both
    // its states are refused or both complete.
    if (sec->step > 1) return false;
    return sec->disabled != 0 || (sec->state == UPM_SEC_REFUSED && sec->peerState == UPM_SEC_REFUSED) ||
           (sec->state == UPM_SEC_COMPLETE && sec->peerState == UPM_SEC_COMPLETE);
}

void UPM_checkSecurity(UPM_security* local, const UPM_security* peer, const char* processName) {
    // This only moves local to complete; a refused local state stays refused unless one of the
    // records counts as disabled.
    if ((local->state == UPM_SEC_IN_PROGRESS && UPM_securityAuthInit(processName)) ||
        UPM_securityDisabled(local) || UPM_securityDisabled(peer))
        local->state = UPM_SEC_COMPLETE;
}

// One pass of one role: local is the record this side sends, peer the one it received last.
static void verifyPass(UPM_security* local, UPM_security* peer, const char* processName) {
    // The check runs before step is raised, so it sees the step as it stood before this pass.
    UPM_checkSecurity(local, peer, processName);
    UPM_initSecurityBuffer(&peer->secBuf);
    local->step++;
    // Copying last makes the peer record carry this side's state, peer state and new step.
    UPM_copySecurityInfo(peer, local);
}

int UPM_verifyClient(UPM_verify* ctx) {
    verifyPass(&ctx->authInfo->security, &ctx->authAns->security, ctx->authInfo->processName);
    return 0;
}

int UPM_verifyServer(UPM_verify* ctx) {
    // The roles are swapped: the answer is the server's own record, while the process name still
    // comes from the client's request.
    verifyPass(&ctx->authAns->security, &ctx->authInfo->security, ctx->authInfo->processName);
    return 0;
}

static int verifyDone(UPM_security* local, const UPM_security* peer, int* done) {
    // Local takes the peer's view first; both sides in progress with matching states give done 0
    // and return 0, asking for another pass.
    local->peerState = peer->peerState;
    if (UPM_securityDisabled(local) || UPM_securityDisabled(peer)) {
        *done = 1;
        local->state = UPM_SEC_COMPLETE;
        local->peerState = UPM_SEC_COMPLETE;
        return 0;
    }
    if (peer->state != local->state || peer->peerState == UPM_SEC_REFUSED ||
        local->state == UPM_SEC_REFUSED) {
        *done = 1;
        local->state = UPM_SEC_REFUSED;
        return 1;
    }
    *done = peer->peerState == UPM_SEC_COMPLETE && local->state == UPM_SEC_COMPLETE ? 1 : 0;
    return 0;
}

int UPM_clientVerifyDone(UPM_verify* ctx, int* done) {
    return verifyDone(&ctx->authInfo->security, &ctx->authAns->security, done);
}

int UPM_serverVerifyDone(UPM_verify* ctx, int* done) {
    return verifyDone(&ctx->authAns->security, &ctx->authInfo->security, done);
}

int UPM_serverAnswerAuth(const UPM_authReq* request, int32_t cookie, UPM_authAns* answer) {
    UPM_authReq received = *request;
    UPM_initSecurityBuffer(&received.security.secBuf); // the token stays with the caller's record
    memset(answer, 0, sizeof *answer);
    UPM_initSecurity(&answer->security, UPM_SEC_COMPLETE);
    UPM_verify ctx{};
    ctx.role = UPM_ROLE_SERVER;
    ctx.authInfo = &received;
    ctx.authAns = answer;
    ctx.packageOption = -1;
    // Traced: the answer starts disabled at step 0 and the pass raises it to step 1, still
    // disabled, so verifyDone sets done, marks both states complete and returns 0, passing the
    // cookie on.
    UPM_verifyServer(&ctx);
    int done = 0;
    int refused = UPM_serverVerifyDone(&ctx, &done);
    // A refused client gets cookie 0.
    answer->cookie = refused ? 0 : cookie;
    return refused;
}
