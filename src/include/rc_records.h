// Records shared by every manager: identifiers, addresses, attributes and the runtime's records.
#pragma once

#include <cstdint>

#include "zr_wire.h"

// Names of up to 31 characters in 32-byte fields.
#define ZR_ID_RECORD(X)                                                                                  \
    struct X {                                                                                           \
        char name[32];                                                                                   \
    };                                                                                                   \
    ZR_LAYOUT(X, Text<32, &S::name>)
// Each ID travels as text[32]: at most 31 characters, then NUL padding up to 32 bytes. Decoding
// always terminates the name.
ZR_ID_RECORD(rc_id)
ZR_ID_RECORD(rc_nodeID)
ZR_ID_RECORD(rc_ruleID)
ZR_ID_RECORD(rc_procClassID)
ZR_ID_RECORD(rc_monitorID)
ZR_ID_RECORD(rc_objectClassID)
ZR_ID_RECORD(rc_macAddr)
#undef ZR_ID_RECORD

// A dotted IPv4 address in text form.
struct rc_inetAddr {
    char addr[17];
};
// Wire width equals host width: up to 16 characters, padded with NUL to 17 bytes.
ZR_LAYOUT(rc_inetAddr, Text<17, &S::addr>)

struct rc_ntTime {
    int32_t low;
    int32_t high;
};
// 8 wire bytes, low half first, each half big-endian.
ZR_LAYOUT(rc_ntTime, I32<&S::low>, I32<&S::high>)

struct rc_checksum {
    int16_t sum1;
    int16_t sum2;
};
// Two 16-bit values, 4 wire bytes.
ZR_LAYOUT(rc_checksum, I16<&S::sum1>, I16<&S::sum2>)

struct rc_attrEntry {
    char name[32];
    char value[201];
};
// Both widths match the host arrays, so up to 31 and 200 characters survive; 200 is also
// GUI_ValidateAttrValue's limit.
ZR_LAYOUT(rc_attrEntry, Text<32, &S::name>, Text<201, &S::value>)

struct rc_attrs {
    uint16_t count;
    rc_attrEntry* attrs;
};
// The count travels as 16 bits; a null attrs pointer sends count 0 whatever count holds.
ZR_LAYOUT(rc_attrs, Arr16<&S::count, &S::attrs>)

struct rc_procID {
    rc_procClassID procClass;
    char procName[32];
};
// The nested class ID's 32 bytes come first, then the name: 64 wire bytes in all.
ZR_LAYOUT(rc_procID, Rec<&S::procClass>, Text<32, &S::procName>)

struct rc_objectID {
    rc_objectClassID objectClass;
    rc_id id;
};
ZR_LAYOUT(rc_objectID, Rec<&S::objectClass>, Rec<&S::id>)

struct rc_targetIf {
    rc_nodeID node;
    rc_id ifName;
};
ZR_LAYOUT(rc_targetIf, Rec<&S::node>, Rec<&S::ifName>)

struct rc_resourceID {
    int32_t type;
    char name[32];
};
ZR_LAYOUT(rc_resourceID, I32<&S::type>, Text<32, &S::name>)

struct rc_objectUpdateInfo {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    char name[32];
};
// Fixed size: three int32 and text[32], 44 wire bytes.
ZR_LAYOUT(rc_objectUpdateInfo, I32<&S::value1>, I32<&S::value2>, I32<&S::value3>, Text<32, &S::name>)

struct rc_nodeStatus {
    int32_t status;
    rc_nodeID node;
};
ZR_LAYOUT(rc_nodeStatus, I32<&S::status>, Rec<&S::node>)

struct rc_nodeStatusList {
    uint32_t count;
    rc_nodeStatus* nodes;
};
// Unlike rc_attrs, the count here is 32 bits; a null nodes pointer sends 0.
ZR_LAYOUT(rc_nodeStatusList, Arr32<&S::count, &S::nodes>)

struct rc_nodeList {
    int32_t value;
    uint32_t count;
    rc_nodeID* nodes;
};
// value precedes the count, so the array starts at wire byte 8.
ZR_LAYOUT(rc_nodeList, I32<&S::value>, Arr32<&S::count, &S::nodes>)

struct rc_textBlock {
    rc_id id;
    int32_t value; // carried unchanged
    char* text;
};
// The text has no length prefix and ends at its NUL; a null pointer is sent as "" and decodes to
// an allocated empty string, not null.
ZR_LAYOUT(rc_textBlock, Rec<&S::id>, I32<&S::value>, Str<&S::text>)

struct rc_envVarEntry {
    char name[128];
    char value[256];
};
// Widths 128 and 256 hold the 127 and 255 characters that the environment-variable validators
// allow.
ZR_LAYOUT(rc_envVarEntry, Text<128, &S::name>, Text<256, &S::value>)

struct rc_envVar {
    uint16_t count;
    rc_envVarEntry* vars;
};
ZR_LAYOUT(rc_envVar, Arr16<&S::count, &S::vars>)

// rc_target: int32 type; type 1 a text[256], types 2-4 a string, other types nothing; then text[512].
struct rc_target {
    int32_t type;
    char path[256]; // type 1
    char* str;      // types 2, 3 and 4
    // Sent after the variant part whatever the type.
    char text[512];
};
namespace zr::wire {
struct RcTargetVariant {
    // minSize 0 because types other than 1-4 put no bytes between type and text.
    static constexpr size_t minSize = 0;
    static bool isString(int32_t t) { return t >= 2 && t <= 4; }
    static size_t size(const rc_target& r) {
        // The same count enc writes: 256 for type 1, and for types 2-4 the string with its NUL,
        // e.g. "abc" takes 4 and null takes 1.
        if (r.type == 1) return 256;
        if (isString(r.type)) return (r.str ? strlen(r.str) : 0) + 1;
        return 0;
    }
    static void enc(Out& o, const rc_target& r) {
        if (r.type == 1) o.text(r.path, sizeof r.path, 256);
        else if (isString(r.type)) o.bytes(r.str ? r.str : "", (r.str ? strlen(r.str) : 0) + 1);
    }
    static void dec(In& in, rc_target& r) {
        // Both variants are reset first, so another type leaves no stale path or pointer; type is
        // already decoded, since its I32 field precedes this one.
        r.path[0] = '\0';
        r.str = nullptr;
        if (r.type == 1) in.text(r.path, sizeof r.path, 256);
        else if (isString(r.type)) r.str = in.string();
    }
};
} // namespace zr::wire
ZR_LAYOUT(rc_target, I32<&S::type>, Custom<RcTargetVariant>, Text<512, &S::text>)

struct rc_in_addr {
    uint32_t s_addr; // IPv4 address, network order as a number (a.b.c.d is 0xaabbccdd)
};
ZR_LAYOUT(rc_in_addr, I32<&S::s_addr>)

// Host form as the socket layer lays it out (16 bytes); on the wire the address travels twice (20).
struct rc_sockaddr_in {
    int16_t family;
    uint16_t port;
    rc_in_addr addr;
    char zero[8];
};
// SockAddrBlock writes this host layout byte for byte, so its size must stay 16.
static_assert(sizeof(rc_sockaddr_in) == 16);
// addr is listed twice, so the address is sent twice; decoding reads both copies into the same
// member and the second one wins.
ZR_LAYOUT(rc_sockaddr_in, I16<&S::family>, I16<&S::port>, Rec<&S::addr>, Rec<&S::addr>, Text<8, &S::zero>)

struct rc_sockaddr_un {
    int16_t family;
    char path[108];
};
ZR_LAYOUT(rc_sockaddr_un, I16<&S::family>, Text<108, &S::path>)

struct rc_socketAddr {
    rc_sockaddr_un un;
    rc_sockaddr_in in;
    int16_t type;
};
// 132 = un's 110 bytes, 2 padding bytes to align in to 4, in's 16, type's 2, then 2 trailing
// padding bytes; SockAddrBlock skips exactly these gaps.
static_assert(sizeof(rc_socketAddr) == 132);
ZR_LAYOUT(rc_socketAddr, Rec<&S::un>, Rec<&S::in>, I16<&S::type>)

struct rc_appRTInfo {
    rc_procID proc;
    rc_socketAddr sockAddr; // travels as the 132-byte host block, numbers in network order
    int32_t value1;
    int32_t value2;
};
namespace zr::wire {
// The host layout of rc_socketAddr (padding included) with every number in network byte order.
struct SockAddrBlock {
    static constexpr size_t minSize = 132;
    // fixed lets rc_appRTInfo count as fixed size, so it has sz_rc_appRTInfo() with no argument;
    // having no decAt, it is still decoded field by field.
    static constexpr bool fixed = true;
    static size_t size(const rc_appRTInfo&) { return 132; }
    static void enc(Out& o, const rc_appRTInfo& r) {
        const rc_socketAddr& a = r.sockAddr;
        o.u16(uint16_t(a.un.family));
        // All 108 path bytes are copied raw, including any past the terminator.
        o.bytes(a.un.path, sizeof a.un.path);
        // The padding before in: sent as zeros, skipped on decode.
        o.zeros(2);
        o.u16(uint16_t(a.in.family));
        o.u16(a.in.port);
        o.u32(a.in.addr.s_addr);
        o.bytes(a.in.zero, sizeof a.in.zero);
        o.u16(uint16_t(a.type));
        o.zeros(2);
    }
    static void dec(In& in, rc_appRTInfo& r) {
        rc_socketAddr& a = r.sockAddr;
        // On a short body each read marks in bad; integers then become 0, while bytes and skip
        // write nothing and leave path as it was.
        a.un.family = int16_t(in.u16());
        in.bytes(a.un.path, sizeof a.un.path);
        in.skip(2);
        a.in.family = int16_t(in.u16());
        a.in.port = in.u16();
        a.in.addr.s_addr = in.u32();
        in.bytes(a.in.zero, sizeof a.in.zero);
        a.type = int16_t(in.u16());
        in.skip(2);
    }
};
} // namespace zr::wire
ZR_LAYOUT(rc_appRTInfo, Rec<&S::proc>, Custom<SockAddrBlock>, I32<&S::value1>, I32<&S::value2>)

struct rc_ipAddrInfo {
    rc_inetAddr addr;
    rc_id id;
    int32_t value1;
    rc_inetAddr addrs[10];
    int32_t value2;
    int32_t value3;
    int32_t value4;
};
// All ten addresses travel with no count, 170 bytes, whether used or not; the record's wire size
// is 235 bytes.
ZR_LAYOUT(rc_ipAddrInfo, Rec<&S::addr>, Rec<&S::id>, I32<&S::value1>, Fixed<&S::addrs>, I32<&S::value2>,
          I32<&S::value3>, I32<&S::value4>)

struct rc_dataSourceInfo {
    char name[32];
    char type[32];
    char text1[256];
    char text2[256];
    char text3[256];
    char text4[32];
    char text5[225];
    int32_t value1;
    int32_t value2;
    rc_envVar envVar;
};
// Every Text width equals its host array, so text5 carries up to 224 characters; the trailing
// environment array makes the record variable in size.
ZR_LAYOUT(rc_dataSourceInfo, Text<32, &S::name>, Text<32, &S::type>, Text<256, &S::text1>,
          Text<256, &S::text2>, Text<256, &S::text3>, Text<32, &S::text4>, Text<225, &S::text5>,
          I32<&S::value1>, I32<&S::value2>, Rec<&S::envVar>)

// rc_nicIpList: two parallel arrays sharing one count.
struct rc_nicIpList {
    rc_targetIf target;
    rc_inetAddr addr;
    int32_t count;
    rc_id* ids;
    rc_inetAddr* addrs;
};
namespace zr::wire {
struct NicIpPairs {
    static constexpr size_t minSize = 4;
    // A count of zero or less, or either array missing, sends no pairs; e.g. count 3 gives 4 + 3 *
    // 49 = 151 bytes.
    static size_t n(const rc_nicIpList& r) { return r.count > 0 && r.ids && r.addrs ? size_t(r.count) : 0; }
    static size_t size(const rc_nicIpList& r) { return 4 + n(r) * (32 + 17); }
    static void enc(Out& o, const rc_nicIpList& r) {
        size_t k = n(r);
        o.u32(uint32_t(k));
        // All IDs are written first and then all addresses, not as interleaved pairs.
        for (size_t i = 0; i < k; i++) Codec<rc_id>::enc(o, r.ids[i]);
        for (size_t i = 0; i < k; i++) Codec<rc_inetAddr>::enc(o, r.addrs[i]);
    }
    static void dec(In& in, rc_nicIpList& r) {
        int32_t k = int32_t(in.u32());
        r.count = 0;
        r.ids = nullptr;
        r.addrs = nullptr;
        // A zero count, or a failed count read, leaves count 0 and both pointers null.
        if (in.bad || k == 0) return;
        // The count is checked against the remaining body at 49 bytes per pair before anything is
        // allocated, so a negative or oversized count marks in bad instead.
        if (k < 0 || size_t(k) > in.left() / (32 + 17)) {
            in.bad = true;
            return;
        }
        r.ids = decodeArray<rc_id>(in, size_t(k));
        r.addrs = decodeArray<rc_inetAddr>(in, size_t(k));
        // count is set only when both arrays are decoded; on failure it stays 0, though an array
        // already allocated in the current scope may remain.
        if (!in.bad) r.count = k;
    }
};
} // namespace zr::wire
ZR_LAYOUT(rc_nicIpList, Rec<&S::target>, Rec<&S::addr>, Custom<NicIpPairs>)

// rc_objectInfo: union on its type, 5 a data source, 3 an IP address.
enum : int32_t { RC_OBJINFO_IPADDR = 3, RC_OBJINFO_DATASOURCE = 5 };
struct rc_objectInfo {
    int32_t type;
    rc_dataSourceInfo dataSource;
    rc_ipAddrInfo ipAddr;
};
// Only the selected member follows the type: 5 sends dataSource, 3 sends ipAddr, and any other
// type sends just the 4-byte selector.
ZR_LAYOUT(rc_objectInfo, Union<&S::type, Case<RC_OBJINFO_DATASOURCE, &S::dataSource>,
                               Case<RC_OBJINFO_IPADDR, &S::ipAddr>>)
