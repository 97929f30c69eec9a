// The two library-side clients of the storm benchmark (bench/storm/storm.py runs them):
//
//   bench_storm_client reader PORT SECONDS   connects and authorises with the library, then drains
//                                            the socket with plain reads and splits frames
//   bench_storm_client pump PORT SECONDS     the library's pump: decodes and dispatches every
//                                            rule state message to a counting callback
//
// Each prints "ready" once it receives asynchronous messages, runs SECONDS, then prints
// "frames N" (rule state messages seen) and exits.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rm.h"
#include "upm_transport.h"

namespace {

long g_frames = 0;
volatile sig_atomic_t g_stop = 0; // SIGTERM ends the run early; the count is still printed

int onRule(rum_ruleSummary*) {
    g_frames++;
    return 0;
}

int32_t be32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

bool isRule(int32_t component) {
    return component == 3 || component == 99;
}

// Reads whatever the socket holds and splits it into frames by the headers' lengths.
void reader(int sock, std::chrono::steady_clock::time_point end) {
    std::vector<unsigned char> buf(1 << 20);
    size_t have = 0;
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = recv(sock, buf.data() + have, buf.size() - have, 0);
        if (n <= 0) break;
        have += size_t(n);
        size_t at = 0;
        while (have - at >= 24) {
            const int32_t len = be32(&buf[at + 20]);
            if (len < 0) return;
            if (have - at < 24 + size_t(len)) {
                if (24 + size_t(len) > buf.size()) buf.resize(24 + size_t(len));
                break;
            }
            if (isRule(be32(&buf[at + 12]))) g_frames++;
            at += 24 + size_t(len);
        }
        memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
}

void pump(int sock, std::chrono::steady_clock::time_point end) {
    zemError err{};
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, 100) < 0) continue;
        if (UPM_execute(&err) != 0) break;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[1], "reader") != 0 && strcmp(argv[1], "pump") != 0)) {
        fprintf(stderr, "usage: bench_storm_client reader|pump PORT SECONDS\n");
        return 2;
    }
    const bool isReader = strcmp(argv[1], "reader") == 0;
    struct sigaction sa {};
    sa.sa_handler = [](int) { g_stop = 1; };
    sigaction(SIGTERM, &sa, nullptr);
    zemError err{};
    if (UPM_init("bench", "zrconsole", &err) != 0) return 1;
    UPM_port = atoi(argv[2]);
    if (UPM_connectToProxy("127.0.0.1", 10000, &err) != 0 || UPM_setAsyncInfo(463, 1000000, &err) != 0) {
        fprintf(stderr, "bench_storm_client: cannot connect: %s\n", err.count ? err.entries[0].text : "?");
        return 1;
    }
    if (!isReader) rum_SetRuleStateCB(onRule, &err);
    printf("ready\n");
    fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(atoi(argv[3]));
    if (isReader)
        reader(UPM_getProxySock(), end);
    else
        pump(UPM_getProxySock(), end);
    printf("frames %ld\n", g_frames);
    fflush(stdout);
    UPM_disconnectProxy(0);
    return 0;
}
