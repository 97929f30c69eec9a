/*
 * Small text and process helpers: in-place whitespace cleanup, a tokenizer that reads one word or
 * quoted string per call from a caller-held position, and a splitter into command words.
 * rc_expandCmdLine passes those words as arguments to "$ZR_DIR/bin/zrExpand" and keeps the last
 * line it prints. rc_FindFileInPath looks for a regular file in the given path or through the PATH
 * directories in order. rc_DomainLinesChanged compares two lists of domain lines by their kind-1
 * addresses in both directions.
 */
#include "rc_text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Passed to posix_spawn so the child gets the current environment.
extern char** environ;

namespace {

// The cast keeps bytes above 127 from reaching isspace as negative values.
bool isSpace(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

constexpr size_t kExpandLine = 255; // characters kept of each output line

} // namespace

// Each run of inner whitespace becomes one blank, and trailing whitespace disappears because a
// pending blank is written only before a later character; e.g. "  a \t b  " becomes "a b".
void rc_CompressWhiteSpace(char* text) {
    if (!text) return;
    char* out = text;
    const char* in = text;
    while (*in && isSpace(*in))
        ++in;
    bool pendingBlank = false;
    for (; *in; ++in) {
        if (isSpace(*in)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) *out++ = ' ';
        pendingBlank = false;
        *out++ = *in;
    }
    *out = '\0';
}

// Trims both ends in place and keeps inner whitespace as it is; memmove is needed because source
// and destination overlap. An all-blank string ends up empty.
void rc_StripWhiteSpace(char* text) {
    if (!text) return;
    size_t start = 0;
    while (text[start] && isSpace(text[start]))
        ++start;
    size_t len = strlen(text + start);
    while (len > 0 && isSpace(text[start + len - 1]))
        --len;
    memmove(text, text + start, len);
    text[len] = '\0';
}

// Blanks are skipped but a newline stops the scan, so a token never crosses a line. Returns 1 with
// an empty token at the end of the text or line, 0 with a token, 2 on a bad escape; *position is
// left after the token for the next call. The token buffer must hold the longest token in text,
// since its size is not passed.
int rc_GetNextToken(const char* text, char* token, int* position) {
    if (!text || !token || !position || *position < 0) {
        if (token) token[0] = '\0';
        return 1;
    }
    size_t len = strlen(text);
    // A position past the end is clamped to the end.
    size_t pos = size_t(*position) > len ? len : size_t(*position);
    while (pos < len && text[pos] != '\n' && isSpace(text[pos]))
        ++pos;
    *position = int(pos);
    size_t t = 0;
    token[0] = '\0';
    if (pos >= len || text[pos] == '\n') return 1;

    if (text[pos] == '"') {
        ++pos;
        while (pos < len && text[pos] != '"' && text[pos] != '\n') {
            char c = text[pos];
            if (c != '\\') {
                token[t++] = c;
                ++pos;
                continue;
            }
            char next = pos + 1 < len ? text[pos + 1] : '\0';
            if (next == '"' || next == '\\') {
                token[t++] = next;
                pos += 2;
            } else if (isdigit(static_cast<unsigned char>(next))) {
                unsigned code = 0;
                ++pos;
                while (pos < len && isdigit(static_cast<unsigned char>(text[pos]))) {
                    code = code * 10 + unsigned(text[pos] - '0');
                    if (code > 0xffff) code = 0xffff; // stays bounded; the character keeps the low byte
                    ++pos;
                }
                token[t++] = char(code & 0xff);
            } else {
                token[t] = '\0';
                fputs("Syntax error.  Involving '\\'\n", stdout);
                *position = int(pos);
                return 2;
            }
        }
        // A quote left open ends at the newline or the end of the text and still returns 0.
        if (pos < len && text[pos] == '"') ++pos; // the closing quote; a newline stays
    } else {
        while (pos < len && !isSpace(text[pos]))
            token[t++] = text[pos++];
    }
    token[t] = '\0';
    *position = int(pos);
    return 0;
}

// Splits only on space, tab and newline and knows no quoting, so "a b" in quotes gives two words.
std::vector<std::string> rc_commandWords(const char* text) {
    std::vector<std::string> words;
    if (!text) return words;
    std::string cur;
    bool inWord = false;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n') {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += *c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(cur);
    return words;
}

char* rc_expandCmdLine(const char* command) {
    // ZR_DIR is read on the first call only; later changes to it are not seen.
    static const std::string zrDir = [] {
        const char* d = getenv("ZR_DIR");
        return std::string(d ? d : "");
    }();
    std::string program = zrDir + "/bin/zrExpand";
    if (zrDir.empty()) { // never a program of the same name at the root
        fprintf(stderr, "rc_expandCmdLine: Error %d from popen(%s)\n", ENOENT, program.c_str());
        return nullptr;
    }
    std::vector<std::string> words = rc_commandWords(command);
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // The command goes to the program as argument words, never through a shell, so that nothing in
    // it can start another command.
    int fds[2];
    // posix_spawn's dup2 gives the child a stdout without close-on-exec, so the child keeps only
    // that copy of the pipe.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fprintf(stderr, "rc_expandCmdLine: Error %d from popen(%s)\n", errno, program.c_str());
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        fprintf(stderr, "rc_expandCmdLine: Error %d from popen(%s)\n", rc, program.c_str());
        return nullptr;
    }

    // Only the last line is kept, each line cut to kExpandLine characters; output "x\nyz\n"
    // returns "yz". No output returns an empty string, not null.
    std::string last, cur;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                last = cur;
                cur.clear();
            } else if (cur.size() < kExpandLine) {
                cur += buf[i];
            }
        }
    }
    if (!cur.empty()) last = cur; // a last line without its newline
    close(fds[0]);
    int status = 0;
    // Reaps the child, retrying after signals; its exit status is not looked at.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The caller releases the result with free().
    return strdup(last.c_str());
}

// Returns 0 with path filled, or 1 when nothing is found or the found path does not fit pathSize.
// A name containing '/' is checked as given and not searched for.
int rc_FindFileInPath(const char* name, char* path, size_t pathSize) {
    if (!name || !*name || !path || pathSize == 0) return 1;
    path[0] = '\0';
    auto exists = [](const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    auto give = [&](const std::string& p) {
        if (p.size() >= pathSize) return 1;
        memcpy(path, p.c_str(), p.size() + 1);
        return 0;
    };
    if (strchr(name, '/')) return exists(name) ? give(name) : 1;
    const char* env = getenv("PATH");
    std::string dirs = env ? env : "";
    size_t start = 0;
    // The <= lets an empty last element (PATH ending in ':') be tried; an unset PATH gives one
    // empty element, so only "." is searched.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = "."; // an empty element is the current directory
        std::string candidate = dir + "/" + name;
        if (exists(candidate)) return give(candidate);
        start = end + 1;
    }
    return 1;
}

namespace {

// Both are cut to 36 characters; two IPv4 addresses compare numerically, one valid and one not
// never match, and two non-addresses compare as text.
bool sameAddress(const char* a, const char* b) {
    char ta[37], tb[37];
    snprintf(ta, sizeof ta, "%.36s", a);
    snprintf(tb, sizeof tb, "%.36s", b);
    in_addr na{}, nb{};
    bool va = inet_pton(AF_INET, ta, &na) == 1;
    bool vb = inet_pton(AF_INET, tb, &nb) == 1;
    if (va && vb) return na.s_addr == nb.s_addr;
    if (va != vb) return false;
    return strcmp(ta, tb) == 0;
}

// True when every kind-1 address of from has a kind-1 line with the same address in to.
bool allFound(int fromCount, const rc_domainLine* from, int toCount, const rc_domainLine* to) {
    for (int i = 0; i < fromCount; ++i) {
        if (from[i].kind != 1) continue;
        bool found = false;
        for (int j = 0; j < toCount && !found; ++j)
            found = to[j].kind == 1 && sameAddress(from[i].addr, to[j].addr);
        if (!found) return false;
    }
    return true;
}

} // namespace

// Returns 0 when every kind-1 address in each list appears in the other, else 1; other kinds and
// duplicates do not count, so {A, A} against {A} is unchanged. A null list counts as empty.
int rc_DomainLinesChanged(int oldCount, const rc_domainLine* oldLines, int newCount,
                          const rc_domainLine* newLines) {
    if (!oldLines) oldCount = 0;
    if (!newLines) newCount = 0;
    return allFound(oldCount, oldLines, newCount, newLines) &&
                   allFound(newCount, newLines, oldCount, oldLines)
               ? 0
               : 1;
}
