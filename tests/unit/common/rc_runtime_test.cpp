#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "rc_msgs.h"
#include "rc_netif.h"
#include "rc_ping.h"
#include "rc_util.h"
#include "test_tmpdir.h"

namespace {

TEST(RcRuntime, MessageTable) {
    struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {15000, "Memory Allocation Error"},
        {15008, "Internal error.  An un-expected condition has been detected."},
        {15015, "Can't open sites file"},
        {15016, "Error parsing the sites file"},
        {15027, "Not enough priveleges to read file or perform action"},
        {15028, "All nodes in sites file are invalid"},
        {15033, "Invalid Operation"},
        {15034, nullptr},
        {15035, "Operating System version not supported."},
        {15036, nullptr},
        {14999, nullptr},
    };
    for (const auto& c : cases) {
        const char* t = zem_tableText(ZEM_message_table, c.code);
        if (c.text)
            EXPECT_STREQ(t, c.text) << c.code;
        else
            EXPECT_EQ(t, nullptr) << c.code;
    }
    EXPECT_STREQ(rc_ErrorToString(ENOENT), "No such file or directory");
    EXPECT_NE(rc_ErrorToString(99999)[0], '\0');
}

TEST(RcRuntime, IsIPAddress) {
    struct {
        const char* text;
        int want;
    } cases[] = {
        {"10.1.2.3", 1}, {"255.255.255.255", 1}, {"10.1.2", 0}, {"10.1.2.3.4", 0},
        {"10.1.2.x", 0}, {"node.a.b.c", 0},      {"", 0},       {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rc_IsIPAddress(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST(RcRuntime, LocalInterfaces) {
    rc_inetAddr list[64];
    int n = rc_GetIpList(list, 64);
    ASSERT_GE(n, 0);
    bool loopback = false;
    for (int i = 0; i < n && i < 64; ++i)
        loopback = loopback || strcmp(list[i].addr, "127.0.0.1") == 0;
    if (!loopback) GTEST_SKIP() << "no loopback interface up";
    EXPECT_EQ(rc_GetIpList(nullptr, 0), n);

    EXPECT_EQ(rc_ValidateLocalIP("127.0.0.1"), 0);
    EXPECT_EQ(rc_ValidateLocalIP("203.0.113.77"), 1);
    EXPECT_EQ(rc_ValidateLocalIP("not an address"), 1);
    char text[17];
    EXPECT_EQ(rc_GetNetmask("127.0.0.1", text), 0);
    EXPECT_STREQ(text, "255.0.0.0");
    EXPECT_EQ(rc_GetNetmask("203.0.113.77", text), 1);
    EXPECT_EQ(rc_GetAdapterBaseIP("127.0.0.9", text), 0);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(rc_GetAdapterBaseIP("203.0.113.77", text), 1);
    EXPECT_STREQ(text, "0.0.0.0");
}

TEST(RcRuntime, Checksum) {
    // RFC 1071's example: words 0001 f203 f4f5 f6f7 sum to ddf2 (folded); the checksum is 220d.
    const unsigned char data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    unsigned short sum = rc_inetChecksum(data, sizeof data);
    unsigned char bytes[2];
    memcpy(bytes, &sum, 2);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x0d);
    const unsigned char odd[] = {0x01}; // an odd byte counts as the high half of a word
    sum = rc_inetChecksum(odd, 1);
    memcpy(bytes, &sum, 2);
    EXPECT_EQ(bytes[0], 0xfe);
    EXPECT_EQ(bytes[1], 0xff);
}

TEST(RcRuntime, PingLoopback) {
    int rc = rc_PingNoRere("127.0.0.1", 2, 1);
    if (rc == -1) GTEST_SKIP() << "the system allows neither ICMP socket kind";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(rc_Ping("127.0.0.1", 0, 0), 0);
    EXPECT_EQ(rc_Aping("127.0.0.1", "127.0.0.1", 1, 1), 0);
    EXPECT_EQ(rc_ApingNoRere("127.0.0.1", "127.0.0.1", 1, 1), 0);
    EXPECT_EQ(rc_Ping("unreachable.invalid", 1, 1), 1);
    EXPECT_EQ(rc_Aping("127.0.0.1", "203.0.113.77", 1, 1), 1); // not a local source: cannot bind
}

TEST(RcRuntime, MakeTempFile) {
    zr_test::TempDir tmp;
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char* name = rc_MakeTempFile(tmp.path().c_str(), "zr_");
        ASSERT_NE(name, nullptr);
        std::string s = name;
        free(name);
        EXPECT_EQ(s.rfind(tmp.path() + "/zr_", 0), 0u) << s;
        struct stat st;
        ASSERT_EQ(stat(s.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        names.insert(s);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(rc_MakeTempFile(tmp.path().c_str(), "../escape"), nullptr);
    EXPECT_EQ(rc_MakeTempFile((tmp.path() + "/missing").c_str(), "x"), nullptr);
}

TEST(RcRuntime, OpenLogFileRefusesLinksAndSpecialFiles) {
    zr_test::TempDir tmp;
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string target = tmp.path() + "/target", link = tmp.path() + "/log",
                      fresh = tmp.path() + "/fresh";
    std::ofstream(target) << "precious";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    errno = 0;
    EXPECT_EQ(rc_OpenLogFile(link.c_str()), nullptr);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(slurp(target), "precious");
    // A dangling link is not created through either.
    ASSERT_EQ(symlink(fresh.c_str(), (tmp.path() + "/dangling").c_str()), 0);
    EXPECT_EQ(rc_OpenLogFile((tmp.path() + "/dangling").c_str()), nullptr);
    EXPECT_NE(access(fresh.c_str(), F_OK), 0);
    // A FIFO is neither waited on nor written.
    const std::string fifo = tmp.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(rc_OpenLogFile(fifo.c_str()), nullptr);
    // A regular file is emptied; a missing one is created.
    for (const std::string& path : {target, fresh}) {
        FILE* f = rc_OpenLogFile(path.c_str());
        ASSERT_NE(f, nullptr) << path;
        fputs("new", f);
        fclose(f);
        EXPECT_EQ(slurp(path), "new") << path;
    }
}

TEST(RcRuntime, ChangeDirectory) {
    zr_test::TempDir tmp;
    mkdir((tmp.path() + "/bin").c_str(), 0755);
    mkdir((tmp.path() + "/target").c_str(), 0755);
    // An expander that turns "@" into the test directory, as the real one expands variables.
    std::string exp = tmp.path() + "/bin/zrExpand";
    std::ofstream(exp) << "#!/bin/sh\necho \"$*\" | sed 's|@|" << tmp.path() << "|'\n";
    chmod(exp.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) { // the directory and ZR_DIR are process-wide
        setenv("ZR_DIR", tmp.path().c_str(), 1);
        zemError err{};
        EXPECT_EQ(rc_ChangeDirectory("", &err), 0);
        EXPECT_EQ(rc_ChangeDirectory("@/target", &err), 0);
        char cwd[1024];
        EXPECT_STREQ(getcwd(cwd, sizeof cwd), (tmp.path() + "/target").c_str());
        EXPECT_EQ(rc_ChangeDirectory("@/nowhere", &err), 1);
        EXPECT_EQ(err.entries[0].kind, ZEM_ERRKIND_OS);
        EXPECT_EQ(err.entries[0].code, ENOENT);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RcRuntime, PrioritiesAndConstants) {
    rc_SetPriority(9, 5);
    EXPECT_EQ(rc_GetPriority(1), 5);
    EXPECT_EQ(rc_GetPriority(2), 5);
    EXPECT_EQ(rc_GetPriority(3), 5);
    rc_SetPriority(2, 7);
    rc_SetPriority(3, 8);
    rc_SetPriority(1, 6);
    EXPECT_EQ(rc_GetPriority(2), 7);
    EXPECT_EQ(rc_GetPriority(3), 8);
    EXPECT_EQ(rc_GetPriority(0), 6);
    EXPECT_EQ(rc_LowerPriority(), 0); // time-sharing already: nothing to do

    EXPECT_STREQ(rc_GetNTSystemAccount(), "SYSTEM");
    zemError err{};
    err.count = 3;
    EXPECT_EQ(rc_CheckOSVer(&err), 0);
    EXPECT_EQ(err.count, 0);
    EXPECT_EQ(rc_GetMyPid(), int(getpid()));
    long now = long(time(nullptr));
    EXPECT_LE(std::labs(rc_GetTimeOfDay() - now), 1);
    EXPECT_EQ(rc_PostUXEvent(nullptr), 1);
}

} // namespace
