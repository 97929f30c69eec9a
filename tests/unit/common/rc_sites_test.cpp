#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mm.h"
#include "rc_msgs.h"
#include "rc_sites.h"
#include "test_tmpdir.h"

namespace {

// The local node of this test process is "localhost", which resolves without DNS.
const bool kNodeSet = (setenv("ZR_NODE", "localhost", 1), true);

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        out.push_back(item);
    return out;
}

class Sites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNodeSet);
        mkdir((tmp.path() + "/config").c_str(), 0755);
        setenv("ZR_DIR", tmp.path().c_str(), 1);
        setenv("ZR_DOMAIN", "dom", 1);
        file = tmp.path() + "/config/dom-sites";
        rc_setLockRetry(3, 5);
    }
    void TearDown() override {
        rc_setLockRetry(0, 0);
        rc_SetProcessType(RC_PROCTYPE_CONSOLE);
    }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    bool lockLeft() { return access((file + ".lock").c_str(), F_OK) == 0; }
    // The entry below the newest (the reason the console shows with 15016).
    std::string reason() {
        int n = std::min<int>(err.count, ZEM_MAX_ERRORS);
        return n >= 2 ? err.entries[n - 2].text : "";
    }

    zr_test::TempDir tmp;
    std::string file;
    zemError err{};
};

const char* kTid = "KORVEL_SITES_TID 00000041\n";

TEST_F(Sites, ReaderRejectsMalformedFiles) {
    const std::string longComment = "#" + std::string(300, 'c') + "\n";
    std::string manyComments;
    for (int i = 0; i < 128; ++i)
        manyComments += "# comment\n";
    struct {
        const char* name;
        std::string text;
        int32_t code;
        std::string reason; // "" when not checked; "@" stands for the file name
    } cases[] = {
        {"empty file", "", 15016, "Cannot read from sites file: @ [error: end of file]"},
        {"only the tid line", kTid, 15016, "Empty sites file: @"},
        {"tid without newline", "KORVEL_SITES_TID 00000041", 15016, "Empty sites file: @"},
        {"no node name", std::string(kTid) + "+ 1:2,3,3\n", 15016, "[@:2] Invalid Line... "},
        {"missing integer", std::string(kTid) + "\n+ 1:2,3 localhost\n", 15016, "[@:3] Invalid Line... "},
        {"blank before colon", std::string(kTid) + "+ 1 :2,3,3 localhost\n", 15016, ""},
        {"integer overflow", std::string(kTid) + "+ 99999999999:0,0,0 localhost\n", 15016, ""},
        {"NUL inside the values", std::string(kTid) + std::string("+ 1:0,\0,0 localhost\n", 21), 15016, ""},
        {"long invalid site line", std::string(kTid) + "+ 1:0,0,0" + std::string(200, ' ') + "\n", 15016, ""},
        {"only a demoted line", std::string(kTid) + "- 1:0,0,0 localhost 127.0.0.1\n", 15028, ""},
        {"only comments and junk", std::string(kTid) + "# c\n\x01\x02\xff\n\n", 15028, ""},
        {"unresolvable node", std::string(kTid) + "+ 1:0,0,0 node1.invalid 10.0.0.1\n", 15028, ""},
        {"site past line 128", std::string(kTid) + manyComments + "+ 1:0,0,0 localhost x\n", 15028, ""},
        {"long comment only", std::string(kTid) + longComment, 15028, ""},
    };
    for (const auto& c : cases) {
        write(c.text);
        int count = -7, local = -7, port = -7;
        char *addrs = nullptr, *proxies = nullptr;
        EXPECT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 1) << c.name;
        EXPECT_TRUE(zem_newestIs(&err, c.code)) << c.name;
        EXPECT_EQ(addrs, nullptr) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        if (!c.reason.empty()) {
            std::string want = c.reason;
            want.replace(want.find('@'), 1, file);
            EXPECT_EQ(reason(), want.substr(0, ZEM_ERRTEXT_LEN - 1)) << c.name;
        }
        rc_nodeID* names = nullptr;
        int n = 0;
        int rc = rc_GetSites(&n, &names, &err);
        // The unresolved reader keeps an unresolvable node; every other case fails alike.
        if (c.text.find("node1.invalid") != std::string::npos) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(n, 1);
        } else {
            EXPECT_EQ(rc, 1) << c.name;
            EXPECT_TRUE(zem_newestIs(&err, c.code)) << c.name;
        }
        free(names);
    }
}

TEST_F(Sites, ReaderAcceptsUntidyFiles) {
    struct {
        const char* name;
        std::string text;
        int port;
        const char* node;
    } cases[] = {
        {"no final newline", std::string(kTid) + "+ 1:0,0,0 127.0.0.1 127.0.0.1", -1, "127.0.0.1"},
        {"no blank after marker, tabs", std::string(kTid) + "\t+1:0,0,0\t127.0.0.1\r\n", -1, "127.0.0.1"},
        {"long comment, junk, port",
         std::string(kTid) + "#" + std::string(300, 'x') + "\n\x01\xfe junk\n" +
             "#ZR_Agent_Port=7777\n#ZR_Agent_Port=8888\n+ 1:0,0,0 127.0.0.1 a\n",
         7777, "127.0.0.1"},
        {"demoted then active", std::string(kTid) + "- 1:0,0,0 127.0.0.2 a\n\n+ 2:0,0,0 127.0.0.1 b\n", -1,
         "127.0.0.1"},
        {"unresolvable skipped", std::string(kTid) + "+ 1:0,0,0 x.invalid a\n+ 2:0,0,0 127.0.0.1 b\n", -1,
         "127.0.0.1"},
    };
    for (const auto& c : cases) {
        write(c.text);
        int count = 0, local = 0, port = 0;
        char *addrs = nullptr, *proxies = nullptr;
        ASSERT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 0) << c.name;
        EXPECT_EQ(err.count, 0) << c.name;
        EXPECT_EQ(count, 1) << c.name;
        EXPECT_EQ(local, -1) << c.name;
        EXPECT_EQ(port, c.port) << c.name;
        EXPECT_STREQ(addrs, c.node) << c.name;
        EXPECT_EQ(std::string(proxies), std::string(c.node) + ":127.0.0.1") << c.name;
        free(addrs);
        free(proxies);
    }
}

TEST_F(Sites, OutputLists) {
    int count = 0, local = 0, port = 0;
    char *addrs = nullptr, *proxies = nullptr;

    write(std::string(kTid) + "#ZR_Agent_Port=5000\n+ 1:0,0,0 LocalHost 127.0.0.1\n");
    ASSERT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(local, 0);
    EXPECT_EQ(port, 5000);
    EXPECT_STREQ(addrs, "localhost");
    EXPECT_STREQ(proxies, "localhost");
    EXPECT_EQ(rc_IsPrimaryManager(), 1);
    free(addrs);
    free(proxies);

    write(std::string(kTid) + "+ 1:0,0,0 127.0.0.2 a\n+ 2:0,0,0 localhost b\n+ 3:0,0,0 127.0.0.3 c\n");
    ASSERT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(port, -1);
    auto a = split(addrs), p = split(proxies);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(p.size(), 3u);
    for (size_t i = 0; i < 3; ++i) { // each entry of the two lists names the same node
        if (a[i] == "localhost")
            EXPECT_EQ(p[i], "localhost");
        else
            EXPECT_EQ(p[i], a[i] + ":" + a[i]);
    }
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "localhost"}));
    free(addrs);
    free(proxies);

    // A process other than the console that finds its own node uses only that.
    rc_SetProcessType(1);
    ASSERT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 0);
    EXPECT_STREQ(addrs, "localhost");
    EXPECT_STREQ(proxies, "localhost");
    free(addrs);
    free(proxies);

    rc_nodeID* names = nullptr;
    ASSERT_EQ(rc_GetSites(&count, &names, &err), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(names[0].name, "127.0.0.2");
    EXPECT_STREQ(names[1].name, "localhost");
    EXPECT_STREQ(names[2].name, "127.0.0.3");
    free(names);
}

TEST_F(Sites, MissingFileAndEnvironment) {
    int count, local, port;
    char *addrs, *proxies;
    EXPECT_EQ(rc_GetSitesInfo(&count, &local, &port, &addrs, &proxies, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 15015));
    EXPECT_STREQ(reason().c_str(), "fopen failed");
    EXPECT_EQ(err.entries[0].kind, ZEM_ERRKIND_OS);
    EXPECT_EQ(std::string(err.entries[1].location).rfind("rc_ai, line ", 0), 0u);
    int tid = 0;
    EXPECT_EQ(rc_GetSitesTid(&tid, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 15015));
    unsetenv("ZR_DOMAIN");
    EXPECT_EQ(rc_GetSitesTid(&tid, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 15015));
}

TEST_F(Sites, TransactionNumber) {
    int tid = 0;
    write("KORVEL_SITES_TID 00000042\n");
    ASSERT_EQ(rc_GetSitesTid(&tid, &err), 0);
    EXPECT_EQ(tid, 42);
    write("garbage\n");
    EXPECT_EQ(rc_GetSitesTid(&tid, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 15016));

    struct {
        std::string before;
        int number;
        std::string after;
    } cases[] = {
        {"KORVEL_SITES_TID 00000041\n+ 1:0,0,0 a b\n", 0, "KORVEL_SITES_TID 00000042\n+ 1:0,0,0 a b\n"},
        {"KORVEL_SITES_TID 00000041\n", 77, "KORVEL_SITES_TID 00000077\n"},
        {"KORVEL_SITES_TID 99999999\nx\n", 0, "KORVEL_SITES_TID 00000000\nx\n"},
        // Written by hand with another width: the rest of the file is kept.
        {"KORVEL_SITES_TID 7\n+ 1:0,0,0 a b\n", 0, "KORVEL_SITES_TID 00000008\n+ 1:0,0,0 a b\n"},
        {"KORVEL_SITES_TID   000000123  \n# c\n", 0, "KORVEL_SITES_TID 00000124\n# c\n"},
        {"KORVEL_SITES_TID 00000005", 0, "KORVEL_SITES_TID 00000006\n"},
    };
    for (const auto& c : cases) {
        write(c.before);
        FILE* f = fopen(file.c_str(), "r+");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(rc_SetSitesTid(f, c.number, &err), 0) << c.before;
        fclose(f);
        EXPECT_EQ(readAll(file), c.after);
    }
    write("no number here\n");
    FILE* f = fopen(file.c_str(), "r+");
    EXPECT_EQ(rc_SetSitesTid(f, 0, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 15016));
    fclose(f);
    EXPECT_EQ(readAll(file), "no number here\n");
}

rc_siteInfo site(int n, int v1, int v2, const char* node, const char* addr) {
    rc_siteInfo s{};
    s.siteNumber = n;
    s.value1 = v1;
    s.value2 = v2;
    snprintf(s.nodeName, sizeof s.nodeName, "%s", node);
    snprintf(s.nodeAddr, sizeof s.nodeAddr, "%s", addr);
    return s;
}

TEST_F(Sites, AddSite) {
    char msg[RC_MSGBUF_LEN];
    struct {
        const char* name;
        std::string before;
        rc_siteInfo add;
        std::string after;
    } cases[] = {
        {"appended", "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 nodea 10.0.0.1\n",
         site(3, 1, 2, "nodec", "10.0.0.3"),
         "KORVEL_SITES_TID 00000042\n+ 1:0,0,0 nodea 10.0.0.1\n+ 3:1,2,2 nodec 10.0.0.3\n"},
        {"already listed (any case)", "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 NodeA 10.0.0.1\n",
         site(9, 9, 9, "nodea", "10.9.9.9"), "KORVEL_SITES_TID 00000042\n+ 1:0,0,0 NodeA 10.0.0.1\n"},
        {"listed but demoted", "KORVEL_SITES_TID 00000041\n- 1:0,0,0 nodea 10.0.0.1\n",
         site(9, 9, 9, "nodea", "10.9.9.9"), "KORVEL_SITES_TID 00000042\n- 1:0,0,0 nodea 10.0.0.1\n"},
        {"no final newline", "KORVEL_SITES_TID 00000041\n# end", site(-1, 0, 0, "n", "a"),
         "KORVEL_SITES_TID 00000042\n# end\n+ -1:0,0,0 n a\n"},
        {"past a long line", "KORVEL_SITES_TID 00000041\n#" + std::string(200, 'z') + " + 1:0,0,0 nodea x\n",
         site(2, 0, 0, "nodea", "b"),
         "KORVEL_SITES_TID 00000042\n#" + std::string(200, 'z') + " + 1:0,0,0 nodea x\n+ 2:0,0,0 nodea b\n"},
    };
    for (const auto& c : cases) {
        write(c.before);
        EXPECT_EQ(rc_AddSite(&c.add, msg), 0) << c.name << ": " << msg;
        EXPECT_EQ(readAll(file), c.after) << c.name;
        EXPECT_FALSE(lockLeft()) << c.name;
    }
}

TEST_F(Sites, WritersFailWithoutDamage) {
    char msg[RC_MSGBUF_LEN];
    rc_siteInfo good = site(1, 0, 0, "nodeb", "10.0.0.2");
    struct {
        const char* name;
        rc_siteInfo add;
    } invalid[] = {
        {"blank in name", site(1, 0, 0, "no de", "a")},
        {"newline in address", site(1, 0, 0, "node", "a\n+")},
        {"empty name", site(1, 0, 0, "", "a")},
        {"name over 30", site(1, 0, 0, "n234567890123456789012345678901", "a")},
    };
    const std::string text = "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 nodea 10.0.0.1\n";
    for (const auto& c : invalid) {
        write(text);
        EXPECT_NE(rc_AddSite(&c.add, msg), 0) << c.name;
        EXPECT_EQ(readAll(file), text) << c.name;
    }

    unlink(file.c_str());
    EXPECT_NE(rc_AddSite(&good, msg), 0);
    EXPECT_EQ(std::string(msg), "Could not open sites file: " + file);
    EXPECT_NE(rc_DemoteSite("nodea", msg), 0);
    EXPECT_EQ(std::string(msg), "Could not open sites file: " + file);
    EXPECT_FALSE(lockLeft());

    write("not a tid line\n+ 1:0,0,0 nodea 10.0.0.1\n");
    EXPECT_NE(rc_AddSite(&good, msg), 0);
    EXPECT_EQ(std::string(msg), "Could not update sites file tid: " + file);
    EXPECT_NE(rc_DemoteSite("nodea", msg), 0);
    EXPECT_EQ(std::string(msg), "Could not update sites file tid: " + file);
    EXPECT_EQ(readAll(file), "not a tid line\n+ 1:0,0,0 nodea 10.0.0.1\n");
    EXPECT_FALSE(lockLeft());
}

TEST_F(Sites, StaleLockMakesWritersGiveUp) {
    const std::string text = "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 nodea 10.0.0.1\n";
    write(text);
    ASSERT_EQ(link(file.c_str(), (file + ".lock").c_str()), 0); // left by a crashed writer
    char msg[RC_MSGBUF_LEN];
    rc_siteInfo add = site(2, 0, 0, "nodeb", "10.0.0.2");
    EXPECT_NE(rc_AddSite(&add, msg), 0);
    EXPECT_EQ(std::string(msg), "Could not lock sites file: " + file);
    EXPECT_NE(rc_DemoteSite("nodea", msg), 0);
    EXPECT_EQ(readAll(file), text);
    EXPECT_TRUE(lockLeft()); // another writer's lock is not ours to remove
    EXPECT_EQ(rc_LockFile(file.c_str()), 1);

    ASSERT_EQ(rc_UnlockFile(file.c_str()), 0);
    EXPECT_EQ(rc_UnlockFile(file.c_str()), -1);
    EXPECT_EQ(rc_LockFile(file.c_str()), 0);
    EXPECT_EQ(rc_LockFile(file.c_str()), 1);
    EXPECT_EQ(rc_UnlockFile(file.c_str()), 0);
    EXPECT_EQ(rc_LockFile((file + ".missing").c_str()), 1);
}

TEST_F(Sites, DemoteSite) {
    char msg[RC_MSGBUF_LEN];
    struct {
        const char* name;
        std::string before;
        const char* node;
        std::string after;
    } cases[] = {
        {"demoted in place", "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 nodea a\n+ 2:0,0,0 nodeb b\n", "nodeb",
         "KORVEL_SITES_TID 00000042\n+ 1:0,0,0 nodea a\n- 2:0,0,0 nodeb b\n"},
        {"already demoted", "KORVEL_SITES_TID 00000041\n- 1:0,0,0 nodea a\n", "nodea",
         "KORVEL_SITES_TID 00000042\n- 1:0,0,0 nodea a\n"},
        {"after a blank line", "KORVEL_SITES_TID 00000041\n\n+ 1:0,0,0 nodea a\n", "NODEA",
         "KORVEL_SITES_TID 00000042\n\n- 1:0,0,0 nodea a\n"},
        {"indented, twice listed", "KORVEL_SITES_TID 00000041\n  + 1:0,0,0 nodea a\n+ 2:0,0,0 nodea b",
         "nodea", "KORVEL_SITES_TID 00000042\n  - 1:0,0,0 nodea a\n- 2:0,0,0 nodea b"},
        {"not listed", "KORVEL_SITES_TID 00000041\n+ 1:0,0,0 nodea a\n", "nodez",
         "KORVEL_SITES_TID 00000042\n+ 1:0,0,0 nodea a\n"},
    };
    for (const auto& c : cases) {
        write(c.before);
        EXPECT_EQ(rc_DemoteSite(c.node, msg), 0) << c.name << ": " << msg;
        EXPECT_EQ(readAll(file), c.after) << c.name;
        EXPECT_FALSE(lockLeft()) << c.name;
    }
}

TEST_F(Sites, ConcurrentWritersLoseNothing) {
    write("KORVEL_SITES_TID 00000000\n#ZR_Agent_Port=1234\n");
    rc_setLockRetry(100000, 1);
    constexpr int kPerWriter = 40;
    pid_t kids[2];
    for (int w = 0; w < 2; ++w) {
        kids[w] = fork();
        if (kids[w] == 0) {
            char msg[RC_MSGBUF_LEN];
            for (int i = 0; i < kPerWriter; ++i) {
                char name[32];
                snprintf(name, sizeof name, "w%dnode%d", w, i);
                rc_siteInfo s = site(w * 100 + i, w, i, name, "10.0.0.1");
                if (rc_AddSite(&s, msg) != 0) _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string text = readAll(file);
    std::stringstream ss(text);
    std::string line;
    std::getline(ss, line);
    EXPECT_EQ(line, "KORVEL_SITES_TID 00000080");
    std::getline(ss, line);
    EXPECT_EQ(line, "#ZR_Agent_Port=1234");
    std::set<std::string> seen;
    while (std::getline(ss, line))
        seen.insert(line);
    std::set<std::string> want;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kPerWriter; ++i)
            want.insert("+ " + std::to_string(w * 100 + i) + ":" + std::to_string(w) + "," +
                        std::to_string(i) + "," + std::to_string(i) + " w" + std::to_string(w) + "node" +
                        std::to_string(i) + " 10.0.0.1");
    EXPECT_EQ(seen, want);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_FALSE(lockLeft());
}

TEST_F(Sites, WholeFileReadAndWrite) {
    zemError e{};
    char* text = nullptr;
    EXPECT_EQ(rc_GetSitesFile(tmp.path().c_str(), &text, &e), 1);
    EXPECT_TRUE(zem_newestIs(&e, 15015));
    EXPECT_STREQ(e.entries[0].text, "stat failed");

    const std::string first = "KORVEL_SITES_TID 00000001\n+ 1:0,0,0 a b\n";
    ASSERT_EQ(rc_WriteSitesFile(tmp.path().c_str(), first.c_str(), &e), 0); // created
    EXPECT_EQ(readAll(file), first);
    chmod(file.c_str(), 0640);
    const std::string second = "KORVEL_SITES_TID 00000002\n";
    ASSERT_EQ(rc_WriteSitesFile(tmp.path().c_str(), second.c_str(), &e), 0); // replaced
    EXPECT_EQ(readAll(file), second);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(lockLeft());

    mm_ScopeGuard scope;
    ASSERT_EQ(rc_GetSitesFile(tmp.path().c_str(), &text, &e), 0);
    EXPECT_EQ(std::string(text), second);

    ASSERT_EQ(link(file.c_str(), (file + ".lock").c_str()), 0);
    EXPECT_EQ(rc_WriteSitesFile(tmp.path().c_str(), first.c_str(), &e), 1);
    EXPECT_TRUE(zem_newestIs(&e, 15015));
    EXPECT_EQ(readAll(file), second);
}

} // namespace
