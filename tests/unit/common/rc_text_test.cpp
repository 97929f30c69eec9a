/*
 * Unit tests for the rc_ text helpers: whitespace compression and stripping, quoted-token
 * scanning, literal splitting of command words, running an external expander program without a
 * shell, searching PATH for a regular file, and comparing two lists of domain lines. Most tests
 * are tables of inputs and expected outputs checked in a loop. The expander checks each run in a
 * forked child, because the expander's directory comes from ZR_DIR and is read once per process.
 * The PATH test changes PATH for its own lookups and puts the old value back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rc_text.h"
#include "test_tmpdir.h"

namespace {

// Compress turns each run of whitespace (space, tab, vertical tab, form feed, CR, LF) into one
// space and drops it at both ends. Strip only trims the ends and keeps inner runs as they are. So
// tab, a, VT, FF, b, space compresses to "a b" but strips to a, VT, FF, b.
TEST(RcText, CompressAndStripWhiteSpace) {
    struct {
        const char* in;
        const char* compressed;
        const char* stripped;
    } cases[] = {
        {"", "", ""},
        {" \t\n", "", ""},
        {"+  1:2,3,3\t node   addr \r", "+ 1:2,3,3 node addr", "+  1:2,3,3\t node   addr"},
        {"a", "a", "a"},
        {"\ta\v\fb ", "a b", "a\v\fb"},
    };
    for (const auto& c : cases) {
        // Both functions rewrite the buffer in place, so each one works on its own copy of the
        // input; data() on a std::string is writable and NUL-terminated.
        std::string a = c.in, b = c.in;
        rc_CompressWhiteSpace(a.data());
        rc_StripWhiteSpace(b.data());
        EXPECT_STREQ(a.c_str(), c.compressed) << '"' << c.in << '"';
        EXPECT_STREQ(b.c_str(), c.stripped) << '"' << c.in << '"';
    }
}

// Each case: the text, then the successive (return, token) pairs up to the first non-zero return.
TEST(RcText, GetNextToken) {
    // Return codes as the table shows them: 0 means a token was read, 1 means nothing is left, and
    // 2 means a bad escape, with the token holding what was read before it.
    struct Step {
        int rc;
        const char* token;
    };
    // Inside quotes, a backslash before a quote or another backslash gives that character, and
    // backslash digits are read as a decimal code, so 65 and 066 give A and B. Outside quotes,
    // quote marks stay part of the word.
    struct {
        const char* text;
        std::vector<Step> steps;
        // This is the position after the last step. Scanning stops before a newline, so "a\nb"
        // ends at 1, the newline's index. On a bad escape it stops at the backslash: index 5 in
        // the bad-escape case and index 9 in the trailing-backslash case.
        int endPosition;
    } cases[] = {
        {"", {{1, ""}}, 0},
        {"  one two\tthree  ", {{0, "one"}, {0, "two"}, {0, "three"}, {1, ""}}, 17},
        {"a\nb", {{0, "a"}, {1, ""}}, 1},
        {R"("quoted text" next)", {{0, "quoted text"}, {0, "next"}, {1, ""}}, 18},
        {R"("say \"hi\" \\ \65\066")", {{0, R"(say "hi" \ AB)"}, {1, ""}}, 23},
        {"\"open to newline\nrest", {{0, "open to newline"}, {1, ""}}, 16},
        {"\"unterminated", {{0, "unterminated"}, {1, ""}}, 13},
        {R"("bad \q escape")", {{2, "bad "}}, 5},
        {"\"ends in \\", {{2, "ends in "}}, 9},
        {"x\"y\"", {{0, "x\"y\""}, {1, ""}}, 4},
    };
    for (const auto& c : cases) {
        // A token is never longer than the text it comes from, so the text's length plus one byte
        // for the terminator is enough.
        std::vector<char> token(strlen(c.text) + 1);
        int pos = 0;
        // pos carries over from step to step. ASSERT ends the test at the first wrong return code,
        // since every later step would start from a wrong position.
        for (const auto& s : c.steps) {
            int rc = rc_GetNextToken(c.text, token.data(), &pos);
            ASSERT_EQ(rc, s.rc) << c.text;
            EXPECT_STREQ(token.data(), s.token) << c.text;
        }
        EXPECT_EQ(pos, c.endPosition) << c.text;
    }
}

// Words are split on whitespace alone. Quotes, backslashes, dollar signs, semicolons, pipes and
// backquotes stay inside the words as typed, and blank text gives no words.
TEST(RcText, CommandWordsTakeQuotesAndBackslashesLiterally) {
    struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"$HOME/dir", {"$HOME/dir"}},
        {"a \"b c\" d\\ e", {"a", "\"b", "c\"", "d\\", "e"}},
        {"x;rm -rf y|z\n`w`", {"x;rm", "-rf", "y|z", "`w`"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rc_commandWords(c.text), c.words) << c.text;
}

// The expander runs from ZR_DIR, read once per process, so each check runs in a child.
int inChild(void (*fn)(const std::string& dir), const std::string& dir) {
    // The child runs the check and leaves with _exit, so the parent's exit handlers and gtest
    // teardown never run in it. Its failures reach the parent only through the exit code: 0 for
    // passed, 1 for failed.
    pid_t pid = fork();
    if (pid == 0) {
        fn(dir);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that did not exit normally, for example one ended by a signal, is reported as 99.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Creates bin/zrExpand under the given directory as a shell script. It prints a throwaway first
// line, then its arguments on a second line, each followed by a bar. The tests below expect
// rc_expandCmdLine to return that second line.
void writeExpander(const std::string& dir) {
    mkdir((dir + "/bin").c_str(), 0755);
    std::string path = dir + "/bin/zrExpand";
    std::ofstream(path) << "#!/bin/sh\n"
                           "echo first line\n"
                           "printf '%s|' \"$@\"\n"
                           "echo\n";
    chmod(path.c_str(), 0755);
}

TEST(RcText, ExpandCmdLineRunsNoShell) {
    zr_test::TempDir tmp;
    writeExpander(tmp.path());
    int rc = inChild(
        [](const std::string& dir) {
            setenv("ZR_DIR", dir.c_str(), 1);
            std::string marker = dir + "/pwned";
            // The command mixes a quoted phrase, a semicolon and command substitution. If any of
            // it reached a shell, the marker file would be created.
            std::string cmd = "a \"b c\" ; touch " + marker + " $(touch " + marker + ")";
            char* out = rc_expandCmdLine(cmd.c_str());
            ASSERT_NE(out, nullptr);
            // Each whitespace-separated word arrives as one argument with its quotes intact,
            // matching the split shown in the commandWords test above.
            EXPECT_EQ(std::string(out), "a|\"b|c\"|;|touch|" + marker + "|$(touch|" + marker + ")|");
            free(out);
            EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a command ran";

            // No words means no arguments, and printf still applies its format once, so the line
            // is a single bar.
            char* empty = rc_expandCmdLine("");
            ASSERT_NE(empty, nullptr);
            EXPECT_STREQ(empty, "|");
            free(empty);
        },
        tmp.path());
    EXPECT_EQ(rc, 0);

    rc = inChild(
        [](const std::string& dir) {
            // When there is no expander under ZR_DIR, the call returns null instead of a string.
            setenv("ZR_DIR", (dir + "/nowhere").c_str(), 1);
            EXPECT_EQ(rc_expandCmdLine("x"), nullptr);
        },
        tmp.path());
    EXPECT_EQ(rc, 0);
}

// The first PATH entry that holds a regular file of that name wins, and a directory of that name
// is passed over. A full path is checked as given and fails when it names a directory. A result
// that does not fit the buffer counts as not found.
TEST(RcText, FindFileInPath) {
    zr_test::TempDir tmp;
    std::string a = tmp.path() + "/a", b = tmp.path() + "/b";
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    mkdir((a + "/tool").c_str(), 0755); // a directory of that name does not count
    std::ofstream(b + "/tool") << "x";
    std::ofstream(a + "/other") << "x";

    // PATH is shared by the whole process, so its old value is saved and put back at the end; an
    // unset PATH comes back as empty.
    const char* oldPath = getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (a + ":" + b).c_str(), 1);
    char path[1024];
    EXPECT_EQ(rc_FindFileInPath("tool", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), b + "/tool");
    EXPECT_EQ(rc_FindFileInPath("other", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), a + "/other");
    EXPECT_EQ(rc_FindFileInPath("missing", path, sizeof path), 1);
    EXPECT_EQ(rc_FindFileInPath((b + "/tool").c_str(), path, sizeof path), 0);
    EXPECT_EQ(rc_FindFileInPath((a + "/tool").c_str(), path, sizeof path), 1);
    char tiny[4];
    // Four bytes cannot hold the directory plus "/tool", so the lookup fails even though the file
    // exists.
    EXPECT_EQ(rc_FindFileInPath("tool", tiny, sizeof tiny), 1);
    setenv("PATH", saved.c_str(), 1);
}

// Lines of kind 1 are compared as sets of address text, so their order does not matter and lines
// of other kinds are ignored. An address that is added, dropped, or moved to another kind counts
// as a change.
TEST(RcText, DomainLinesChanged) {
    auto L = [](int kind, const char* addr) {
        // The struct is zero-filled first and strncpy copies at most one byte less than the field,
        // so addr always ends in a NUL.
        rc_domainLine l{};
        l.kind = kind;
        strncpy(l.addr, addr, sizeof l.addr - 1);
        return l;
    };
    struct {
        std::vector<rc_domainLine> oldL, newL;
        int changed;
    } cases[] = {
        {{}, {}, 0},
        {{L(1, "10.0.0.1"), L(1, "10.0.0.2")}, {L(1, "10.0.0.2"), L(1, "10.0.0.1")}, 0},
        {{L(1, "10.0.0.1")}, {L(1, "10.0.0.1"), L(2, "10.9.9.9")}, 0}, // other kinds take no part
        {{L(1, "10.0.0.1")}, {L(2, "10.0.0.1")}, 1},
        {{L(1, "10.0.0.1")}, {L(1, "10.0.0.1"), L(1, "10.0.0.3")}, 1},
        {{L(1, "10.0.0.1"), L(1, "10.0.0.3")}, {L(1, "10.0.0.1")}, 1},
        {{L(1, "10.0.0.1")}, {L(1, "10.0.0.01")}, 1}, // not a valid dotted address: compared as text
        {{L(1, "10.0.0.1")}, {L(1, "10.0.0.1")}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(rc_DomainLinesChanged(int(c.oldL.size()), c.oldL.data(), int(c.newL.size()), c.newL.data()),
                  c.changed)
            << "case " << i;
    }
}

} // namespace
