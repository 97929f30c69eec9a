// The message header, the error record and the transport's own records.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_wire.h"

enum : int32_t {
    UPM_PROTOCOL_MAJOR = 4,
    UPM_PROTOCOL_MINOR = 7,
    UPM_RESULT_ERROR = 1, // an error reply; its payload, when present, is a zemError
};

// Component numbers of asynchronous messages and of the transport.
enum : int32_t {
    ZR_COMP_RUM = 3,
    ZR_COMP_RUM_ALT = 99,
    ZR_COMP_APM = 20,
    ZR_COMP_NM = 30,
    ZR_COMP_SAM = 50,
    ZR_COMP_EM = 61,
    ZR_COMP_DM = 80,
    ZR_COMP_CAM = 83,
    ZR_COMP_IPM = 85,
    ZR_COMP_UPM = 9000,
};

// Requests of component 9000.
enum : int32_t {
    UPM_REQ_AUTHORIZE = 1,
    UPM_REQ_SUBMIT_ASYNC_INFO = 2,
    UPM_REQ_CONNECTED_USERS = 3,
    UPM_REQ_GET_TRACE_RING = 4,
    UPM_REQ_CLEAR_TRACE_RING = 5,
    UPM_REQ_GET_AGENT_STATE = 6,
};

struct UPM_msgHdr {
    char msgKind[4]; // byte 0 is 1 in a request's host copy; always zero on the wire
    int16_t majorVersion;
    int16_t minorVersion;
    int32_t result;
    int32_t component;
    int32_t request;
    int32_t length; // payload bytes after the header
};
inline constexpr size_t sz_UPM_msgHdr_bytes = 24;

namespace zr::wire {
// The message kind of a header: a lead pair read as any other, but written as four zero bytes
// whatever the host copy holds.
struct MsgKindLead : Lead<&UPM_msgHdr::msgKind> {
    static void enc(Out& o, const UPM_msgHdr&) { o.zeros(4); }
};
} // namespace zr::wire
ZR_LAYOUT(UPM_msgHdr, Custom<MsgKindLead>, I16<&S::majorVersion>, I16<&S::minorVersion>, I32<&S::result>,
          I32<&S::component>, I32<&S::request>, I32<&S::length>)

void UPM_setMessageHeader(UPM_msgHdr* hdr, int32_t length, int32_t component, int32_t request);

// zemErrorCode travels with text fields one byte wider than the host arrays.
ZR_LAYOUT(zemErrorCode, I32<&S::kind>, Text<81, &S::text>, I32<&S::code>, Text<121, &S::location>)
inline constexpr size_t sz_zemErrorCode_bytes = 210;

namespace zr::wire {
// zemError: array16 of zemErrorCode. The encoder writes at most five entries and a count equal to
// what it writes; the decoder reads every entry the count announces (bounded by the body), keeps
// the first five and the count it received.
struct ZemErrorEntries {
    static constexpr size_t minSize = 2;
    static size_t stored(const zemError& e) {
        return e.count <= 0 ? 0 : (e.count < ZEM_MAX_ERRORS ? size_t(e.count) : size_t(ZEM_MAX_ERRORS));
    }
    static size_t size(const zemError& e) { return 2 + stored(e) * sz_zemErrorCode_bytes; }
    static void enc(Out& o, const zemError& e) {
        size_t n = stored(e);
        o.u16(uint16_t(n));
        for (size_t i = 0; i < n; i++) Codec<zemErrorCode>::enc(o, e.entries[i]);
    }
    static void dec(In& in, zemError& e) {
        int16_t n = int16_t(in.u16());
        e.count = 0;
        if (in.bad) return;
        if (n < 0 || size_t(n) > in.left() / sz_zemErrorCode_bytes) {
            in.bad = true;
            return;
        }
        for (int i = 0; i < n && !in.bad; i++) {
            zemErrorCode scratch;
            Codec<zemErrorCode>::dec(in, i < ZEM_MAX_ERRORS ? e.entries[i] : scratch);
        }
        if (!in.bad) e.count = n;
    }
};
} // namespace zr::wire
ZR_LAYOUT(zemError, Custom<ZemErrorEntries>)

// Asynchronous-delivery settings.
struct UPM_asyncInfo {
    char lead[4];
    int32_t asyncMask;
    int32_t asyncValue;
    int32_t cookie;
};
ZR_LAYOUT(UPM_asyncInfo, Lead<&S::lead>, I32<&S::asyncMask>, I32<&S::asyncValue>, I32<&S::cookie>)

struct UPM_secBuffer {
    int32_t flags;
    int32_t length;
    char* buffer;
};
ZR_LAYOUT(UPM_secBuffer, Buf<&S::flags, &S::length, &S::buffer>)

struct UPM_security {
    int32_t disabled;
    int32_t state;     // 1 complete, 3 refused, other values in progress
    int32_t peerState;
    char package[80];
    int32_t step;
    UPM_secBuffer secBuf;
};
ZR_LAYOUT(UPM_security, I32<&S::disabled>, I32<&S::state>, I32<&S::peerState>, Text<80, &S::package>,
          I32<&S::step>, Rec<&S::secBuf>)

struct UPM_authReq {
    char lead[4];
    char userName[32];
    char ntDomainOrNode[32];
    char domainName[15];
    char processName[32];
    UPM_security security;
};
ZR_LAYOUT(UPM_authReq, Lead<&S::lead>, Text<32, &S::userName>, Text<32, &S::ntDomainOrNode>,
          Text<15, &S::domainName>, Text<32, &S::processName>, Rec<&S::security>)

struct UPM_authAns {
    int32_t cookie;
    UPM_security security;
};
ZR_LAYOUT(UPM_authAns, I32<&S::cookie>, Rec<&S::security>)

struct UPM_connectedUserInfo {
    char lead[4];
    int32_t value1;
    UPM_authReq authInfo;
    int32_t value2;
    int32_t value3;
    UPM_asyncInfo asyncInfo;
};
ZR_LAYOUT(UPM_connectedUserInfo, Lead<&S::lead>, I32<&S::value1>, Rec<&S::authInfo>, I32<&S::value2>,
          I32<&S::value3>, Rec<&S::asyncInfo>)
