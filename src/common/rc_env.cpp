/*
 * Works out the local node name, the user name and the node identifier once per process. Each
 * value is kept in a function-local static string, so the returned pointer stays valid for the
 * life of the process. C++ runs such static initialisation once, even when several threads make
 * the first call at the same time. rc_GetMyNodeID is derived from rc_GetMyNode's kept value, and
 * rc_GetMyNTDomainOrNode returns that same value.
 */
#include "rc_env.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// For example, "Web01.example.com" becomes "web01", and a host name with no dot in its first 30
// characters is cut at 30.
constexpr size_t kHostChars = 30; // characters of the host name that make the node name
constexpr size_t kNodeIdChars = 31;

std::string lowerCopy(const std::string& s, size_t limit) {
    std::string out = s.substr(0, limit);
    for (char& c : out)
        c = char(tolower(static_cast<unsigned char>(c)));
    return out;
}

const char* nodeOverride() {
    const char* v = getenv("ZR_NODE");
    return (v && *v) ? v : nullptr;
}

std::string computeMyNode() {
    if (const char* v = nodeOverride()) return v;
    char host[256];
    if (gethostname(host, sizeof host) != 0) {
        perror("gethostname()");
        return {};
    }
    // gethostname need not terminate a name that was truncated, so the last byte is forced to NUL.
    host[sizeof host - 1] = '\0';
    char node[kHostChars + 1];
    rc_nodeNameFromHost(host, node, sizeof node);
    return node;
}

std::string computeUserName() {
    // getpwuid_r keeps the lookup free of the library's static buffer.
    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system gives no size hint, so 16384 bytes is used instead.
    if (bufSize <= 0) bufSize = 16384;
    std::string buf(size_t(bufSize), '\0');
    struct passwd pw {};
    struct passwd* found = nullptr;
    int rc;
    // On ERANGE the buffer doubles (16384, 32768, and so on) until it reaches 1 MiB; after that
    // the ERANGE result falls through to the fallback name.
    while ((rc = getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE &&
           buf.size() < (1u << 20)) {
        buf.resize(buf.size() * 2);
    }
    // No entry, a lookup error or an empty name all give the fixed name "ZRUSER".
    if (rc != 0 || !found || !found->pw_name || !*found->pw_name) return "ZRUSER";
    return found->pw_name;
}

} // namespace

void rc_nodeNameFromHost(const char* host, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    out[0] = '\0';
    if (!host) return;
    // The dot is searched for only within the first 30 characters, so a dot further along does not
    // shorten the name.
    size_t n = strnlen(host, kHostChars);
    const char* dot = static_cast<const char*>(memchr(host, '.', n));
    if (dot) n = size_t(dot - host);
    // The name is cut again to fit out, which keeps room for the terminating NUL.
    if (n >= outSize) n = outSize - 1;
    for (size_t i = 0; i < n; ++i)
        out[i] = char(tolower(static_cast<unsigned char>(host[i])));
    out[n] = '\0';
}

const char* rc_GetMyNode() {
    static const std::string node = computeMyNode();
    return node.c_str();
}

// ZR_NODE, when set, is already the local node name, so both names come from the one kept value.
const char* rc_GetMyNTDomainOrNode() {
    return rc_GetMyNode();
}

const char* rc_GetUserName() {
    static const std::string user = computeUserName();
    return user.c_str();
}

const char* rc_GetMyNodeID() {
    // When ZR_NODE is set, its value is lower-cased and limited to 31 characters here.
    static const std::string id = lowerCopy(rc_GetMyNode(), kNodeIdChars);
    return id.c_str();
}
