// Wire forms of the transport's records and the runtime records it carries, against byte vectors
// written by hand from the record tables.
#include <gtest/gtest.h>

#include <cstring>

#include "mm.h"
#include "upm_records.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// Sizes the buffer with zr::wire::size, then checks that encode writes exactly that many bytes, so
// a disagreement between the two shows up in every test that encodes.
template <class T> Bytes enc(const T& v) {
    Bytes out(zr::wire::size(v));
    EXPECT_EQ(size_t(zr::wire::encode(v, out.data())), out.size());
    return out;
}

// Requires the decoder to consume every byte of the input and report that count, so trailing bytes
// the record does not cover would fail here.
template <class T> void decodeAll(const Bytes& b, T& v) {
    ASSERT_EQ(zr::wire::decode(b.data(), b.size(), v), int(b.size()));
    // One byte fewer never decodes.
    T scratch{};
    // Decodes into a fresh record so a partly filled result from the truncated attempt cannot
    // touch v; the decoder reports -1 when the last byte is missing.
    EXPECT_EQ(zr::wire::decode(b.data(), b.size() - 1, scratch), -1);
}

class UpmRecordsTest : public ::testing::Test {
protected:
    mm_ScopeGuard scope{"upm_records_test", __LINE__};
};

// Security record of a console: disabled 1, state 1, peerState 1, empty package, step 1, no token.
Bytes consoleSecurity() {
    return cat({be32(1), be32(1), be32(1), Bytes(80, 0), be32(1), be32(0), be32(0)});
}

UPM_authReq consoleReq() {
    UPM_authReq r{};
    r.lead[0] = 1;
    strcpy(r.userName, "oper");
    strcpy(r.ntDomainOrNode, "node1");
    memcpy(r.domainName, "a-long-domain-", 15); // 14 characters fill the text[15] field
    strcpy(r.processName, "zrconsole");
    // The token's two zero fields become the trailing be32(0), be32(0) of consoleSecurity, and the
    // null buffer adds no bytes after them.
    r.security = {1, 1, 1, {}, 1, {0, 0, nullptr}};
    return r;
}
Bytes consoleReqBytes() {
    return cat({Bytes{0, 0, 0, 0}, text("oper", 32), text("node1", 32), text("a-long-domain-", 15),
                text("zrconsole", 32), consoleSecurity()});
}

// The first four header bytes are written as zeros whatever msgKind holds, so bytes decoded from a
// peer are never echoed back.
TEST_F(UpmRecordsTest, HeaderLeadIsZeroWhateverTheHostCopyHolds) {
    UPM_msgHdr h{};
    memcpy(h.msgKind, "\x01\x2d\x8d\x6f", 4); // as decoded from a peer that sent junk there
    UPM_setMessageHeader(&h, 0, 9000, 6);
    // The header is 24 bytes: a 4-byte lead, two 16-bit fields, then four 32-bit fields that take
    // the values 0, 9000, 6 and 0.
    EXPECT_EQ(enc(h), cat({Bytes{0, 0, 0, 0}, be16(4), be16(7), be32(0), be32(9000), be32(6), be32(0)}));
}

TEST_F(UpmRecordsTest, AsyncInfoIsSixteenBytesWithZeroLead) {
    UPM_asyncInfo a{};
    a.lead[0] = 1;
    a.asyncMask = 479;
    a.asyncValue = 1000000;
    a.cookie = -2;
    // Each value is big-endian: 479 is 0x000001df, 1000000 is 0x000f4240, and -2 in two's
    // complement is 0xfffffffe.
    Bytes expect = {0, 0, 0, 0, 0, 0, 0x01, 0xdf, 0, 0x0f, 0x42, 0x40, 0xff, 0xff, 0xff, 0xfe};
    EXPECT_EQ(enc(a), expect);
    UPM_asyncInfo back{};
    decodeAll(expect, back);
    EXPECT_EQ(back.asyncMask, 479);
    EXPECT_EQ(back.asyncValue, 1000000);
    EXPECT_EQ(back.cookie, -2);
}

TEST_F(UpmRecordsTest, AuthRequestAndAnswer) {
    UPM_authReq r = consoleReq();
    Bytes expect = consoleReqBytes();
    // 115 is 4 + 32 + 32 + 15 + 32 for the lead and four text fields; 96 is three 32-bit values,
    // the 80-byte package and the step; 8 is the two empty token fields.
    ASSERT_EQ(expect.size(), 115u + 96u + 8u);
    EXPECT_EQ(enc(r), expect);
    UPM_authReq back{};
    decodeAll(expect, back);
    EXPECT_STREQ(back.processName, "zrconsole");
    EXPECT_STREQ(back.domainName, "a-long-domain-");
    EXPECT_EQ(back.security.step, 1);

    // An answer carrying a 3-byte token.
    char token[] = {'\x01', '\x02', '\x03'};
    UPM_authAns a{};
    a.cookie = 0x01020304;
    a.security = {0, 2, 1, {}, 2, {5, 3, token}};
    strcpy(a.security.package, "pkg");
    // The token travels as its two 32-bit fields (5, then 3) followed by exactly 3 raw bytes, so
    // the second field gives the byte count.
    Bytes wire = cat({be32(0x01020304), be32(0), be32(2), be32(1), text("pkg", 80), be32(2), be32(5), be32(3),
                      Bytes{1, 2, 3}});
    EXPECT_EQ(enc(a), wire);
    UPM_authAns ab{};
    decodeAll(wire, ab);
    EXPECT_EQ(ab.cookie, 0x01020304);
    EXPECT_EQ(ab.security.secBuf.length, 3);
    ASSERT_NE(ab.security.secBuf.buffer, nullptr);
    EXPECT_EQ(ab.security.secBuf.buffer[2], 3);
    EXPECT_STREQ(ab.security.package, "pkg");

    // A token length that runs past the body is refused.
    Bytes lying = cat({Bytes(wire.begin(), wire.end() - 7), be32(1000), Bytes{1, 2, 3}});
    // The last 7 bytes (length 3 and the token) are swapped for a claimed length of 1000 with only
    // 3 bytes behind it, so the bounds check must refuse it.
    EXPECT_EQ(zr::wire::decode(lying.data(), lying.size(), ab), -1);
}

TEST_F(UpmRecordsTest, ConnectedUserInfo) {
    UPM_connectedUserInfo u{};
    u.lead[0] = 1;
    u.value1 = 7;
    u.authInfo = consoleReq();
    u.value2 = -1;
    u.value3 = 0x10000;
    u.asyncInfo = {{1, 0, 0, 0}, 463, 1000000, 99};
    Bytes expect = cat({Bytes{0, 0, 0, 0}, be32(7), consoleReqBytes(), be32(0xffffffff), be32(0x10000),
                        Bytes{0, 0, 0, 0}, be32(463), be32(1000000), be32(99)});
    // 8 for lead and value1, 219 for the embedded authorisation request, 8 for value2 and value3,
    // 16 for the async record.
    ASSERT_EQ(expect.size(), 8u + 219u + 8u + 16u);
    EXPECT_EQ(enc(u), expect);
    UPM_connectedUserInfo back{};
    decodeAll(expect, back);
    EXPECT_EQ(back.value3, 0x10000);
    EXPECT_EQ(back.asyncInfo.cookie, 99);
    EXPECT_STREQ(back.authInfo.userName, "oper");
}

TEST_F(UpmRecordsTest, ObjectInfoVariantsDecodeFromHandWrittenBytes) {
    Bytes addrs;
    for (int i = 0; i < 10; i++)
        addrs = cat({addrs, text(i == 1 ? "10.0.0.2" : "", 17)});
    Bytes ip =
        cat({be32(3), text("10.0.0.1", 17), text("nic0", 32), be32(4), addrs, be32(5), be32(6), be32(7)});
    // 235 is 17 + 32 + 4 + 10 × 17 + 3 × 4; the selector 3 chooses this layout.
    ASSERT_EQ(ip.size(), 4u + 235u);
    rc_objectInfo o{};
    decodeAll(ip, o);
    EXPECT_EQ(o.type, 3);
    EXPECT_STREQ(o.ipAddr.addr.addr, "10.0.0.1");
    EXPECT_STREQ(o.ipAddr.addrs[1].addr, "10.0.0.2");
    EXPECT_EQ(o.ipAddr.value4, 7);
    EXPECT_EQ(enc(o), ip);

    Bytes ds = cat({be32(5), text("ds1", 32), text("nfs", 32), text("/a", 256), text("/b", 256),
                    text("/c", 256), text("n1", 32), text("opts", 225), be32(1), be32(2), be16(1),
                    text("VAR", 128), text("value", 256)});
    // 1097 is 2 × 32 + 3 × 256 + 32 + 225 + 2 × 4; the 16-bit count of 1 is followed by one
    // 384-byte variable of 128 + 256.
    ASSERT_EQ(ds.size(), 4u + 1097u + 2u + 384u);
    rc_objectInfo d{};
    decodeAll(ds, d);
    EXPECT_STREQ(d.dataSource.text3, "/c");
    EXPECT_EQ(d.dataSource.value2, 2);
    ASSERT_EQ(d.dataSource.envVar.count, 1);
    EXPECT_STREQ(d.dataSource.envVar.vars[0].value, "value");
    EXPECT_EQ(enc(d), ds);

    // Another selector carries nothing after it.
    rc_objectInfo other{};
    // An unrecognised selector consumes only its own 4 bytes and decodes without error.
    EXPECT_EQ(zr::wire::decode(be32(4).data(), 4, other), 4);
}

TEST_F(UpmRecordsTest, AppRunTimeInfoCarriesTheSocketBlockInNetworkOrder) {
    rc_appRTInfo r{};
    strcpy(r.proc.procClass.name, "cls");
    strcpy(r.proc.procName, "p");
    r.sockAddr.un.family = 1;
    strcpy(r.sockAddr.un.path, "/tmp/s");
    r.sockAddr.in.family = 2;
    r.sockAddr.in.port = 0x1f90;
    r.sockAddr.in.addr.s_addr = 0x7f000001;
    r.sockAddr.type = 3;
    r.value1 = 10;
    r.value2 = -10;
    // The port and the address are written most significant byte first, so 0x7f000001 becomes 127,
    // 0, 0, 1.
    Bytes block = cat({be16(1), text("/tmp/s", 108), Bytes{0, 0}, be16(2), be16(0x1f90), Bytes{127, 0, 0, 1},
                       Bytes(8, 0), be16(3), Bytes{0, 0}});
    // 132 is 2 + 108 + 2 for the local block, 2 + 2 + 4 + 8 for the internet block, and 2 + 2 for
    // the type.
    ASSERT_EQ(block.size(), 132u);
    Bytes expect = cat({text("cls", 32), text("p", 32), block, be32(10), be32(0xfffffff6)});
    // 204 is the two 32-byte names, the 132-byte block and two 32-bit values.
    ASSERT_EQ(expect.size(), 204u);
    EXPECT_EQ(enc(r), expect);
    rc_appRTInfo back{};
    decodeAll(expect, back);
    EXPECT_EQ(back.sockAddr.in.port, 0x1f90);
    EXPECT_EQ(back.sockAddr.in.addr.s_addr, 0x7f000001u);
    EXPECT_STREQ(back.sockAddr.un.path, "/tmp/s");
    EXPECT_EQ(back.sockAddr.type, 3);
    EXPECT_EQ(back.value2, -10);
}

} // namespace
