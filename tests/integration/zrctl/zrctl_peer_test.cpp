// zrctl as a child process against the in-test agent peer, for what zrsimd does not do on demand:
// refusals at each step of the connection, error replies without entries, and an agent that stalls
// part-way through a message.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "zr_test_peer.h"
#include "zrctl_run.h"

namespace {

using zr::test::AgentPeer;
using zr::test::Bytes;
using zr::test::PeerConnection;
using zr::test::Request;
using zrctl_test::CtlRun;

// Builds the body of an agent-state reply: the state as a big-endian 32-bit value followed by the
// text, joined by `zr::test::cat`. The fixture uses state 5 with empty text for the ready agent.
Bytes agentState(int32_t state, const std::string& text) {
    return zr::test::cat({zr::test::be32(uint32_t(state)), zr::test::cstr(text)});
}

// Each test gets its own temporary directory and a fresh default peer. `SetUp` makes that peer
// answer the agent-state and settings requests, so a test only has to add handlers for the
// requests it examines.
class ZrctlPeer : public ::testing::Test {
protected:
    // This is the default peer, used by tests that pass no port. The case loops below build their
    // own `AgentPeer` per case, so one case's refusing handlers never reach the next.
    AgentPeer peer;
    std::string dir;

    void SetUp() override {
        // `mkdtemp` rewrites the X's in place. If it fails, `ASSERT_NE` ends `SetUp` before `dir`
        // is set and the test is not run.
        char tmpl[] = "/tmp/zrctlpeerXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // A ready agent that accepts the asynchronous settings.
        peer.on(9000, 6, [](const Request& rq, PeerConnection& c) { c.reply(rq, agentState(5, "")); });
        // An empty reply is the agent accepting the asynchronous settings.
        peer.on(9000, 2, [](const Request& rq, PeerConnection& c) { c.reply(rq, {}); });
    }
    void TearDown() override {
        // The path is single-quoted for the shell. It comes from `mkdtemp`, so it holds no quote.
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
    }

    std::vector<std::string> argv(const std::vector<std::string>& args, int port = 0) const {
        std::vector<std::string> a = {ZRCTL_BIN,
                                      "-d",
                                      "testdomain",
                                      "-connect",
                                      "127.0.0.1",
                                      "-port",
                                      std::to_string(port ? port : peer.port())};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }
    // Each run writes `out.txt` and `err.txt` in `dir`, overwriting the previous run's output.
    CtlRun zrctl(const std::vector<std::string>& args, int port = 0) {
        return zrctl_test::run(argv(args, port), dir);
    }
};

// The peer is destroyed on return, so the port was bound a moment ago but nothing listens on it
// when zrctl connects.
int deadPort() {
    AgentPeer gone;
    return gone.port(); // closed when this returns
}

// Every case is run twice, once as text on standard error and once as a `--json` document on
// standard output, and both must carry the same exit status and message.
TEST_F(ZrctlPeer, EveryFailedConnectionExitsWithItsStatusAndADocument) {
    struct Case {
        const char* what;
        std::function<void(AgentPeer&)> setUp;
        int status;
        int32_t code;        // the newest error entry; 0: no entry
        const char* message; // part of the message
    };
    // Returns a `setUp` that makes the authorisation request (9000, 1) fail with a single error
    // entry carrying `code`.
    auto refuseAuth = [](int32_t code) {
        return [code](AgentPeer& p) {
            p.on(9000, 1, [code](const Request& rq, PeerConnection& c) {
                c.replyError(rq, zr::test::errorBody({{code, "refused"}}));
            });
        };
    };
    // Status 1 is a refusal by an agent that answered. Status 3 is a connection that could not be
    // made or was lost, as in the last case, where the agent closes during the readiness wait and
    // the code of -1 skips the entry check.
    const Case cases[] = {
        // An agent of another domain answered: a refusal, not an unreachable domain.
        {"domain mismatch", refuseAuth(13029), 1, 13029,
         "failed because Primary Agent is in domain other than \"testdomain\"."},
        {"version mismatch", refuseAuth(13031), 1, 13031, "This version of zrctl is not"},
        {"unknown user", refuseAuth(7007), 1, 7007, "You are not registered"},
        {"agent state refused",
         [](AgentPeer& p) {
             p.on(9000, 6, [](const Request& rq, PeerConnection& c) {
                 c.replyError(rq, zr::test::errorBody({{13021, "no"}}));
             });
         },
         1, 13021, "failed because Agent exited during connection attempt."},
        {"asynchronous settings refused",
         [](AgentPeer& p) {
             p.on(9000, 2, [](const Request& rq, PeerConnection& c) {
                 c.replyError(rq, zr::test::errorBody({{13021, "no"}}));
             });
         },
         1, 13021, "zrctl initialization (UPM_setAsyncInfo) failed"},
        {"agent gone during the readiness wait",
         [](AgentPeer& p) { p.on(9000, 6, [](const Request&, PeerConnection& c) { c.close(); }); }, 3, -1,
         "failed because Agent exited during connection attempt."},
    };
    // The defaults are installed first and the case's `setUp` afterwards, so a case that refuses
    // the agent state or the settings registers that pair after the ready handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgentPeer p;
        p.on(9000, 6, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, agentState(5, "")); });
        p.on(9000, 2, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, {}); });
        c.setUp(p);
        // Text form: the specific message and the common headline must both appear on standard
        // error, and standard output must stay empty.
        CtlRun table = zrctl({"nodes"}, p.port());
        EXPECT_EQ(table.status, c.status) << table.err;
        EXPECT_NE(table.err.find(c.message), std::string::npos) << table.err;
        EXPECT_NE(table.err.find("zrctl could not connect to the domain."), std::string::npos) << table.err;
        EXPECT_EQ(table.err.find("Management Console"), std::string::npos) << table.err;
        EXPECT_EQ(table.out, "");

        // `--json` form: the document on standard output repeats the process status in `exit` and
        // names the command.
        CtlRun json = zrctl({"--json", "nodes"}, p.port());
        EXPECT_EQ(json.status, c.status);
        QJsonObject o = json.json();
        EXPECT_EQ(o.value("ok"), QJsonValue(false)) << json.out;
        EXPECT_EQ(o.value("exit").toInt(), c.status) << json.out;
        EXPECT_EQ(o.value("command").toString(), "nodes");
        EXPECT_NE(o.value("message").toString().toStdString().find(c.message), std::string::npos) << json.out;
        QJsonArray errors = o.value("errors").toArray();
        // Only a positive code is checked, against the last entry of `errors`, which is the
        // newest.
        if (c.code > 0) {
            ASSERT_FALSE(errors.isEmpty()) << json.out;
            EXPECT_EQ(errors.last().toObject().value("code").toInt(), c.code);
        }
    }

    // No proxy reachable.
    CtlRun none = zrctl({"--json", "nodes"}, deadPort());
    // Nothing listening is status 3, like an agent lost during the wait. The message starts with
    // the common headline and then gives the specific reason.
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.json().value("exit").toInt(), 3) << none.out;
    EXPECT_TRUE(none.json().value("message").toString().startsWith(
        "zrctl could not connect to the domain.\n\nCould not find any active Primary Agents"))
        << none.out;

    // A sites file that cannot be read.
    std::vector<std::string> a = {ZRCTL_BIN, "-d", "testdomain", "--json", "nodes"};
    // Built without `-connect`, so zrctl looks for the sites file under `ZR_DIR`. That file sits
    // in a directory that does not exist, so it cannot be opened, and the result is status 3.
    CtlRun sites = zrctl_test::run(a, dir, {"ZR_DIR=" + dir + "/nowhere/"});
    EXPECT_EQ(sites.status, 3);
    EXPECT_EQ(sites.json().value("message").toString(),
              "zrctl could not connect to the domain.\n\nSites file could not be opened.")
        << sites.out;

    // A usage error with --json anywhere.
    CtlRun usage = zrctl({"monitor", "g1", "maybe", "--json"});
    // `--json` placed after the subcommand's arguments is still honoured, and the usage error is
    // reported as a document with exit 2.
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.json().value("exit").toInt(), 2) << usage.out;
    EXPECT_EQ(usage.json().value("message").toString(), "zrctl: monitor takes on or off");
}

TEST_F(ZrctlPeer, AnErrorReplyWithoutEntriesSaysTheAgentRefused) {
    // The node-list request on the fixture's peer gets an error reply whose body has no entries,
    // so zrctl has no code or text to report.
    peer.on(30, 3005,
            [](const Request& rq, PeerConnection& c) { c.replyError(rq, zr::test::errorBody({})); });
    CtlRun r = zrctl({"nodes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The Agent refused the request without giving a reason."), std::string::npos)
        << r.err;
    CtlRun j = zrctl({"--json", "nodes"});
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(j.json().value("message").toString(), "The Agent refused the request without giving a reason.")
        << j.out;
    EXPECT_EQ(j.json().value("exit").toInt(), 1);
}

// A signal must end zrctl promptly whatever it is blocked on, with exit status 128 plus the signal
// number and nothing on standard output.
TEST_F(ZrctlPeer, TheFirstSignalEndsZrctlWhateverItWaitsFor) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool stallMessage; // send the header of a message and a part of its body
        int sig;
    };
    const Case cases[] = {
        {"watch, a message stalled part-way, SIGINT", {"watch"}, true, SIGINT},
        {"watch, a message stalled part-way, SIGTERM", {"watch"}, true, SIGTERM},
        {"a request without its reply, SIGINT", {"nodes"}, false, SIGINT},
        {"watch, waiting for messages, SIGINT", {"watch"}, false, SIGINT},
        // With --json too the signal ends zrctl at once: no document follows.
        {"--json, a request without its reply, SIGTERM", {"--json", "nodes"}, false, SIGTERM},
        {"--json watch, a message stalled part-way, SIGINT", {"--json", "watch"}, true, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgentPeer p;
        p.on(9000, 6, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, agentState(5, "")); });
        p.on(9000, 2, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, {}); });
        // Registered but silent: `nodes` waits for a reply that never comes, while `watch` waits
        // for asynchronous messages.
        p.on(30, 3005, [](const Request&, PeerConnection&) {}); // never answered
        // Uses `start` rather than `run` so the test can signal the child while it is still
        // running.
        pid_t pid = zrctl_test::start(argv(c.args, p.port()), dir + "/out.txt", dir + "/err.txt");
        // Waits up to 10 s for the three connection requests. The 300 ms pause that follows gives
        // zrctl time to reach the wait being tested.
        ASSERT_TRUE(p.waitForRequests(3, 10000)); // authorisation, agent state, settings
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (c.stallMessage) {
            // A node-state message announcing 200 bytes, of which 20 come.
            p.sendRaw(zr::test::frameWithLength(0, 30, 3010, 200, Bytes(20, 0)));
            // Gives zrctl time to read the 20 bytes and block waiting for the other 180.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        kill(pid, c.sig);
        int st = 0;
        // If the child is still running after 2 s, it is killed and reaped so it cannot outlive
        // the test, and the failure is then reported.
        bool ended = zrctl_test::waitFor(pid, &st, 2000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
        }
        EXPECT_TRUE(ended) << "still running 2 s after the signal";
        // The child must exit normally rather than die from the signal. For example, SIGINT (2)
        // gives 130 and SIGTERM (15) gives 143.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + c.sig) << std::hex << st;
        // Even with `--json`, nothing may be printed after the signal.
        EXPECT_EQ(zrctl_test::readFile(dir + "/out.txt"), "");
    }
}

TEST_F(ZrctlPeer, TheTimeoutAlsoBoundsAMessageStalledHalfWay) {
    // 200 bytes announced, 20 sent: with -timeout 500 the wait for the rest ends long before the
    // default limit of 10 s, as a lost connection.
    const zr::test::Bytes stalled = zr::test::frameWithLength(0, 30, 3010, 200, Bytes(20, 0));
    // In the reply cases, the node list itself stalls. In the `watch` case, the node list is never
    // answered and the stall arrives as an unrequested message.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool inReply; // the reply to the node list stalls; otherwise an asynchronous message
    } cases[] = {
        {"a reply", {"-timeout", "500", "nodes"}, true},
        {"a reply, --json", {"-timeout", "500", "--json", "nodes"}, true},
        {"watch", {"-timeout", "500", "watch"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgentPeer p;
        p.on(9000, 6, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, agentState(5, "")); });
        p.on(9000, 2, [](const Request& rq, PeerConnection& conn) { conn.reply(rq, {}); });
        // Captures `c` by reference, which stays valid for the whole child run. Only the reply
        // cases answer, with a frame announcing 200 bytes of which 20 are sent.
        p.on(30, 3005, [&](const Request&, PeerConnection& conn) {
            if (c.inReply) conn.sendRaw(zr::test::frameWithLength(0, 30, 3005, 200, Bytes(20, 0)));
        });
        // The clock starts before the child does, so the bound below covers connection setup as
        // well as the stalled wait.
        const auto begun = std::chrono::steady_clock::now();
        pid_t pid = zrctl_test::start(argv(c.args, p.port()), dir + "/out.txt", dir + "/err.txt");
        ASSERT_TRUE(p.waitForRequests(3, 10000));
        if (!c.inReply) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            p.sendRaw(stalled);
        }
        int st = 0;
        // Six seconds is below the 10 s default, so exiting within it shows that `-timeout 500`
        // bounds the wait for a partial message.
        const bool ended = zrctl_test::waitFor(pid, &st, 6000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
        }
        EXPECT_TRUE(ended) << "still waiting 6 s after the stall";
        // Exit status 3 means the stall is treated as a lost connection.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 3) << std::hex << st;
        // Eight seconds allows for startup and the polling in `waitFor`, and still falls short of
        // the default limit plus margin.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(8));
        // Index 2 follows `-timeout 500`. It is `--json` only in the second case, and every case
        // has at least three arguments.
        if (c.args[2] == "--json") {
            // The output is read from the file because `start` was used, not `run`.
            const QJsonObject o =
                QJsonDocument::fromJson(QByteArray::fromStdString(zrctl_test::readFile(dir + "/out.txt")))
                    .object();
            EXPECT_EQ(o.value("exit").toInt(), 3) << zrctl_test::readFile(dir + "/out.txt");
        }
    }
}

} // namespace
