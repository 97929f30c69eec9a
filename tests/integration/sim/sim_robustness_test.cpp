// The simulator against clients that misbehave or should not be trusted: framing while a reply is
// stalled, the rule check that must run nothing of the client's outside its sandbox, the token of
// the TCP control channel, the limits on what one connection may make it keep, and a crash in the
// middle of a journal append.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTcpSocket>

#include <csignal>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rm.h"
#include "sim_harness.h"

using namespace simtest;

namespace {

// Builds a JSON object from a brace list of key and value pairs; a repeated key keeps its last
// value, since insert replaces.
QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

// Two nodes; an administrator and a read-only user; one custom rule folder.
QJsonObject scenario() {
    // admin and guest differ only in rights; the rule-check tests rely on guest being refused.
    QJsonObject s;
    s.insert("domain", "robust");
    s.insert("nodes", QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"state", 2}, {"os", "Linux"}}),
                                 obj({{"name", "n2"}, {"index", 2}, {"state", 2}, {"os", "Linux"}})});
    s.insert("users", QJsonArray{obj({{"name", "admin"}, {"node", "*"}, {"rights", 15}}),
                                 obj({{"name", "guest"}, {"node", "*"}, {"rights", 1}})});
    s.insert("rulefolders", QJsonArray{obj({{"name", "custom"}})});
    s.insert("rules", QJsonArray{obj({{"name", "g1"},
                                      {"type", 2},
                                      {"folder", "Availability Rules"},
                                      {"flags", 1},
                                      {"state", 4},
                                      {"plan", obj({{"startup", QJsonArray{}}})}}),
                                 obj({{"name", "g2"},
                                      {"type", 2},
                                      {"folder", "Availability Rules"},
                                      {"flags", 1},
                                      {"state", 4},
                                      {"plan", obj({{"startup", QJsonArray{}}})}})});
    return s;
}

// A frame as it travels: the 24-byte header (protocol 4.7), then the body.
QByteArray frame(int32_t component, int32_t request, const QByteArray& body) {
    // Writes a 32-bit value most significant byte first; negative values pass through as their
    // two's-complement bits.
    auto be32 = [](int32_t v) {
        const uint32_t u = uint32_t(v);
        const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
        return QByteArray(b, 4);
    };
    // These 8 fixed bytes are followed by four big-endian fields at offsets 8, 12, 16 and 20:
    // result (sent as 0), component, request and body length, 8 + 4 × 4 = 24 bytes, which is where
    // RawClient::read looks for them.
    QByteArray f("\x01\x00\x00\x00\x00\x04\x00\x07", 8);
    f += be32(0) + be32(component) + be32(request) + be32(int32_t(body.size())) + body;
    return f;
}

// Reads a big-endian 32-bit value at a byte offset; the caller must make sure four bytes exist
// there.
int32_t be32At(const QByteArray& b, qsizetype at) {
    return int32_t(uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
                   uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3])));
}

// One decoded frame; a result of 0 is what RawClient::open takes as success.
struct Frame {
    int32_t component = 0, request = 0, result = 0;
    QByteArray body;
};

// A client that speaks the frames itself, so that the tests see exactly what arrives.
struct RawClient {
    QTcpSocket s;
    // Bytes received but not yet taken as whole frames; read removes frames from the front and
    // leaves any remainder for the next call.
    QByteArray in;

    // Connects and authorises as user by sending the library's own encoded request as a raw frame,
    // and subscribes to pushed events when mask is non-zero. Returns false on a timeout or on a
    // non-zero result in either reply.
    bool open(int port, const char* user, const char* process = "zrconsole", int32_t mask = 0) {
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (!s.waitForConnected(3000)) return false;
        zemError err{};
        // UPM_init prepares the library's shared UPM_authInfo, which is then given the user and
        // host name, each truncated by snprintf to its field's size.
        UPM_init("robust", process, &err);
        snprintf(UPM_authInfo.userName, sizeof UPM_authInfo.userName, "%s", user);
        snprintf(UPM_authInfo.ntDomainOrNode, sizeof UPM_authInfo.ntDomainOrNode, "%s", "test-host");
        QByteArray auth(int(sz_UPM_authReq(&UPM_authInfo)), '\0');
        hton_UPM_authReq(&UPM_authInfo, auth.data());
        s.write(frame(ZR_COMP_UPM, UPM_REQ_AUTHORIZE, auth));
        Frame f;
        if (!read(f) || f.result != 0) return false;
        // Without a mask no subscription is sent, so only replies will arrive.
        if (!mask) return true;
        UPM_asyncInfo ai{};
        ai.asyncMask = mask;
        ai.asyncValue = 1000000;
        QByteArray body(int(sz_UPM_asyncInfo(&ai)), '\0');
        hton_UPM_asyncInfo(&ai, body.data());
        s.write(frame(ZR_COMP_UPM, UPM_REQ_SUBMIT_ASYNC_INFO, body));
        return read(f) && f.result == 0;
    }
    // The next whole frame, read by its header's length.
    bool read(Frame& f, int ms = 5000) {
        // One deadline covers all the waits, so a frame arriving in many pieces gets ms in total,
        // not ms per piece.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // A frame is whole once the buffer holds the 24-byte header plus the length announced
            // at offset 20: a 4-byte body needs 28 bytes.
            if (in.size() >= 24 && in.size() >= 24 + be32At(in, 20)) {
                f.result = be32At(in, 8);
                f.component = be32At(in, 12);
                f.request = be32At(in, 16);
                f.body = in.mid(24, be32At(in, 20));
                in.remove(0, 24 + f.body.size());
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // Fails when the deadline has passed or nothing more arrives before it; bytes already
            // in in stay there.
            if (left.count() <= 0 || !s.waitForReadyRead(int(left.count()))) return false;
            in += s.readAll();
        }
    }
};

class SimRobust : public ::testing::Test {
protected:
    // Closes the library's shared proxy connection after each test, since helpers such as
    // connectAs may leave it open.
    void TearDown() override { UPM_disconnectProxy(0); }
    SimProcess sim;
};

// ---- framing while a reply is stalled

TEST_F(SimRobust, StalledReplyHoldsEverythingBehindIt) {
    sim.start(scenario());
    RawClient c;
    ASSERT_TRUE(c.open(sim.port(), "admin", "zrconsole", 8 /* events */));
    // The control answer must start with OK; rfind from position 0 matches only there.
    ASSERT_EQ(sim.ctl("stall 700").rfind("OK", 0), 0u);
    c.s.write(frame(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, {}));
    // The first bytes to arrive are the stalled reply's header, while its body is held back for
    // the stall.
    ASSERT_TRUE(c.s.waitForReadyRead(3000));
    c.in += c.s.readAll();
    // Events posted during the stall: none of them may come out before the stalled body.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(sim.ctl(QStringLiteral("event 3 during the stall %1").arg(i)).rfind("OK", 0), 0u);
    QThread::msleep(150);
    c.in += c.s.readAll();
    // Exactly 24 bytes after 150 ms shows the three events were queued behind the unfinished reply
    // rather than written between its header and body.
    EXPECT_EQ(c.in.size(), 24) << "only the stalled reply's header";

    Frame reply;
    ASSERT_TRUE(c.read(reply));
    EXPECT_EQ(reply.component, ZR_COMP_UPM);
    EXPECT_EQ(reply.request, UPM_REQ_GET_AGENT_STATE);
    ASSERT_GE(reply.body.size(), 4);
    // The body's first four bytes must decode as agent state 5; a pushed frame's header at this
    // offset would decode as something else.
    EXPECT_EQ(be32At(reply.body, 0), 5) << "the agent state, not the start of another frame";
    for (int i = 0; i < 3; i++) {
        Frame ev;
        ASSERT_TRUE(c.read(ev)) << "event " << i;
        // The events follow the reply in posting order, each carrying its own text.
        EXPECT_NE(ev.component, ZR_COMP_UPM);
        EXPECT_TRUE(ev.body.contains(QStringLiteral("during the stall %1").arg(i).toUtf8())) << i;
    }
}

// With the interleave fault switched on, a pushed frame does land between header and body, and the
// raw bytes must show it.
TEST_F(SimRobust, InterleavingIsAnExplicitFault) {
    sim.start(scenario());
    RawClient c;
    ASSERT_TRUE(c.open(sim.port(), "admin", "zrconsole", 8));
    ASSERT_EQ(sim.ctl("malformed interleave 300").rfind("OK", 0), 0u);
    c.s.write(frame(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, {}));
    QByteArray got;
    // 48 bytes are two headers: the reply's at offset 0 and whatever follows it at 24.
    while (got.size() < 48 && c.s.waitForReadyRead(3000))
        got += c.s.readAll();
    ASSERT_GE(got.size(), 48);
    EXPECT_EQ(be32At(got, 12), ZR_COMP_UPM);      // the reply's header ...
    EXPECT_NE(be32At(got, 24 + 12), ZR_COMP_UPM); // ... then a whole pushed frame where its body belongs
}

// ---- the rule check

struct Verified {
    // rc stays -1 when the connection failed; code holds the library's newest error code, or 0
    // when the check returned 0.
    int rc = -1;
    int32_t code = 0;
    std::string report;
};

// Goes through the client library as a real client would: connect as user and process, submit the
// text for a rule named "probe", collect the report, disconnect. The library's globals are set
// before connecting, so calls must not overlap.
Verified verifyAs(int port, const char* user, const char* process, const std::string& text) {
    Verified v;
    zemError err{};
    UPM_init("robust", process, &err);
    snprintf(UPM_authInfo.userName, sizeof UPM_authInfo.userName, "%s", user);
    snprintf(UPM_authInfo.ntDomainOrNode, sizeof UPM_authInfo.ntDomainOrNode, "%s", "test-host");
    UPM_port = port;
    if (UPM_connectToProxy("127.0.0.1", 5000, &err) != 0) {
        v.code = newestCode(err);
        return v;
    }
    rc_ruleID rule{};
    strcpy(rule.name, "probe");
    char* report = nullptr;
    v.rc = rum_VerifyRule(&rule, 0, nullptr, text.c_str(), 1, &report, &err);
    v.code = v.rc ? newestCode(err) : 0;
    if (report) v.report = report;
    rc_free(report);
    UPM_disconnectProxy(0);
    return v;
}

TEST_F(SimRobust, RuleCheckRunsNothingOfTheTextOutsideItsSandbox) {
    sim.start(scenario());
    const QString proof = sim.dir() + QStringLiteral("/proof");
    // Perl runs BEGIN blocks while it compiles, so a plain syntax check of this text would create
    // proof; its absence shows the check ran confined.
    const std::string begin =
        "BEGIN { open(my $f, '>', '" + proof.toStdString() + "'); print $f 'x'; close $f }\nmy $x = 1;\n";

    // Users without full access may not check at all; a process name gives no rights.
    EXPECT_EQ(verifyAs(sim.port(), "guest", "zrconsole", begin).code, 8006);
    // The simulator answers code 8006 to a read-only user and to an unknown user alike, whatever
    // the process name.
    EXPECT_EQ(verifyAs(sim.port(), "nobody-defined", "zrStateMon", begin).code, 8006);
    // Full access: the check runs, confined.
    Verified admin = verifyAs(sim.port(), "admin", "zrconsole", begin);
    EXPECT_EQ(admin.rc, 0) << admin.report;
    EXPECT_FALSE(QFileInfo::exists(proof));

    Verified valid = verifyAs(sim.port(), "admin", "zrconsole", "my $x = 1;\nprint $x;\n");
    EXPECT_NE(valid.report.find("syntax OK"), std::string::npos) << valid.report;

    // A process forked while the text is checked ends with the check.
    Verified forked = verifyAs(sim.port(), "admin", "zrconsole",
                               "BEGIN { if (fork() == 0) { $0 = 'zrsimd-fork-probe'; sleep 60; exit 0 } }\n");
    EXPECT_EQ(forked.rc, 0) << forked.report;
    QThread::msleep(300);
    int left = 0;
    // Any process on the machine whose command line holds the marker is counted, so the count is 0
    // only if the check's children ended with it.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains("zrsimd-fork-probe")) left++;
    }
    EXPECT_EQ(left, 0);

    // A flood of output is cut, and the report stays small.
    Verified flood = verifyAs(sim.port(), "admin", "zrconsole", "BEGIN { print 'x' x 100000000 }\n");
    EXPECT_EQ(flood.rc, 0);
    EXPECT_LT(flood.report.size(), 70u * 1024);
    EXPECT_NE(flood.report.find("cut"), std::string::npos) << flood.report.substr(flood.report.size() - 200);
}

TEST_F(SimRobust, WithoutASandboxCodeThatWouldRunIsRefused) {
    // Started with this extra environment entry, the simulator is expected to have no way to
    // confine a check.
    sim.start(scenario(), {}, {QStringLiteral("ZRSIMD_BWRAP=")});
    const QString proof = sim.dir() + QStringLiteral("/proof");
    // All three texts run code while Perl compiles: a BEGIN block, a constant computed by a do
    // block, and a CHECK block. None may run, and each report must say the text was not checked
    // and cannot be confined.
    const std::string texts[] = {
        "BEGIN { open(my $f, '>', '" + proof.toStdString() + "') }\n",
        "use constant X => do { open(my $f, '>', '" + proof.toStdString() + "'); 1 };\n",
        "CHECK { system('touch " + proof.toStdString() + "') }\n",
    };
    for (const std::string& t : texts) {
        Verified v = verifyAs(sim.port(), "admin", "zrconsole", t);
        EXPECT_EQ(v.rc, 0);
        EXPECT_NE(v.report.find("not checked"), std::string::npos) << v.report;
        EXPECT_NE(v.report.find("cannot confine"), std::string::npos) << v.report;
    }
    EXPECT_FALSE(QFileInfo::exists(proof));
    // Plain texts are still checked.
    Verified valid = verifyAs(sim.port(), "admin", "zrconsole", "use strict;\nmy $x = 1;\nprint $x;\n");
    EXPECT_NE(valid.report.find("syntax OK"), std::string::npos) << valid.report;
}

// ---- the TCP control channel

TEST_F(SimRobust, ControlPortNeedsItsToken) {
    // The control channel listens on a free TCP port, and the simulator writes a token file next
    // to its state file.
    const int ctlPort = freePort();
    sim.start(scenario(), {QStringLiteral("--ctl"), QString::number(ctlPort)});
    const QString tokenFile = sim.statePath() + QStringLiteral(".ctl-token");
    ASSERT_TRUE(QFileInfo::exists(tokenFile));
    // Masks out every group and other permission bit; the result must be empty, so only the owner
    // may read or write the token.
    EXPECT_EQ(QFileInfo(tokenFile).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Runs the simulator binary's ctl subcommand against the port and returns its exit code, with
    // stdout and stderr joined in out.
    auto ctl = [&](const QStringList& args, QByteArray* out) {
        QProcess p;
        p.start(QStringLiteral(ZRSIMD_PATH),
                QStringList{QStringLiteral("ctl"), QStringLiteral("--ctl"), QString::number(ctlPort)} + args);
        p.waitForFinished(10000);
        *out = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray out;
    // Exit codes: 2 with no token, with a hint naming --token-file; 1 with a wrong token; 0 with
    // the right one.
    EXPECT_EQ(ctl({QStringLiteral("dump")}, &out), 2);
    EXPECT_TRUE(out.contains("--token-file")) << out.constData();
    const QString wrong = sim.dir() + QStringLiteral("/wrong-token");
    QFile w(wrong);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("0123456789abcdef\n");
    w.close();
    EXPECT_EQ(ctl({QStringLiteral("--token-file"), wrong, QStringLiteral("dump")}, &out), 1);
    EXPECT_TRUE(out.startsWith("ERROR")) << out.constData();
    // A refusal must echo none of the model, checked here through the domain name "robust".
    EXPECT_FALSE(out.contains("robust")) << "no part of the model without the token";
    EXPECT_EQ(ctl({QStringLiteral("--token-file"), tokenFile, QStringLiteral("status")}, &out), 0)
        << out.constData();
    EXPECT_TRUE(out.startsWith("OK nodes=2")) << out.constData();

    // By hand: a command line alone is not taken for a token.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(ctlPort));
    ASSERT_TRUE(s.waitForConnected(3000));
    // A command sent alone on a fresh connection, with no token before it, must be refused; the
    // reply is read until 3 s pass with nothing new.
    s.write("fail n1\n");
    QByteArray answer;
    while (s.waitForReadyRead(3000))
        answer += s.readAll();
    EXPECT_TRUE(answer.startsWith("ERROR")) << answer.constData();
    // The refused command had no effect: status still reports two nodes, and admin can still
    // connect, which the test takes as node n1 still running.
    EXPECT_EQ(ctl({QStringLiteral("--token-file"), tokenFile, QStringLiteral("status")}, &out), 0);
    EXPECT_TRUE(out.contains("nodes=2")) << out.constData();
    zemError err = connectAs("127.0.0.1", sim.port(), "robust", "admin");
    EXPECT_EQ(err.count, 0) << "node n1 still runs";
}

// ---- what one connection may make the simulator keep

// The simulator's growth while clients misbehave stays far below what they send, and a
// well-behaved client is answered meanwhile.
constexpr long kGrowthLimitKb = 64 * 1024;

// Under AddressSanitizer freed memory waits in a quarantine of a few hundred megabytes, so the
// resident size measures the sanitizer rather than the simulator; the bounds are checked in the
// plain build and everything else in both.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer, while Clang reports it through
// __has_feature, hence the second test.
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

// Always prints both sizes, so logs show them even when the bound is not enforced; the ceiling is
// 64 × 1024 kB, that is 64 MiB.
void expectBoundedGrowth(long before, long after, const std::string& what = {}) {
    printf("simulator: %ld kB before, %ld kB after\n", before, after);
    if (kResidentSizeMeaningful) {
        EXPECT_LT(after - before, kGrowthLimitKb) << before << " kB before, " << after << " kB after" << what;
    }
}

// A fresh client, going through the library, must connect as admin and read agent state 5 while
// the misbehaving connections are still open.
bool servedMeanwhile(int port) {
    zemError err = connectAs("127.0.0.1", port, "robust", "admin");
    int32_t state = 0;
    char* text = nullptr;
    bool ok = err.count == 0 && UPM_getAgentState(&state, &text, &err) == 0 && state == 5;
    rc_free(text);
    UPM_disconnectProxy(0);
    return ok;
}

// Writes up to `bytes` without reading, for at most ms; returns what the socket took.
qint64 push(QTcpSocket& s, qint64 bytes, int ms) {
    const QByteArray chunk(1 << 20, 'z');
    qint64 sent = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (sent < bytes && std::chrono::steady_clock::now() < end &&
           s.state() == QAbstractSocket::ConnectedState) {
        if (s.bytesToWrite() < (4 << 20)) sent += s.write(chunk);
        s.waitForBytesWritten(50);
    }
    return sent;
}

// Sixteen connections each announce a large authorisation body, then push up to 60 MiB for 300 ms,
// 960 MiB offered in all; before any authorisation the simulator must not keep this, must keep
// serving others, and must close each connection.
TEST_F(SimRobust, UnauthorisedConnectionsMaySendLittle) {
    sim.start(scenario());
    const long before = sim.rssKb();
    std::vector<std::unique_ptr<QTcpSocket>> conns;
    for (int i = 0; i < 16; i++) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
        ASSERT_TRUE(s->waitForConnected(3000));
        // The authorisation request announcing 60 MB, then the bytes.
        s->write(frame(ZR_COMP_UPM, UPM_REQ_AUTHORIZE, {}).left(20) + QByteArray("\x03\x93\x87\x00", 4));
        conns.push_back(std::move(s));
    }
    for (auto& s : conns)
        push(*s, 60 << 20, 300);
    EXPECT_TRUE(servedMeanwhile(sim.port()));
    expectBoundedGrowth(before, sim.rssKb());
    for (auto& s : conns) {
        s->waitForDisconnected(2000);
        EXPECT_EQ(s->state(), QAbstractSocket::UnconnectedState) << "closed by the simulator";
    }
    // Many small requests before the authorisation end the connection too.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
    ASSERT_TRUE(s.waitForConnected(3000));
    // 100 frames of 24 + 1000 bytes each, about 100 KB, all sent before any authorisation.
    for (int i = 0; i < 100; i++)
        s.write(frame(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, QByteArray(1000, 'a')));
    s.waitForBytesWritten(2000);
    // Reads and discards for at most 50 × 100 ms = 5 s while waiting for the simulator to close.
    for (int i = 0; i < 50 && s.state() == QAbstractSocket::ConnectedState; i++) {
        s.waitForReadyRead(100);
        s.readAll();
    }
    EXPECT_EQ(s.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(SimRobust, InputWhileAReplyIsOutstandingIsNotBuffered) {
    sim.start(scenario());
    const long before = sim.rssKb();
    // A rule check that takes a while keeps its reply outstanding; the client goes on sending.
    RawClient c;
    ASSERT_TRUE(c.open(sim.port(), "admin"));
    rc_ruleID rule{};
    strcpy(rule.name, "slow");
    // The verify request's body: the encoded rule id, the trigger count, the NUL-terminated text,
    // then the whole-rule flag.
    QByteArray body(int(sz_rc_ruleID(&rule)), '\0');
    hton_rc_ruleID(&rule, body.data());
    body += QByteArray(4, '\0');                      // no triggers
    // sleep 3 keeps the check, and with it the reply, outstanding well past the 1.5 s of sending
    // below.
    body += QByteArray("BEGIN { sleep 3 }\n") + '\0'; // the text
    body += QByteArray("\x00\x00\x00\x01", 4);        // whole rule
    c.s.write(frame(RUM_COMPONENT, RUM_REQ_VERIFY_RULE, body));
    QByteArray agentState = frame(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, {});
    QByteArray many;
    // Agent-state frames are 24 bytes, so the loop stops at the first size of at least 1 MiB:
    // 43,691 frames, 1,048,584 bytes.
    while (many.size() < (1 << 20))
        many += agentState;
    const QByteArray chunk = many;
    qint64 sent = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Sends for 1.5 s or up to 200 MiB, with the same 4 MiB cap on the local buffer as push.
    while (std::chrono::steady_clock::now() < end && sent < (200 << 20)) {
        if (c.s.bytesToWrite() < (4 << 20)) sent += c.s.write(chunk);
        c.s.waitForBytesWritten(20);
    }
    EXPECT_TRUE(servedMeanwhile(sim.port()));
    // The offered byte count goes into the failure message, so it can be compared with the growth
    // that was measured.
    expectBoundedGrowth(before, sim.rssKb(), ", " + std::to_string(sent) + " bytes offered");
}

TEST_F(SimRobust, SubscriberThatDoesNotReadIsClosed) {
    sim.start(scenario());
    const long before = sim.rssKb();
    RawClient slow;
    // Once 4096 bytes are held, Qt stops reading from the socket, so the kernel buffers fill and
    // the simulator's writes to this client back up.
    ASSERT_TRUE(slow.open(sim.port(), "admin", "zrconsole", 463));
    slow.s.setReadBufferSize(4096); // this client takes nothing more
    // Under the event storm, status must reach connections=0 within 80 × 100 ms = 8 s, showing the
    // simulator dropped the stuck subscriber.
    ASSERT_EQ(sim.ctl("storm 60000 4").rfind("OK", 0), 0u);
    bool closed = false;
    for (int i = 0; i < 80 && !closed; i++) {
        QThread::msleep(100);
        closed = sim.ctl("status").find("connections=0") != std::string::npos;
    }
    EXPECT_TRUE(closed) << sim.ctl("status");
    expectBoundedGrowth(before, sim.rssKb());
    // Once the subscriber is gone, other clients must still be served.
    EXPECT_TRUE(servedMeanwhile(sim.port()));
}

// ---- a crash in the middle of a journal append

TEST_F(SimRobust, KillDuringChangesLosesNothingAcknowledged) {
    sim.start(scenario());
    zemError err = connectAs("127.0.0.1", sim.port(), "robust", "admin");
    ASSERT_EQ(err.count, 0);
    std::vector<std::string> acknowledged;
    // SIGKILL arrives 400 ms in, while the loop below creates folders as fast as replies come; a
    // folder counts as acknowledged only after its create returned 0, and the first failure ends
    // the loop.
    std::thread killer([pid = sim.pid()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::kill(pid_t(pid), SIGKILL);
    });
    for (int i = 0; i < 100000; i++) {
        rum_ruleFolderID f{};
        snprintf(f.name, sizeof f.name, "folder%d", i);
        rum_ruleFolderDef d{};
        snprintf(d.description, sizeof d.description, "made %d", i);
        if (rum_CreateRuleFolder(&f, &d, &err) != 0) break;
        acknowledged.push_back(f.name);
    }
    killer.join();
    UPM_disconnectProxy(0);
    sim.stop(true);
    ASSERT_GT(acknowledged.size(), 0u);
    // The crash may have cut a record: a part of one more is left at the journal's end.
    QString journal;
    for (const QString& f : QDir(sim.dir()).entryList({QStringLiteral("state.json.journal.*")}))
        journal = sim.dir() + QLatin1Char('/') + f;
    ASSERT_FALSE(journal.isEmpty());
    QFile jf(journal);
    ASSERT_TRUE(jf.open(QIODevice::Append));
    // Appends 34 bytes, an 8-byte header and the start of a payload, as a crash in the middle of
    // an append would leave.
    jf.write(QByteArray("\x00\x01\x00\x00"
                        "\x12\x34\x56\x78"
                        "{\"ops\":[{\"k\":\"rulefolders\",",
                        34));
    jf.close();

    // The restart replays the journal; the model is read back through the control channel's dump,
    // and every acknowledged folder name must be in it.
    sim.start(scenario());
    const QJsonObject model = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
    std::set<QString> folders;
    for (const QJsonValue& v : model.value("rulefolders").toArray())
        folders.insert(v.toObject().value("name").toString());
    size_t missing = 0;
    for (const std::string& name : acknowledged)
        missing += folders.count(QString::fromStdString(name)) ? 0 : 1;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged";
}

} // namespace
