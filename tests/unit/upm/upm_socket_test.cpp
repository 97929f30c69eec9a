// The socket layer over real loopback connections.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "upm_transport.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// A connected loopback TCP pair; the client side non-blocking as the library uses it.
struct Pair {
    int client = -1;
    int server = -1;
    Pair() {
        int l = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(l, 1), 0);
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        client = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        server = accept(l, nullptr, nullptr);
        close(l);
        zemError e;
        EXPECT_EQ(UPM_setSocketNonBlocking(client, &e), 0);
    }
    ~Pair() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
    void serverSend(const Bytes& b) const {
        ASSERT_EQ(send(server, b.data(), b.size(), 0), ssize_t(b.size()));
    }
};

const struct timeval kNoWait = {0, 0};

TEST(UpmSocketTest, ZeroTimeOutOnIdleSocketGivesExactlyOneTimeOutEntry) {
    Pair p;
    zemError err{};
    char* buf = nullptr;
    EXPECT_EQ(UPM_recvData(p.client, &buf, 4, &kNoWait, &err), 1);
    EXPECT_EQ(buf, nullptr); // nothing allocated on a time-out
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].kind, 0);
    EXPECT_EQ(err.entries[0].code, 13024);
    EXPECT_STREQ(err.entries[0].text, "The allotted time has expired for the current operation");
    EXPECT_EQ(std::string(err.entries[0].location).rfind("upm_core, line ", 0), 0u);

    UPM_msgHdr* h = nullptr;
    char* b = nullptr;
    EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 1);
    EXPECT_EQ(err.count, 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));
    EXPECT_EQ(h, nullptr);
}

// The proxy connection is put in blocking mode once connected; every transfer still keeps its
// time-out, and a wait without limit sleeps in the receive until the bytes come.
TEST(UpmSocketTest, BlockingModeKeepsEveryTimeOut) {
    Pair p;
    zemError err{};
    ASSERT_EQ(UPM_setSocketBlockingWaits(p.client, &err), 0);
    char* buf = nullptr;
    EXPECT_EQ(UPM_recvData(p.client, &buf, 4, &kNoWait, &err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 13024);

    const struct timeval shortWait = {0, 100000};
    EXPECT_EQ(UPM_recvData(p.client, &buf, 4, &shortWait, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));

    // A send that meets a full socket buffer waits for room with its time-out, not without limit.
    std::vector<char> big(16 << 20, 'x');
    EXPECT_EQ(UPM_sendData(p.client, big.data(), big.size(), &shortWait, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));

    // Half of the bytes now, the rest later: a wait without limit takes both.
    Pair q;
    ASSERT_EQ(UPM_setSocketBlockingWaits(q.client, &err), 0);
    q.serverSend({1, 2});
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        q.serverSend({3, 4});
    });
    EXPECT_EQ(UPM_recvData(q.client, &buf, 4, nullptr, &err), 0);
    later.join();
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{1, 2, 3, 4}));
    free(buf);
}

TEST(UpmSocketTest, WholeMessagesInBothDirections) {
    Pair p;
    zemError err{};
    // A header with length 0 leaves the body pointer alone.
    p.serverSend(frame(0, 30, 3010, {}));
    UPM_msgHdr* h = nullptr;
    char marker = 'x';
    char* b = &marker;
    ASSERT_EQ(UPM_recvWholeMessage(p.client, &h, &b, nullptr, &err), 0);
    EXPECT_EQ(b, &marker);
    EXPECT_EQ(h->component, 30);
    EXPECT_EQ(h->request, 3010);
    EXPECT_EQ(h->majorVersion, 4);

    // A body, received into the caller's existing header.
    p.serverSend(frame(1, 9000, 6, {1, 2, 3}));
    b = nullptr;
    ASSERT_EQ(UPM_recvWholeMessage(p.client, &h, &b, nullptr, &err), 0);
    EXPECT_EQ(h->result, 1);
    ASSERT_EQ(h->length, 3);
    EXPECT_EQ(Bytes(b, b + 3), (Bytes{1, 2, 3}));
    free(b);
    free(h);

    // Sending: the header's lead bytes travel as zeros.
    UPM_msgHdr out{};
    UPM_setMessageHeader(&out, 2, 50, 39);
    ASSERT_EQ(UPM_sendWholeMessage(p.client, &out, "\x07\x08", nullptr, &err), 0);
    uint8_t got[26];
    ASSERT_EQ(recv(p.server, got, sizeof got, MSG_WAITALL), 26);
    EXPECT_EQ(Bytes(got, got + 26), frame(0, 50, 39, {7, 8}));
}

TEST(UpmSocketTest, RefusesNegativeAndAbsurdLengths) {
    for (int32_t length : {-1, INT32_MIN, UPM_MAX_BODY_LENGTH + 1}) {
        SCOPED_TRACE(length);
        Pair p;
        zemError err{};
        p.serverSend(frameWithLength(0, 30, 3010, length, {}));
        UPM_msgHdr* h = nullptr;
        char* b = nullptr;
        EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, nullptr, &err), 1);
        EXPECT_TRUE(zem_newestIs(&err, 13016));
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(b, nullptr);
    }
}

TEST(UpmSocketTest, PeerClosingMidReceive) {
    const Bytes whole = frame(0, 30, 3010, {1, 2, 3, 4});
    const Bytes cases[] = {
        Bytes{0, 0, 0},                        // inside the header
        Bytes(whole.begin(), whole.end() - 2), // inside the body
    };
    for (const Bytes& sent : cases) {
        Pair p;
        p.serverSend(sent);
        shutdown(p.server, SHUT_WR);
        zemError err{};
        UPM_msgHdr* h = nullptr;
        char* b = nullptr;
        EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 1);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(b, nullptr);
        const zemErrorCode* e = zem_newestError(&err);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, 13012);
        EXPECT_STREQ(e->text, "The connection between the user and the proxy has been closed.");
    }
}

// Messages that arrive together are taken one at a time, in order, and the zero time-out drain
// (as the pump does it) ends with exactly one time-out entry once none is left.
TEST(UpmSocketTest, MessagesArrivingTogetherAreTakenInOrder) {
    Pair p;
    p.serverSend(cat({frame(0, 30, 3010, {9, 8, 7}), frame(0, 85, 12, {}), frame(1, 61, 4, {6})}));
    struct Expect {
        int32_t result, component, request;
        Bytes body;
    };
    const Expect expected[] = {{0, 30, 3010, {9, 8, 7}}, {0, 85, 12, {}}, {1, 61, 4, {6}}};
    zemError err{};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.component);
        UPM_msgHdr* h = nullptr;
        char* b = nullptr;
        ASSERT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 0);
        EXPECT_EQ(h->result, e.result);
        EXPECT_EQ(h->component, e.component);
        EXPECT_EQ(h->request, e.request);
        ASSERT_EQ(h->length, int32_t(e.body.size()));
        if (!e.body.empty()) {
            EXPECT_EQ(Bytes(b, b + h->length), e.body);
        }
        free(h);
        free(b);
    }
    UPM_msgHdr* h = nullptr;
    char* b = nullptr;
    EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 1);
    EXPECT_EQ(err.count, 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));
    EXPECT_EQ(h, nullptr);
}

// Once the first byte of a message is there, the rest is awaited (up to the stall limit) even under
// a zero time-out: a message cut at any byte, in the header or in the body, arrives whole.
TEST(UpmSocketTest, MessageCutAtEveryByteIsReassembled) {
    const Bytes body = {0x11, 0x22, 0x33, 0x44, 0x55};
    const Bytes whole = frame(1, 83, 257, body);
    for (size_t cut = 1; cut < whole.size(); cut++) {
        SCOPED_TRACE(cut);
        Pair p;
        p.serverSend(Bytes(whole.begin(), whole.begin() + long(cut)));
        std::thread rest([&] {
            usleep(5000);
            p.serverSend(Bytes(whole.begin() + long(cut), whole.end()));
        });
        zemError err{};
        UPM_msgHdr* h = nullptr;
        char* b = nullptr;
        EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 0);
        rest.join();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->result, 1);
        EXPECT_EQ(h->component, 83);
        EXPECT_EQ(h->request, 257);
        ASSERT_EQ(h->length, 5);
        EXPECT_EQ(Bytes(b, b + 5), body);
        free(h);
        free(b);
    }

    // The same message trickling in one byte at a time.
    Pair p;
    p.serverSend({whole[0]});
    std::thread trickle([&] {
        for (size_t i = 1; i < whole.size(); i++) {
            usleep(1000);
            p.serverSend({whole[i]});
        }
    });
    zemError err{};
    UPM_msgHdr* h = nullptr;
    char* b = nullptr;
    EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 0);
    trickle.join();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->request, 257);
    ASSERT_EQ(h->length, 5);
    EXPECT_EQ(Bytes(b, b + 5), body);
    free(h);
    free(b);
}

// A peer that stops half-way through a message is given up after the stall limit, with an error
// that reads as a lost connection (13016 newest), at any cut, whatever the caller's time-out.
TEST(UpmSocketTest, MessageStoppingHalfWayEndsAtTheStallLimit) {
    const int saved = UPM_getStallLimit();
    EXPECT_EQ(saved, UPM_STALL_LIMIT_MS_DEFAULT);
    UPM_setStallLimit(150);
    const Bytes whole = frame(1, 83, 257, {0x11, 0x22, 0x33, 0x44, 0x55});
    for (size_t cut : {size_t(1), size_t(23), size_t(24), whole.size() - 1}) {
        for (const struct timeval* timeout : {&kNoWait, static_cast<const struct timeval*>(nullptr)}) {
            SCOPED_TRACE(cut);
            Pair p;
            p.serverSend(Bytes(whole.begin(), whole.begin() + long(cut)));
            zemError err{};
            UPM_msgHdr* h = nullptr;
            char* b = nullptr;
            auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, timeout, &err), 1);
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            start);
            EXPECT_GE(ms.count(), 140);
            EXPECT_LT(ms.count(), 5000);
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(b, nullptr);
            ASSERT_EQ(err.count, 2);
            EXPECT_EQ(err.entries[0].code, 13024);
            EXPECT_EQ(err.entries[1].code, 13016);
        }
    }
    // 0: without limit again (the rest arrives after longer than the old limit).
    UPM_setStallLimit(0);
    Pair p;
    p.serverSend(Bytes(whole.begin(), whole.begin() + 10));
    std::thread rest([&] {
        usleep(300000);
        p.serverSend(Bytes(whole.begin() + 10, whole.end()));
    });
    zemError err{};
    UPM_msgHdr* h = nullptr;
    char* b = nullptr;
    EXPECT_EQ(UPM_recvWholeMessage(p.client, &h, &b, &kNoWait, &err), 0);
    rest.join();
    free(h);
    free(b);
    UPM_setStallLimit(saved);
}

TEST(UpmSocketTest, SendIntoFullBufferWaitsAndContinues) {
    Pair p;
    zemError err{};
    int small = 4096;
    setsockopt(p.client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(p.server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::vector<char> data(4 * 1024 * 1024);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char(i * 7 + i / 4096);

    // Nobody reads yet: a bounded send times out having sent part of it.
    struct timeval shortWait = {0, 50000};
    EXPECT_EQ(UPM_sendData(p.client, data.data(), data.size(), &shortWait, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));

    // A fresh pair: the reader starts late, the sender waits for room and delivers every byte in order.
    Pair q;
    setsockopt(q.client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::vector<char> received(data.size());
    std::thread reader([&] {
        usleep(100000);
        size_t done = 0;
        while (done < received.size()) {
            ssize_t n = recv(q.server, received.data() + done, received.size() - done, 0);
            if (n <= 0) break;
            done += size_t(n);
        }
    });
    EXPECT_EQ(UPM_sendData(q.client, data.data(), data.size(), nullptr, &err), 0);
    reader.join();
    EXPECT_TRUE(received == data);

    // Sending to a closed peer fails with the system's reason, then 13018.
    close(q.server);
    q.server = -1;
    usleep(10000);
    int rc = 0;
    for (int i = 0; i < 10 && rc == 0; i++)
        rc = UPM_sendData(q.client, data.data(), 65536, nullptr, &err);
    EXPECT_EQ(rc, 1);
    ASSERT_GE(err.count, 2);
    EXPECT_EQ(err.entries[0].kind, 2);
    EXPECT_EQ(err.entries[1].code, 13018);
}

TEST(UpmSocketTest, WholeMessageIntoFullBufferArrivesIntact) {
    Pair p;
    zemError err{};
    int small = 4096;
    setsockopt(p.client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    Bytes body(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < body.size(); i++)
        body[i] = uint8_t(i * 13 + i / 997);
    const Bytes expect = frame(0, 85, 36, body);
    Bytes received(expect.size());
    std::thread reader([&] {
        usleep(100000);
        size_t done = 0;
        while (done < received.size()) {
            // Small reads so that the sender keeps meeting a full buffer, header included.
            ssize_t n =
                recv(p.server, received.data() + done, std::min<size_t>(received.size() - done, 1000), 0);
            if (n <= 0) break;
            done += size_t(n);
        }
    });
    UPM_msgHdr h{};
    UPM_setMessageHeader(&h, int32_t(body.size()), 85, 36);
    EXPECT_EQ(UPM_sendWholeMessage(p.client, &h, reinterpret_cast<const char*>(body.data()), nullptr, &err),
              0);
    reader.join();
    EXPECT_TRUE(received == expect);
}

TEST(UpmSocketTest, WaitsReportReadiness) {
    Pair p;
    zemError err{};
    EXPECT_EQ(UPM_waitForSingleOutput(p.client, &kNoWait, &err), 0);
    EXPECT_EQ(UPM_waitForSingleInput(p.client, &kNoWait, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13024));
    p.serverSend({1});
    EXPECT_EQ(UPM_waitForSingleInput(p.client, nullptr, &err), 0);
    EXPECT_EQ(err.count, 0);
}

} // namespace
