/*
 * Tests node and user names. rc_nodeNameFromHost lowercases a host name up to its first dot, keeps
 * at most 30 characters and respects the output size. The rc_GetMy functions keep the first value
 * they find, so each check of them runs in a forked child with nothing cached. The child's text
 * comes back through a pipe.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "rc_env.h"

namespace {

// Runs fn in a child process (whose cached names start empty) and returns what it wrote.
std::string inChild(const std::function<std::string()>& fn) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    // The child closes the read end and reports a short write through its exit status. _exit skips
    // the parent's exit handlers in the child.
    if (pid == 0) {
        close(fds[0]);
        std::string s = fn();
        ssize_t w = write(fds[1], s.data(), s.size());
        _exit(w == ssize_t(s.size()) ? 0 : 1);
    }
    // The parent closes the write end so read sees end of file once the child exits.
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have exited normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return out;
}

TEST(RcEnv, NodeNameFromHost) {
    struct {
        const char* host;
        const char* want;
    } cases[] = {
        {"Alpha.Example.COM", "alpha"},
        {"NODE1", "node1"},
        {"", ""},
        {".leading", ""},
        // 30 characters are kept, the dot past them no longer matters
        {"abcdefghijklmnopqrstuvwxyz0123456789.x", "abcdefghijklmnopqrstuvwxyz0123"},
        {"abcdefghijklmnopqrstuvwxyz0123.x", "abcdefghijklmnopqrstuvwxyz0123"},
    };
    for (const auto& c : cases) {
        char out[64];
        // ".leading" gives an empty name because the dot comes first, and 30 characters are kept
        // before any dot.
        rc_nodeNameFromHost(c.host, out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.host;
    }
    char small[4];
    // A 4-byte buffer holds three characters and the terminator.
    rc_nodeNameFromHost("abcdefgh", small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

TEST(RcEnv, NodeFromOverrideAndHost) {
    std::string withOverride = inChild([] {
        setenv("ZR_NODE", "Node-Override-With-A-Rather-Long-Name-Of-Forty", 1);
        // The node and NT-domain-or-node keep the override as written. The node ID is lowercased
        // and cut to 31 characters.
        return std::string(rc_GetMyNode()) + "|" + rc_GetMyNTDomainOrNode() + "|" + rc_GetMyNodeID();
    });
    EXPECT_EQ(withOverride, "Node-Override-With-A-Rather-Long-Name-Of-Forty|"
                            "Node-Override-With-A-Rather-Long-Name-Of-Forty|"
                            "node-override-with-a-rather-lon");

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    char want[64];
    // The expected name is derived from the real host name with the same function.
    rc_nodeNameFromHost(host, want, sizeof want);
    std::string fromHost = inChild([] {
        unsetenv("ZR_NODE");
        return std::string(rc_GetMyNode()) + "|" + rc_GetMyNTDomainOrNode() + "|" + rc_GetMyNodeID();
    });
    EXPECT_EQ(fromHost, std::string(want) + "|" + want + "|" + want);
}

TEST(RcEnv, ValuesAreKept) {
    // The second read still gives the first value, even after ZR_NODE changes.
    std::string kept = inChild([] {
        setenv("ZR_NODE", "first", 1);
        std::string a = rc_GetMyNode();
        setenv("ZR_NODE", "second", 1);
        return a + "|" + rc_GetMyNode() + "|" + rc_GetMyNTDomainOrNode();
    });
    EXPECT_EQ(kept, "first|first|first");
}

TEST(RcEnv, UserNameFromPasswordDatabase) {
    struct passwd* pw = getpwuid(getuid());
    // "ZRUSER" is expected when the user has no password entry.
    EXPECT_STREQ(rc_GetUserName(), pw ? pw->pw_name : "ZRUSER");
    // Both calls must return the same pointer.
    EXPECT_EQ(rc_GetUserName(), rc_GetUserName()); // the same kept text
}

} // namespace
