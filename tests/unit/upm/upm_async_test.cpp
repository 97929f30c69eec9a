// The asynchronous decoder shapes and the dispatch table, on messages built by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mm.h"
#include "upm_async.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// The unit name each decoder passes on; malformed messages produce trace lines that begin with it.
static const char* const zem_unit = "async_test";

// A message as the pump hands it over: a host header and a malloc'd body.
struct Msg {
    UPM_msgHdr hdr{};
    char* body = nullptr;
    // Copies the body into malloc'd memory because the decoders take over the body pointer,
    // freeing it or swapping in an encoded error. A non-negative length overrides the body size,
    // which lets a test claim a length with no body behind it.
    Msg(int32_t component, int32_t message, const Bytes& b, int32_t length = -1) {
        hdr.component = component;
        hdr.request = message;
        hdr.length = length < 0 ? int32_t(b.size()) : length;
        if (!b.empty()) {
            body = static_cast<char*>(malloc(b.size()));
            memcpy(body, b.data(), b.size());
        }
    }
    // Frees whatever body holds after dispatch: null once a decoder has consumed it, the encoded
    // error after a failed callback, or the original copy for an unknown message.
    ~Msg() { free(body); }
};

std::string g_seen;

// Decodes one 36-byte rc_nodeStatus, laid out in the test bodies as a 32-bit status followed by a
// 32-byte node name.
int nodeDecoder(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<rc_nodeStatus>(
        hdr, bodyP, zem_unit, __LINE__, [](rc_nodeStatus* s, zemError*) {
            g_seen = std::string(s->node.name) + "=" + std::to_string(s->status);
            return 0;
        });
}
// Decodes three parts in order, a 64-byte process ID, one 32-bit value and a 32-byte monitor ID,
// and hands all three to the callback.
int monitorDecoder(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncSeq<rc_procID, int32_t, rc_monitorID>(
        hdr, bodyP, zem_unit, __LINE__, [](rc_procID* p, int32_t* rate, rc_monitorID* m, zemError*) {
            g_seen = std::string(p->procClass.name) + ":" + p->procName + "/" + std::to_string(*rate) + "/" +
                     m->name;
            return 0;
        });
}
int traceDecoder(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncText(hdr, bodyP, zem_unit, __LINE__, [](char* t, zemError*) {
        g_seen = t;
        return 0;
    });
}
int dumpDecoder(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncEmpty(hdr, bodyP, zem_unit, __LINE__, [](zemError*) {
        g_seen = "dump";
        return 0;
    });
}
// The callback pushes an error and returns 1, which drives the path where the payload is replaced
// by the encoded error.
int failingDecoder(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<rc_nodeStatus>(hdr, bodyP, zem_unit, __LINE__,
                                                [](rc_nodeStatus*, zemError* e) {
                                                    zem_pushError(e, 0, "refused", 6001, "cb", 1);
                                                    return 1;
                                                });
}

// Maps message numbers, taken from the header's request field, to decoders; a number not listed,
// such as 9999, is ignored and dispatch returns 0.
const zr::call::AsyncEntry kTable[] = {
    {3010, nodeDecoder}, {2201, monitorDecoder}, {18, traceDecoder},
    {2210, dumpDecoder}, {77, failingDecoder},
};
int testDispatch(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(kTable, hdr, bodyP);
}

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen.clear(); }
    void TearDown() override { EXPECT_EQ(mm_openScopeCount(), 0); }
};

TEST_F(AsyncTest, WellFormedPayloadsReachTheCallbackAndLeaveNoPayload) {
    struct Case {
        int32_t message;
        Bytes body;
        std::string seen;
    } cases[] = {
        {3010, cat({be32(2), text("node1", 32)}), "node1=2"},
        {2201, cat({text("cls", 32), text("proc", 32), be32(60), text("mon", 32)}), "cls:proc/60/mon"},
        {18, cstr("rule fired"), "rule fired"},
        {2210, {}, "dump"},
        {9999, be32(1), ""}, // unknown message number: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_seen.clear();
        Msg m(30, c.message, c.body);
        EXPECT_EQ(testDispatch(&m.hdr, &m.body), 0);
        EXPECT_EQ(g_seen, c.seen);
        // For known messages the decoder has consumed the payload, leaving result 0, length 0 and
        // a null body; the unknown message's header and body are left alone.
        if (c.message != 9999) {
            EXPECT_EQ(m.hdr.result, 0);
            EXPECT_EQ(m.hdr.length, 0);
            EXPECT_EQ(m.body, nullptr);
        }
    }
}

TEST_F(AsyncTest, MalformedPayloadsAreDroppedWithATraceLine) {
    struct Case {
        int32_t message;
        Bytes body;
        int32_t length;
    } cases[] = {
        {3010, cat({be32(2), text("node1", 31)}), -1},                  // one byte short
        {2201, cat({text("cls", 32), text("proc", 32), be32(60)}), -1}, // monitor id missing
        {18, Bytes{'a', 'b', 'c'}, -1},                                 // no NUL inside the body
        {18, {}, -1},                                                   // no text at all
        {3010, {}, 36},                                                 // length without a body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Msg m(30, c.message, c.body, c.length);
        // Stdout is captured because a drop is reported only as a trace line there; that line must
        // start with the unit prefix and name both the message and the component.
        testing::internal::CaptureStdout();
        EXPECT_EQ(testDispatch(&m.hdr, &m.body), 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("TRACE: async_test, line ", 0), 0u) << out;
        EXPECT_NE(out.find("message " + std::to_string(c.message) + " of component 30"), std::string::npos)
            << out;
        EXPECT_EQ(g_seen, "");
        // Even a dropped message has its body freed and its length cleared, and the callback never
        // ran.
        EXPECT_EQ(m.body, nullptr);
        EXPECT_EQ(m.hdr.length, 0);
    }
}

// The error payload is a 16-bit entry count followed by one 210-byte entry: a 32-bit value, the
// 81-byte text, the code, and a 121-byte text built from the "cb" and 1 arguments of
// zem_pushError. That gives 2 + 210 = 212 bytes.
TEST_F(AsyncTest, FailedCallbackReplacesPayloadWithEncodedError) {
    Msg m(30, 77, cat({be32(1), text("n", 32)}));
    EXPECT_EQ(testDispatch(&m.hdr, &m.body), 1);
    EXPECT_EQ(m.hdr.result, 1);
    ASSERT_EQ(m.hdr.length, 2 + 210);
    ASSERT_NE(m.body, nullptr);
    Bytes got(m.body, m.body + m.hdr.length);
    EXPECT_EQ(got, cat({be16(1), be32(0), text("refused", 81), be32(6001), text("cb, line 1", 121)}));
}

} // namespace
