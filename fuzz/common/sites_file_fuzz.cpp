// The sites-file reader and writers over arbitrary file contents: no crash, no read past a buffer,
// no lock left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rc_sites.h"

namespace {

// g_file stays empty until setUp runs, which is how the first input is recognised.
std::string g_dir, g_file;

void removeDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

// Creates a fresh temporary directory, removed at exit, and points ZR_DIR and ZR_DOMAIN at it, so
// the sites file is config/fz-sites inside it.
void setUp() {
    char tmpl[] = "/tmp/zrfuzz.XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    std::string dir = tmpl;
    g_dir = dir;
    atexit(removeDir);
    mkdir((dir + "/config").c_str(), 0755);
    setenv("ZR_DIR", dir.c_str(), 1);
    setenv("ZR_DOMAIN", "fz", 1);
    g_file = dir + "/config/fz-sites";
    rc_setLockRetry(1, 0);
    // The reader's notices go to standard output; keep the fuzzer's output readable.
    if (!freopen("/dev/null", "w", stdout)) abort();
}

// Replaces the whole file on each input; an empty input leaves an empty file.
void writeFile(const uint8_t* data, size_t size) {
    FILE* f = fopen(g_file.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_file.empty()) setUp();
    writeFile(data, size);

    zemError err;
    int count = 0;
    rc_nodeID* names = nullptr;
    // On a successful read there must be between 1 and RC_SITES_MAXLINES names, each within
    // RC_SITES_NODELEN.
    if (rc_GetSites(&count, &names, &err) == 0) {
        if (count < 1 || count > RC_SITES_MAXLINES) abort();
        for (int i = 0; i < count; ++i)
            if (std::string(names[i].name).size() > RC_SITES_NODELEN) abort();
    }
    // names may still be null here, and free accepts a null pointer.
    free(names);
    int tid = 0;
    rc_GetSitesTid(&tid, &err);

    char msg[RC_MSGBUF_LEN];
    // Demote and add run on whatever the file holds; neither may leave its .lock file behind.
    rc_DemoteSite("nodea", msg);
    rc_siteInfo s{};
    snprintf(s.nodeName, sizeof s.nodeName, "nodeb");
    snprintf(s.nodeAddr, sizeof s.nodeAddr, "10.0.0.2");
    rc_AddSite(&s, msg);
    if (access((g_file + ".lock").c_str(), F_OK) == 0) abort();
    return 0;
}
