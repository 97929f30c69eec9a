// Wire forms of the header, the error record and the shared records, against byte vectors written
// by hand from the record tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mm.h"
#include "upm_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sizes the buffer with zr::wire::size and checks that encode fills exactly that many bytes, so
// any disagreement between the two shows up in every test that encodes.
template <class T>
Bytes enc(const T& v) {
    Bytes out(zr::wire::size(v));
    int n = zr::wire::encode(v, out.data());
    EXPECT_EQ(size_t(n), out.size());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
// A fixed-width field: copies up to n characters and pads with zeros; a string of n or more
// characters is cut at n and has no terminator.
Bytes text(const std::string& s, size_t n) {
    Bytes b(n, 0);
    for (size_t i = 0; i < s.size() && i < n; i++) b[i] = uint8_t(s[i]);
    return b;
}
// Most significant byte first, so be32(3010) gives 0, 0, 0x0b, 0xc2.
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

class WireTest : public ::testing::Test {
protected:
    // Each test body runs inside this guard, built before the test and destroyed after it.
    mm_ScopeGuard scope{"wire_test", __LINE__};
};

// Expected layout: the first four bytes stay zero even though msgKind was set, then 4 and 7 as
// 16-bit values, then result 1, component 30, request 3010 (0x0bc2) and finally the length, each
// as 32 bits, for 24 bytes in all.
TEST_F(WireTest, HeaderIs24BytesWithZeroLead) {
    UPM_msgHdr h{};
    h.msgKind[0] = 1;
    h.msgKind[1] = 0;
    UPM_setMessageHeader(&h, 0x01020304, 30, 3010);
    h.result = 1;
    Bytes expect = {0, 0, 0, 0, 0, 4, 0, 7, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0x0b, 0xc2, 1, 2, 3, 4};
    EXPECT_EQ(enc(h), expect);

    UPM_msgHdr back{};
    EXPECT_EQ(ntoh_UPM_msgHdr(reinterpret_cast<const char*>(expect.data()), &back, expect.size()), 24);
    EXPECT_EQ(back.majorVersion, 4);
    EXPECT_EQ(back.minorVersion, 7);
    EXPECT_EQ(back.result, 1);
    EXPECT_EQ(back.component, 30);
    EXPECT_EQ(back.request, 3010);
    EXPECT_EQ(back.length, 0x01020304);
    // One byte short of a whole header is refused with -1.
    EXPECT_EQ(ntoh_UPM_msgHdr(reinterpret_cast<const char*>(expect.data()), &back, 23), -1);
}

TEST_F(WireTest, ErrorRecordWithSevenPushesStoresFive) {
    zemError e{};
    // The newest stored code is 13004, the fifth push: the sixth and seventh raise the count to 7
    // but are not stored.
    for (int i = 0; i < 7; i++) zem_pushError(&e, 0, ("msg" + std::to_string(i)).c_str(), 13000 + i, "unit", 10 + i);
    EXPECT_EQ(e.count, 7);
    EXPECT_STREQ(e.entries[4].text, "msg4");
    EXPECT_STREQ(e.entries[4].location, "unit, line 14");
    EXPECT_EQ(zem_newestError(&e)->code, 13004);

    // Encoded: count 5 and five 210-byte entries.
    Bytes w = enc(e);
    // Each entry is 4 (kind) + 81 (text) + 4 (code) + 121 (location) = 210 bytes, and the count
    // written is 5, the stored entries, not 7.
    ASSERT_EQ(w.size(), 2u + 5 * 210);
    Bytes first = cat({be16(5), be32(0), text("msg0", 81), be32(13000), text("unit, line 10", 121)});
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 212), first);

    // A received count of 7 with seven entries: five stored, count 7 kept.
    Bytes wire = be16(7);
    for (int i = 0; i < 7; i++) {
        Bytes entry = cat({be32(2), text("t" + std::to_string(i), 81), be32(uint32_t(i)), text("loc", 121)});
        wire.insert(wire.end(), entry.begin(), entry.end());
    }
    zemError d{};
    // All seven entries are consumed, so the return value is the whole length, even though only
    // five are kept.
    EXPECT_EQ(zr::wire::decode(wire.data(), wire.size(), d), int(wire.size()));
    EXPECT_EQ(d.count, 7);
    EXPECT_STREQ(d.entries[4].text, "t4");
    EXPECT_EQ(d.entries[4].kind, 2);

    // A count that runs past the body is refused.
    zemError bad{};
    // A body one byte short is refused with -1 and leaves the record's count at 0.
    EXPECT_EQ(zr::wire::decode(wire.data(), wire.size() - 1, bad), -1);
    EXPECT_EQ(bad.count, 0);
}

TEST_F(WireTest, TextFieldKeepsThirtyOneCharacters) {
    rc_nodeID n{};
    std::string longName(32, 'x');
    memcpy(n.name, longName.data(), 32); // no terminator in the host array
    Bytes w = enc(n);
    // The 32-byte host name has no terminator, so the encoder sends 31 characters and then a zero.
    EXPECT_EQ(w, cat({text(std::string(31, 'x'), 31), Bytes{0}}));
    rc_nodeID back{};
    Bytes in = text(longName, 32); // a peer that did not terminate
    EXPECT_EQ(zr::wire::decode(in.data(), in.size(), back), 32);
    EXPECT_EQ(std::string(back.name), std::string(31, 'x'));
}

TEST_F(WireTest, EmptyCountedListsAndSockaddr) {
    rc_attrs a{};
    EXPECT_EQ(enc(a), (Bytes{0, 0}));
    rc_nodeStatusList l{};
    EXPECT_EQ(enc(l), (Bytes{0, 0, 0, 0}));

    rc_sockaddr_in s{};
    s.family = 2;
    s.port = 0x1234;
    s.addr.s_addr = 0x7f000001;
    Bytes w = enc(s);
    // 2 + 2 + 4 + 4 + 8 = 20 bytes, with the address appearing twice before the 8 zero bytes.
    EXPECT_EQ(w, cat({be16(2), be16(0x1234), be32(0x7f000001), be32(0x7f000001), Bytes(8, 0)}));
    EXPECT_EQ(w.size(), 20u);
}

TEST_F(WireTest, TargetVariants) {
    rc_target t{};
    t.type = 1;
    strcpy(t.path, "/p");
    strcpy(t.text, "x");
    // 4 + 256 + 512 bytes: the type, the path field and the text field.
    EXPECT_EQ(enc(t), cat({be32(1), text("/p", 256), text("x", 512)}));

    rc_target s{};
    s.type = 3;
    char str[] = "abc";
    s.str = str;
    Bytes w = enc(s);
    // With type 3, the 256-byte path field is replaced by the string's own bytes and a terminator;
    // the 512-byte text field still follows.
    EXPECT_EQ(w, cat({be32(3), Bytes{'a', 'b', 'c', 0}, text("", 512)}));
    rc_target back{};
    EXPECT_EQ(zr::wire::decode(w.data(), w.size(), back), int(w.size()));
    EXPECT_STREQ(back.str, "abc");

    rc_target other{};
    other.type = 9;
    // 516 = the 4-byte type plus one 512-byte field.
    EXPECT_EQ(enc(other).size(), 516u);

    // A string with no terminator inside the body is refused.
    Bytes cut = cat({be32(2), Bytes{'a', 'b'}});
    EXPECT_EQ(zr::wire::decode(cut.data(), cut.size(), back), -1);
}

TEST_F(WireTest, NicIpListParallelArraysAndObjectInfo) {
    rc_id ids[2]{};
    rc_inetAddr addrs[2]{};
    strcpy(ids[0].name, "a");
    strcpy(ids[1].name, "b");
    strcpy(addrs[0].addr, "10.0.0.1");
    strcpy(addrs[1].addr, "10.0.0.2");
    rc_nicIpList l{};
    strcpy(l.target.node.name, "n1");
    strcpy(l.target.ifName.name, "eth0");
    strcpy(l.addr.addr, "1.2.3.4");
    l.count = 2;
    l.ids = ids;
    l.addrs = addrs;
    Bytes expect = cat({text("n1", 32), text("eth0", 32), text("1.2.3.4", 17), be32(2), text("a", 32),
                        text("b", 32), text("10.0.0.1", 17), text("10.0.0.2", 17)});
    EXPECT_EQ(enc(l), expect);
    // The fixed part is 32 + 32 + 17 + 4 = 85 bytes and each entry adds 32 + 17 = 49; all names
    // come first, then all addresses.
    EXPECT_EQ(expect.size(), 85u + 49 * 2);
    rc_nicIpList back{};
    EXPECT_EQ(zr::wire::decode(expect.data(), expect.size(), back), int(expect.size()));
    ASSERT_EQ(back.count, 2);
    EXPECT_STREQ(back.addrs[1].addr, "10.0.0.2");
    // A huge count is refused before anything is allocated.
    Bytes huge = cat({Bytes(81, 0), be32(0x7fffffff)});
    EXPECT_EQ(zr::wire::decode(huge.data(), huge.size(), back), -1);

    rc_objectInfo oi{};
    oi.type = RC_OBJINFO_IPADDR;
    strcpy(oi.ipAddr.addr.addr, "1.1.1.1");
    EXPECT_EQ(enc(oi).size(), 4u + 235);
    oi.type = RC_OBJINFO_DATASOURCE;
    EXPECT_EQ(enc(oi).size(), 4u + 1097 + 2);
    oi.type = 7;
    // For an unknown type, only the type word is written.
    EXPECT_EQ(enc(oi), be32(7));
}

} // namespace
