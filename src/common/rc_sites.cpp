/*
 * Reads and edits a domain's sites file, "<ZR_DIR>/config/<ZR_DOMAIN>-sites". Its first line holds
 * a transaction number; each later line beginning with "+" is an active node and each beginning
 * with "-" is a demoted one, and any line may carry a "#ZR_Agent_Port=" tag. readSitesFile parses
 * the active lines for rc_GetSitesInfo, which resolves the names and builds address lists, and for
 * rc_GetSites. The editors take a ".lock" hard link through SitesLock, advance the number through
 * openForUpdate, and then append or rewrite in place. Readers report to a zemError stack and
 * editors to a message buffer. Lock retry settings, the process type and the primary-manager flag
 * are process-wide.
 */
#include "rc_sites.h"

#include <fcntl.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mm.h"
#include "rc_env.h"
#include "rc_msgs.h"
#include "rc_text.h"

// zem_unit is recorded as the source unit in each error this file pushes.
static const char* const zem_unit = "rc_ai";

namespace {

constexpr const char* kTidTag = "KORVEL_SITES_TID";
// The tag has 16 characters; with one space and 8 digits the line is 25 characters.
constexpr size_t kTidLineLen = 25; // "KORVEL_SITES_TID %.8d"
// Numbers stay within 8 digits: 99999999 advanced by one becomes 0.
constexpr int kTidModulo = 100000000;
constexpr const char* kPortTag = "#ZR_Agent_Port=";
constexpr size_t kLineCap = 4096; // longer lines are read whole, their excess dropped

int g_lockAttempts = 20;
unsigned g_lockIntervalMs = 1000;
int g_processType = RC_PROCTYPE_CONSOLE;
// Set to 1 when a resolved node turns out to be local; nothing in this file sets it back to 0.
int g_primaryManager = 0;

void pushText(zemError* err, const std::string& text, int32_t code) {
    zem_pushError(err, ZEM_ERRKIND_TABLE, text.c_str(), code, zem_unit, __LINE__);
}

void pushOS(zemError* err, const char* what, int errnum) {
    zem_pushError(err, ZEM_ERRKIND_OS, what, errnum, zem_unit, __LINE__);
}

FILE* openRetry(const char* path, const char* mode) {
    FILE* f;
    do {
        f = fopen(path, mode);
    } while (!f && errno == EINTR);
    return f;
}

// Reads one line without its newline; the part beyond kLineCap is dropped. False at the end of the
// file when nothing was read. A NUL byte ends the line's text (binary junk stays harmless).
bool readLine(FILE* f, std::string& line, bool* sawNewline = nullptr) {
    line.clear();
    bool any = false;
    bool nulSeen = false;
    int c;
    while ((c = getc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            // The newline is consumed but not stored; because any is already true, an empty line
            // still counts as a line.
            if (sawNewline) *sawNewline = true;
            return true;
        }
        if (c == '\0') nulSeen = true;
        if (!nulSeen && line.size() < kLineCap) line += char(c);
    }
    if (sawNewline) *sawNewline = false;
    return any;
}

// Reads a decimal int as %d does (leading whitespace, optional sign); false on no digits or overflow.
bool scanInt(const char*& p, int32_t* out) {
    const char* s = p;
    while (*s && isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    if (!isdigit(static_cast<unsigned char>(*s))) return false;
    long long v = 0;
    while (isdigit(static_cast<unsigned char>(*s))) {
        v = v * 10 + (*s++ - '0');
        // The bound INT_MAX + 1 lets "-2147483648" through, while stopping a long run of digits
        // before the long long can overflow.
        if (v > (long long)INT_MAX + 1) return false;
    }
    if (neg) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = int32_t(v);
    p = s;
    return true;
}

bool scanWord(const char*& p, std::string* out) {
    const char* s = p;
    while (*s && isspace(static_cast<unsigned char>(*s)))
        ++s;
    const char* start = s;
    while (*s && !isspace(static_cast<unsigned char>(*s)))
        ++s;
    if (s == start) return false;
    out->assign(start, size_t(s - start));
    p = s;
    return true;
}

struct SiteLine {
    char marker = 0;
    int32_t site = 0, v1 = 0, v2 = 0, v3 = 0;
    std::string node, addr;
    int fields = 0; // values read after the marker ("%d:%d,%d,%d %s %s")
};

// Parses the values after the marker of a site line.
SiteLine parseSite(const char* line) {
    SiteLine s;
    s.marker = line[0];
    if (!line[0]) return s;
    const char* p = line + 1;
    int32_t* ints[] = {&s.site, &s.v1, &s.v2, &s.v3};
    const char seps[] = {':', ',', ','};
    for (int i = 0; i < 4; ++i) {
        if (!scanInt(p, ints[i])) return s;
        ++s.fields;
        if (i < 3) {
            if (*p != seps[i]) return s;
            ++p;
        }
    }
    if (!scanWord(p, &s.node)) return s;
    // Longer names are cut to RC_SITES_NODELEN characters, and that shortened name is the one
    // resolved and compared.
    if (s.node.size() > RC_SITES_NODELEN) s.node.resize(RC_SITES_NODELEN);
    ++s.fields;
    if (scanWord(p, &s.addr)) ++s.fields;
    return s;
}

bool endsWith(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Resolves a node name to its IPv4 addresses (in the resolver's order, without repeats) and its
// canonical name. Names under the reserved "invalid" domain never resolve.
bool resolveNode(const std::string& name, std::vector<std::string>& addrs, std::string& canon) {
    addrs.clear();
    canon.clear();
    // This check happens before the resolver is asked, so these names never reach a lookup.
    if (name.empty() || endsWith(name, ".invalid") || strcasecmp(name.c_str(), "invalid") == 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from returning each address once per type; the loop below
    // still drops repeats across records.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    if (res->ai_canonname) canon = res->ai_canonname;
    for (addrinfo* a = res; a; a = a->ai_next) {
        char buf[INET_ADDRSTRLEN];
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        if (!inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) continue;
        bool dup = false;
        for (const auto& x : addrs)
            dup = dup || x == buf;
        if (!dup) addrs.emplace_back(buf);
    }
    freeaddrinfo(res);
    return !addrs.empty();
}

bool isLocalNode(const std::string& name, const std::string& canon) {
    const char* me = rc_GetMyNode();
    if (!me || !*me) return false;
    if (strcasecmp(name.c_str(), me) == 0) return true;
    // The first label of the canonical name also counts: with a local node "host1", the name "db"
    // with canonical name "host1.example.org" is local.
    std::string label = canon.substr(0, canon.find('.'));
    return !label.empty() && strcasecmp(label.c_str(), me) == 0;
}

struct Node {
    std::string name;
    std::vector<std::string> addrs;
    bool local = false;
};

// Steps shared by both readers: the file's active nodes in order, the port; resolving when asked.
int readSitesFile(std::vector<Node>& nodes, int* port, int* localIndex, bool resolve, zemError* err) {
    nodes.clear();
    if (port) *port = -1;
    if (localIndex) *localIndex = -1;
    char fileName[PATH_MAX];
    // rc_GetSitesFileName has already pushed the reason.
    if (rc_GetSitesFileName(fileName, sizeof fileName, err)) return 1;
    FILE* f = openRetry(fileName, "r");
    if (!f) {
        pushOS(err, "fopen failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    std::string line;
    errno = 0;
    // This reads and discards the transaction-number line; a completely empty file fails here.
    if (!readLine(f, line)) {
        char text[PATH_MAX + 128];
        snprintf(text, sizeof text, "Cannot read from sites file: %s [error: %s]", fileName,
                 ferror(f) ? strerror(errno) : "end of file");
        fclose(f);
        pushText(err, text, RC_ERR_SITES_PARSE);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_PARSE);
        return 1;
    }

    int portValue = -1;
    int linesRead = 0;
    int lineNo = 1;
    // RC_SITES_MAXLINES limits the lines read after the first, whatever they hold, and not just
    // the nodes kept.
    while (linesRead < RC_SITES_MAXLINES && readLine(f, line)) {
        ++linesRead;
        ++lineNo;
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        rc_CompressWhiteSpace(buf.data());
        const char* text = buf.data();
        if (!*text) {
            printf("[%s:%d] Empty Line\n", fileName, lineNo);
            continue;
        }
        // The first valid tag wins, found anywhere in the line and even on demoted or ignored
        // lines. Digits stop once the value passes 65535, so "#ZR_Agent_Port=70000" leaves the
        // port at -1.
        if (portValue < 0) {
            if (const char* tag = strstr(text, kPortTag)) {
                const char* d = tag + strlen(kPortTag);
                long v = 0;
                int digits = 0;
                while (isdigit(static_cast<unsigned char>(*d)) && v <= 65535) {
                    v = v * 10 + (*d++ - '0');
                    ++digits;
                }
                if (digits && v <= 65535) portValue = int(v);
            }
        }
        if (text[0] == '-') continue;
        if (text[0] != '+') {
            printf("[%s:%d] Ignoring this line\n", fileName, lineNo);
            continue;
        }
        SiteLine s = parseSite(text);
        // One malformed active line fails the whole read; a node name is required, but the address
        // field is optional.
        if (s.fields < 5) {
            printf("[%s:%d] Invalid Line... \n", fileName, lineNo);
            char msg[PATH_MAX + 64];
            snprintf(msg, sizeof msg, "[%s:%d] Invalid Line... ", fileName, lineNo);
            fclose(f);
            pushText(err, msg, RC_ERR_SITES_PARSE);
            ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_PARSE);
            return 1;
        }
        if (int(nodes.size()) >= RC_SITES_MAXLINES) continue;
        Node n;
        n.name = s.node;
        if (resolve) {
            std::string canon;
            // An unresolvable node is left out, and the rest of the file is still read.
            if (!resolveNode(n.name, n.addrs, canon)) {
                printf("[%s:%d] Invalid host: (%s)", fileName, lineNo, n.name.c_str());
                fflush(stdout);
                continue;
            }
            n.local = isLocalNode(n.name, canon);
            if (n.local) {
                // The index counts only the nodes kept, so it matches positions in nodes and in
                // rc_GetSites' array.
                if (localIndex && *localIndex < 0) *localIndex = int(nodes.size());
                g_primaryManager = 1;
            }
        }
        nodes.push_back(std::move(n));
    }
    fclose(f);
    if (port) *port = portValue;

    // Zero lines read means the file holds only the transaction-number line.
    if (linesRead == 0) {
        printf("Empty sites file: %s\n", fileName);
        char msg[PATH_MAX + 32];
        snprintf(msg, sizeof msg, "Empty sites file: %s", fileName);
        pushText(err, msg, RC_ERR_SITES_PARSE);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_PARSE);
        return 1;
    }
    if (nodes.empty()) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_ALL_INVALID);
        return 1;
    }
    return 0;
}

void appendItem(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    list += item;
}

// Runs the lock/unlock pair around a writer so that no path leaves the lock behind.
class SitesLock {
public:
    // The lock is taken in the constructor, and the destructor releases it only when it was
    // obtained, so a failed attempt never removes another process's lock file.
    explicit SitesLock(const char* path) : path_(path), held_(rc_LockFile(path) == 0) {}
    ~SitesLock() {
        if (held_) rc_UnlockFile(path_.c_str());
    }
    SitesLock(const SitesLock&) = delete;
    SitesLock& operator=(const SitesLock&) = delete;
    bool held() const { return held_; }

private:
    std::string path_;
    bool held_;
};

void putMsg(char* msg, size_t msgSize, const char* format, const char* arg) {
    if (msg && msgSize) snprintf(msg, msgSize, format, arg);
}

// A writer's failure: the message in the caller's buffer and, with the system's reason, on stderr.
int writerFailure(char* msg, size_t msgSize, const char* format, const char* fileName, int errnum) {
    char text[PATH_MAX + 64];
    snprintf(text, sizeof text, format, fileName);
    putMsg(msg, msgSize, "%s", text);
    if (errnum)
        fprintf(stderr, "%s: %s\n", text, strerror(errnum));
    else
        fprintf(stderr, "%s\n", text);
    return 1;
}

bool validToken(const char* s, size_t limit) {
    size_t n = strnlen(s, limit + 1);
    if (n == 0 || n > limit) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Spaces, control bytes and DEL are refused, so a value cannot split into extra fields of
        // the line written from it; "node a" is rejected.
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

std::string siteFileIn(const char* directory) {
    const char* domain = getenv("ZR_DOMAIN");
    // Same layout as rc_GetSitesFileName, but under the given directory; with ZR_DOMAIN unset the
    // name is "<directory>/config/-sites".
    return std::string(directory) + "/config/" + (domain ? domain : "") + "-sites";
}

} // namespace

int rc_GetSitesFileName(char* out, size_t outSize, zemError* err) {
    const char* dir = getenv("ZR_DIR");
    const char* domain = getenv("ZR_DOMAIN");
    if (out && outSize) out[0] = '\0';
    if (!dir || !*dir || !domain || !*domain) {
        pushText(err, "ZR_DIR or ZR_DOMAIN is not set", RC_ERR_SITES_OPEN);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    int n = snprintf(out, outSize, "%s/config/%s-sites", dir, domain);
    // A name that snprintf had to cut is refused rather than used truncated.
    if (n < 0 || size_t(n) >= outSize) {
        pushText(err, "Sites file name too long", RC_ERR_SITES_OPEN);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    return 0;
}

int rc_GetSitesInfo(int* count, int* localIndex, int* port, char** addressList, char** proxyList,
                    zemError* err) {
    zem_clearError(err);
    if (count) *count = 0;
    if (addressList) *addressList = nullptr;
    if (proxyList) *proxyList = nullptr;
    // The outputs are reset before this check, so any failure leaves null lists and a count of 0.
    if (!count || !localIndex || !port || !addressList || !proxyList) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    std::vector<Node> nodes;
    if (readSitesFile(nodes, port, localIndex, true, err)) return 1;

    std::string addrs, proxies;
    const std::string me = rc_GetMyNode();
    // A non-console process whose own node is in the file lists just the local node, whatever else
    // the file holds.
    if (g_processType != RC_PROCTYPE_CONSOLE && *localIndex >= 0) {
        addrs = proxies = me;
    } else if (nodes.size() == 1) {
        const Node& n = nodes[0];
        if (n.local) {
            addrs = proxies = me;
        } else if (n.addrs.empty()) {
            addrs = proxies = n.name;
        } else {
            for (const auto& a : n.addrs) {
                appendItem(addrs, a);
                appendItem(proxies, n.name + ":" + a);
            }
        }
    } else {
        // Spread the consoles of a domain over its agents.
        std::vector<const Node*> order;
        for (const auto& n : nodes)
            order.push_back(&n);
        // The seed is the current second, so consoles started at different times get different
        // orders.
        std::minstd_rand rng(unsigned(time(nullptr)));
        for (size_t i = 0; i < order.size(); ++i)
            std::swap(order[i], order[rng() % (order.size() - 1)]);
        for (const Node* n : order) {
            if (n->local) {
                appendItem(addrs, me);
                appendItem(proxies, me);
                continue;
            }
            for (const auto& a : n->addrs) {
                appendItem(addrs, a);
                appendItem(proxies, n->name + ":" + a);
            }
        }
    }
    *addressList = strdup(addrs.c_str());
    *proxyList = strdup(proxies.c_str());
    if (!*addressList || !*proxyList) {
        free(*addressList);
        free(*proxyList);
        *addressList = *proxyList = nullptr;
        ZEM_PUSH(err, ZEM_ERRKIND_OS, "Malloc Failed", ENOMEM);
        return 1;
    }
    *count = int(nodes.size());
    return 0;
}

int rc_GetSites(int* count, rc_nodeID** names, zemError* err) {
    zem_clearError(err);
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (!count || !names) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    std::vector<Node> nodes;
    if (readSitesFile(nodes, nullptr, nullptr, false, err)) return 1;
    // readSitesFile fails when no node is kept, so the array here always has at least one entry;
    // the caller owns it.
    auto* out = static_cast<rc_nodeID*>(calloc(nodes.size(), sizeof(rc_nodeID)));
    if (!out) {
        ZEM_PUSH(err, ZEM_ERRKIND_OS, "Malloc Failed", ENOMEM);
        return 1;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        snprintf(out[i].name, sizeof out[i].name, "%s", nodes[i].name.c_str());
    *names = out;
    *count = int(nodes.size());
    return 0;
}

int rc_GetSitesTid(int* number, zemError* err) {
    zem_clearError(err);
    if (!number) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    char fileName[PATH_MAX];
    if (rc_GetSitesFileName(fileName, sizeof fileName, err)) return 1;
    FILE* f = openRetry(fileName, "r");
    if (!f) {
        pushOS(err, "fopen failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    std::string line, word;
    bool ok = readLine(f, line);
    fclose(f);
    const char* p = line.c_str();
    int32_t v = 0;
    // The first word (the tag) is not checked; for example, "KORVEL_SITES_TID 00000042" gives 42.
    if (!ok || !scanWord(p, &word) || !scanInt(p, &v)) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_PARSE);
        return 1;
    }
    *number = v;
    return 0;
}

int rc_SetSitesTid(FILE* file, int number, zemError* err) {
    if (!file) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    if (fseek(file, 0, SEEK_SET) != 0) {
        pushOS(err, "fseek failed", errno);
        return 1;
    }
    std::string first;
    bool hadNewline = false;
    readLine(file, first, &hadNewline);
    // A number of 0 means "advance the current one": 99999999 becomes 0.
    if (number == 0) {
        const char* p = first.c_str();
        std::string word;
        int32_t v = 0;
        if (!scanWord(p, &word) || !scanInt(p, &v)) {
            ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_PARSE);
            return 1;
        }
        number = int((int64_t(v) + 1) % kTidModulo);
    }
    // This brings any value into 0 to 99999999; for example, -5 becomes 99999995.
    number = ((number % kTidModulo) + kTidModulo) % kTidModulo;
    char tid[32];
    snprintf(tid, sizeof tid, "%s %.8d", kTidTag, number);

    // The file's own first line must also be 25 characters long and end in a newline, or the write
    // would not line up with it.
    if (first.size() == kTidLineLen && hadNewline) {
        // Same length: rewritten in place.
        if (fseek(file, 0, SEEK_SET) != 0 || fwrite(tid, 1, kTidLineLen, file) != kTidLineLen ||
            fflush(file) != 0) {
            pushOS(err, "write failed", errno);
            return 1;
        }
        return 0;
    }
    // A first line of another length (written by hand): the file is rewritten with the rest kept, as
    // writing in place would overwrite the start of the next line.
    std::string rest;
    // readLine has already consumed the first line, so the read continues from the second.
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0)
        rest.append(buf, n);
    std::string all = std::string(tid) + "\n" + rest;
    if (fseek(file, 0, SEEK_SET) != 0 || fwrite(all.data(), 1, all.size(), file) != all.size() ||
        fflush(file) != 0 || ftruncate(fileno(file), off_t(all.size())) != 0) {
        pushOS(err, "write failed", errno);
        return 1;
    }
    return 0;
}

// Opens the sites file for a writer: locked, open for update, its transaction number advanced, and
// positioned at the start. On failure returns non-zero with the reason in msg; the lock, when it was
// taken, is released by the caller's optional going out of scope.
static int openForUpdate(char* fileName, size_t nameSize, std::optional<SitesLock>& lock, FILE** out, char* msg,
                  size_t msgSize) {
    zemError err;
    zem_clearError(&err);
    if (rc_GetSitesFileName(fileName, nameSize, &err))
        return writerFailure(msg, msgSize, "Could not open sites file: %s", "(ZR_DIR or ZR_DOMAIN unset)", 0);
    // The lock is a hard link to the file, so a missing file is reported here rather than as a
    // lock failure.
    if (access(fileName, F_OK) != 0)
        return writerFailure(msg, msgSize, "Could not open sites file: %s", fileName, errno);
    // The lock lives in the caller's optional, so it is held until the caller returns, after the
    // caller has closed the file.
    lock.emplace(fileName);
    if (!lock->held()) return writerFailure(msg, msgSize, "Could not lock sites file: %s", fileName, 0);

    FILE* f = openRetry(fileName, "r+");
    if (!f) return writerFailure(msg, msgSize, "Could not open sites file: %s", fileName, errno);
    // Every edit advances the transaction number before the change itself is written.
    if (rc_SetSitesTid(f, 0, &err)) {
        int e = errno;
        fclose(f);
        return writerFailure(msg, msgSize, "Could not update sites file tid: %s", fileName, e);
    }
    // Rewinding lets the caller read again from the transaction-number line.
    fseek(f, 0, SEEK_SET);
    *out = f;
    return 0;
}

int rc_AddSite(const rc_siteInfo* site, char* msg, size_t msgSize) {
    putMsg(msg, msgSize, "%s", "");
    if (!site || !validToken(site->nodeName, RC_SITES_NODELEN) ||
        !validToken(site->nodeAddr, sizeof site->nodeAddr - 1)) {
        putMsg(msg, msgSize, "%s", "Invalid site: node name or address missing or malformed");
        return 1;
    }
    char fileName[PATH_MAX];
    std::optional<SitesLock> lock;
    FILE* f = nullptr;
    if (int rc = openForUpdate(fileName, sizeof fileName, lock, &f, msg, msgSize)) return rc;
    std::string line;
    bool found = false;
    bool lastNewline = true, nl = true;
    // The first line is skipped, but its newline state is still recorded in case it is the only
    // line.
    if (readLine(f, line, &nl)) lastNewline = nl;
    while (readLine(f, line, &nl)) {
        lastNewline = nl;
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        rc_CompressWhiteSpace(buf.data());
        // Demoted lines count too, and names are compared without regard to case, so a demoted
        // node is not added a second time.
        if (buf[0] != '+' && buf[0] != '-') continue;
        SiteLine s = parseSite(buf.data());
        if (s.fields >= 5 && strcasecmp(s.node.c_str(), site->nodeName) == 0) found = true;
    }
    int rc = 0;
    if (!found) {
        char text[160];
        // Fields are separated by single spaces, in the layout parseSite reads back.
        snprintf(text, sizeof text, "+ %d:%d,%d,%d %s %s\n", site->siteNumber, site->value1, site->value2,
                 site->value2, site->nodeName, site->nodeAddr);
        // A last line without its newline would otherwise run into the new one.
        std::string out = lastNewline ? text : std::string("\n") + text;
        if (fseek(f, 0, SEEK_END) != 0 || fwrite(out.data(), 1, out.size(), f) != out.size() ||
            fflush(f) != 0)
            rc = writerFailure(msg, msgSize, "Could not write sites file: %s", fileName, errno);
    }
    // A failing close can mean data that was buffered but not written, so it is reported when no
    // error came earlier.
    if (fclose(f) != 0 && rc == 0)
        rc = writerFailure(msg, msgSize, "Could not write sites file: %s", fileName, errno);
    return rc;
}

int rc_DemoteSite(const char* nodeName, char* msg, size_t msgSize) {
    putMsg(msg, msgSize, "%s", "");
    if (!nodeName || !*nodeName) {
        putMsg(msg, msgSize, "%s", "Invalid site: node name missing");
        return 1;
    }
    char fileName[PATH_MAX];
    std::optional<SitesLock> lock;
    FILE* f = nullptr;
    if (int rc = openForUpdate(fileName, sizeof fileName, lock, &f, msg, msgSize)) return rc;
    std::string line;
    readLine(f, line);
    int rc = 0;
    for (;;) {
        // start is taken before the read, so it points at the first byte of the line as it is on
        // disk.
        long start = ftell(f);
        if (start < 0 || !readLine(f, line)) break;
        long next = ftell(f);
        // Blank and short lines are skipped: a node listed after them is still found.
        if (line.size() < 3) continue;
        // lead is counted on the raw line, not the compressed copy, so it is the '+' byte's true
        // offset in the file.
        size_t lead = 0;
        while (lead < line.size() && isspace(static_cast<unsigned char>(line[lead])))
            ++lead;
        if (lead >= line.size() || line[lead] != '+') continue;
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        rc_CompressWhiteSpace(buf.data());
        SiteLine s = parseSite(buf.data());
        if (s.fields < 5 || strcasecmp(s.node.c_str(), nodeName) != 0) continue;
        // Only the single marker byte is overwritten, so the line keeps its length. The second
        // fseek resumes reading at the next line, and stdio needs that seek between a write and a
        // read. Every matching line is demoted, not only the first.
        if (fseek(f, start + long(lead), SEEK_SET) != 0 || fputc('-', f) == EOF || fflush(f) != 0 ||
            fseek(f, next, SEEK_SET) != 0) {
            rc = writerFailure(msg, msgSize, "Could not write sites file: %s", fileName, errno);
            break;
        }
    }
    if (fclose(f) != 0 && rc == 0)
        rc = writerFailure(msg, msgSize, "Could not write sites file: %s", fileName, errno);
    return rc;
}

int rc_GetSitesFile(const char* directory, char** text, zemError* err) {
    zem_clearError(err);
    if (text) *text = nullptr;
    if (!directory || !text) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    std::string path = siteFileIn(directory);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        pushOS(err, "stat failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    FILE* f = openRetry(path.c_str(), "r");
    if (!f) {
        pushOS(err, "fopen failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    size_t size = size_t(st.st_size);
    // The buffer is sized from stat; bytes the file gains after that call are not read.
    auto* block = static_cast<char*>(mm_Malloc(size + 1));
    if (!block) {
        fclose(f);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_MEMORY);
        return 1;
    }
    size_t got = fread(block, 1, size, f);
    block[got] = '\0'; // a file that shrank meanwhile still gives a terminated text
    fclose(f);
    *text = block;
    return 0;
}

int rc_WriteSitesFile(const char* directory, const char* text, zemError* err) {
    zem_clearError(err);
    if (!directory || !text) {
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_NULL_PARAMS);
        return 1;
    }
    std::string path = siteFileIn(directory);
    size_t len = strlen(text);
    // Short writes are continued until everything is out, and fsync puts the data on disk before
    // the file is closed or renamed.
    auto writeAll = [&](int fd) {
        size_t done = 0;
        while (done < len) {
            ssize_t n = write(fd, text + done, len - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return fsync(fd) == 0;
    };

    // A file that does not exist yet cannot be locked (the lock links to it): create it exclusively.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A newly created file is written directly without a lock, and O_EXCL makes only one creator
    // succeed.
    if (fd >= 0) {
        bool ok = writeAll(fd);
        int e = errno;
        if (close(fd) != 0) ok = false;
        if (!ok) {
            pushOS(err, "write failed", e);
            ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
            return 1;
        }
        return 0;
    }
    if (errno != EEXIST) {
        pushOS(err, "fopen failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    SitesLock lock(path.c_str());
    if (!lock.held()) {
        pushText(err, "Could not lock sites file", RC_ERR_SITES_OPEN);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    struct stat st;
    // The existing permission bits carry over to the replacement.
    mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    std::string tmp = path + ".XXXXXX";
    // The temporary file sits in the same directory, so the rename swaps in the whole new text on
    // the same file system and readers see either the old file or the new one.
    fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        pushOS(err, "fopen failed", errno);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd);
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    // On failure the temporary file is removed and the original file stays as it was.
    if (!ok) {
        unlink(tmp.c_str());
        pushOS(err, "write failed", e);
        ZEM_PUSH_TABLE(err, ZEM_message_table, RC_ERR_SITES_OPEN);
        return 1;
    }
    return 0;
}

int rc_LockFile(const char* path) {
    if (!path || !*path) return 1;
    std::string lockName = std::string(path) + ".lock";
    // With the defaults (20 attempts, 1000 ms apart), the first attempt is immediate and up to 19
    // waits follow, about 19 seconds in all.
    for (int attempt = 0; attempt < g_lockAttempts; ++attempt) {
        if (attempt > 0) {
            struct timespec ts {
                time_t(g_lockIntervalMs / 1000), long(g_lockIntervalMs % 1000) * 1000000L
            };
            // nanosleep writes the time still to wait back into ts, so an interrupted wait resumes
            // for just that remainder.
            while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
            }
        }
        // link fails with EEXIST while another holder's ".lock" name exists, which makes creating
        // the link the test-and-take step.
        if (link(path, lockName.c_str()) == 0) return 0;
        // Only a held lock is worth waiting for; a missing file or a file system without hard
        // links will not change by waiting.
        if (errno != EEXIST && errno != EINTR) return 1;
    }
    return 1;
}

int rc_UnlockFile(const char* path) {
    if (!path || !*path) return -1;
    std::string lockName = std::string(path) + ".lock";
    // Removing the ".lock" name never touches the sites file itself.
    return unlink(lockName.c_str()) == 0 ? 0 : -1;
}

void rc_setLockRetry(int attempts, unsigned intervalMs) {
    // A count of zero or less restores the defaults; an interval of 0 retries without waiting.
    if (attempts <= 0) {
        g_lockAttempts = 20;
        g_lockIntervalMs = 1000;
    } else {
        g_lockAttempts = attempts;
        g_lockIntervalMs = intervalMs;
    }
}

void rc_SetProcessType(int type) {
    // The type decides which branch rc_GetSitesInfo takes for a process whose own node is listed.
    g_processType = type;
}

int rc_IsPrimaryManager() {
    // This is 1 only after a read with resolution (rc_GetSitesInfo) has found the local node among
    // active lines.
    return g_primaryManager;
}
