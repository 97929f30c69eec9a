// Decoding cost of a large list reply and the cost of a request round trip, each as a ratio to the
// raw operation it builds on, measured in the same run (counters "ratio"; with repetitions, the
// "spread" rows give (largest - smallest) / median over the repetitions). Goals: decoding at most
// 1.25 times memcpy of the same bytes into the same warmed buffer ("same_buffer" 1 says the two
// wrote the same memory), its ratio steady within 5 % over the repetitions and from run to run.
//
// Round trips run idle (loaded:0) and under a background load that the benchmark starts itself
// (loaded:1: one busy thread per processor, at normal priority).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "mm.h"
#include "rm_records.h"
#include "upm_call.h"
#include "upm_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// (largest - smallest) / median of the repetitions' values.
double spread(const std::vector<double>& v) {
    if (v.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double m = median(v);
    return m > 0 ? (*hi - *lo) / m : 0;
}

constexpr int kRepetitions = 5;

// ---------------------------------------------------------------------------------------------
// 10,000 rule summaries: count, then the records, decoded into one scope as a list reply is.

std::vector<uint8_t> ruleListBytes(size_t n) {
    std::vector<rum_ruleSummary> recs(n);
    for (size_t i = 0; i < n; i++) {
        rum_ruleSummary& r = recs[i];
        memset(&r, 0, sizeof r);
        snprintf(r.rule.name, sizeof r.rule.name, "group-%05zu", i);
        snprintf(r.folder.name, sizeof r.folder.name, "Availability Rules");
        snprintf(r.text64, sizeof r.text64, "resource group number %zu", i);
        r.stateFlags = int32_t(i & 0xff);
        r.ruleType = 2;
        r.resourceState = 3;
        r.flag = 1;
        r.startTime = 1700000000 + int32_t(i);
        r.value = int32_t(i);
        snprintf(r.node, sizeof r.node, "node%zu", i % 128);
    }
    std::vector<uint8_t> out(4);
    zr::wire::Out o(out.data());
    o.u32(uint32_t(n));
    for (const auto& r : recs) {
        size_t at = out.size();
        out.resize(at + sz_rum_ruleSummary(&r));
        hton_rum_ruleSummary(&r, reinterpret_cast<char*>(out.data() + at));
    }
    return out;
}

// The decoder's output goes to a block of its memory scope: one malloc of the records behind the
// scope's block record. The copy gets a block of the same size with its bytes at the same offset,
// so that once warm the allocator hands both the same memory: the two write the same buffer.
constexpr size_t kScopeBlockRecord = 4 * sizeof(void*);

double decodeOnce(const std::vector<uint8_t>& wire, const void** out = nullptr) {
    auto t0 = Clock::now();
    mm_startScope("wire_bench", __LINE__);
    zr::wire::In in(wire.data(), wire.size());
    uint32_t n = in.u32();
    rum_ruleSummary* list = zr::wire::decodeArray<rum_ruleSummary>(in, n);
    if (in.bad || !list) abort();
    mm_assocScope(list, "wire_bench", __LINE__);
    benchmark::DoNotOptimize(list[n - 1].value);
    if (out) *out = list;
    rc_free(list);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double memcpyOnce(const std::vector<uint8_t>& wire, size_t hostBytes, const void** out = nullptr) {
    auto t0 = Clock::now();
    // The same bytes into memory got as the decoder gets its own.
    auto* block = static_cast<char*>(malloc(kScopeBlockRecord + std::max(hostBytes, wire.size())));
    memcpy(block + kScopeBlockRecord, wire.data(), wire.size());
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    if (out) *out = block + kScopeBlockRecord;
    free(block);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Each iteration times one decode and one copy next to each other, in alternating order, after a
// warm-up that brings the buffers into the caches and the allocator to reuse its blocks. The ratio
// is the median of the iterations' own ratios: a pair sees the same machine, so a busy moment of
// another process moves both of its figures, not their ratio.
void BM_RuleSummaryListDecode(benchmark::State& state) {
    constexpr size_t kRecords = 10000;
    const auto wire = ruleListBytes(kRecords);
    const size_t hostBytes = kRecords * sizeof(rum_ruleSummary);
    const void* decodedAt = nullptr;
    const void* copiedAt = nullptr;
    for (int i = 0; i < 50; i++) {
        decodeOnce(wire, &decodedAt);
        memcpyOnce(wire, hostBytes, &copiedAt);
    }
    std::vector<double> dec, cpy, ratio;
    bool decodeFirst = true;
    for (auto _ : state) {
        double d, c;
        if (decodeFirst) {
            d = decodeOnce(wire);
            c = memcpyOnce(wire, hostBytes);
        } else {
            c = memcpyOnce(wire, hostBytes);
            d = decodeOnce(wire);
        }
        decodeFirst = !decodeFirst;
        dec.push_back(d);
        cpy.push_back(c);
        ratio.push_back(d / c);
    }
    state.counters["decode_us"] = benchmark::Counter(median(dec) * 1e6);
    state.counters["memcpy_us"] = benchmark::Counter(median(cpy) * 1e6);
    state.counters["ratio"] = median(ratio);
    state.counters["same_buffer"] = decodedAt == copiedAt ? 1 : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
}
BENCHMARK(BM_RuleSummaryListDecode)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("spread", spread);

// ---------------------------------------------------------------------------------------------
// Round trips over loopback against one minimal agent: it answers the authorisation and replies
// to every other message with a body of the configured size.

bool readAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<uint8_t*>(buf);
    while (n) {
        ssize_t k = recv(fd, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}
bool writeAll(int fd, const void* buf, size_t n) {
    auto* p = static_cast<const uint8_t*>(buf);
    while (n) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}
void putHdr(uint8_t* h, int32_t comp, int32_t req, int32_t len) {
    UPM_msgHdr hdr{};
    UPM_setMessageHeader(&hdr, len, comp, req);
    hton_UPM_msgHdr(&hdr, reinterpret_cast<char*>(h));
}

// One thread serves every connection, so the library's requests and the raw client's meet the
// same code and the same thread, wherever the scheduler puts it.
struct MiniAgent {
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    uint16_t port = 0;
    size_t replySize;
    std::thread thread;

    explicit MiniAgent(size_t reply) : replySize(reply) {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd, 4) != 0 ||
            pipe(stopPipe) != 0)
            abort();
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this] { run(); });
    }
    ~MiniAgent() {
        if (write(stopPipe[1], "x", 1) != 1) abort();
        thread.join();
        close(listenFd);
        close(stopPipe[0]);
        close(stopPipe[1]);
    }
    void run() {
        std::vector<pollfd> fds = {{stopPipe[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
        std::vector<uint8_t> in, out(24 + replySize);
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) break;
            if (fds[1].revents & POLLIN) {
                int fd = accept(listenFd, nullptr, nullptr);
                if (fd >= 0) {
                    int on = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    fds.push_back({fd, POLLIN, 0});
                }
            }
            for (size_t i = 2; i < fds.size(); i++) {
                if (!fds[i].revents) continue;
                if (!serveOne(fds[i].fd, in, out)) {
                    close(fds[i].fd);
                    fds.erase(fds.begin() + long(i--));
                }
            }
        }
        for (size_t i = 2; i < fds.size(); i++)
            close(fds[i].fd);
    }
    bool serveOne(int fd, std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
        uint8_t h[24];
        if (!readAll(fd, h, 24)) return false;
        UPM_msgHdr hdr{};
        ntoh_UPM_msgHdr(reinterpret_cast<char*>(h), &hdr, 24);
        in.resize(size_t(hdr.length));
        if (hdr.length && !readAll(fd, in.data(), in.size())) return false;
        if (hdr.component == ZR_COMP_UPM && hdr.request == UPM_REQ_AUTHORIZE) {
            UPM_authReq rq{};
            ntoh_UPM_authReq(reinterpret_cast<char*>(in.data()), &rq, in.size());
            UPM_authAns ans{};
            UPM_serverAnswerAuth(&rq, 1, &ans);
            std::vector<uint8_t> msg(24 + sz_UPM_authAns(&ans));
            putHdr(msg.data(), hdr.component, hdr.request, int32_t(msg.size() - 24));
            hton_UPM_authAns(&ans, reinterpret_cast<char*>(msg.data() + 24));
            return writeAll(fd, msg.data(), msg.size());
        }
        putHdr(out.data(), hdr.component, hdr.request, int32_t(replySize));
        return writeAll(fd, out.data(), out.size());
    }
};

// A background load: one busy thread per processor, at the benchmark's own priority.
struct BusyLoad {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    explicit BusyLoad(bool on) {
        if (!on) return;
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; i++)
            threads.emplace_back([this] {
                volatile uint64_t x = 1;
                while (!stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 10000; k++)
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
            });
    }
    ~BusyLoad() {
        stop = true;
        for (auto& t : threads)
            t.join();
    }
};

// The raw client's socket gets the options the library gives its own: buffer sizes and no delay.
// The fixed receive buffer alone makes a 16 KiB reply dearer for the kernel to deliver (the default,
// self-tuning one is larger); a raw socket without it measured the buffer size, not the transport.
int rawConnect(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    zemError err;
    if (UPM_setSocketBufferSizes(fd, UPM_SOCKET_BUFFER_SIZE, UPM_SOCKET_BUFFER_SIZE, &err) != 0) abort();
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) abort();
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// A raw ping-pong: one write of header and body, blocking reads of the reply's header and body.
double rawRoundTrip(int fd, std::vector<uint8_t>& msg, std::vector<uint8_t>& reply) {
    auto t0 = Clock::now();
    if (!writeAll(fd, msg.data(), msg.size()) || !readAll(fd, reply.data(), reply.size())) abort();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double libRoundTrip(const std::vector<uint8_t>& body) {
    auto t0 = Clock::now();
    UPM_msgHdr hdr{};
    char* rb = nullptr;
    zemError err;
    if (UPM_exchange(30, 3002, body.data(), body.size(), &hdr, &rb, &err) != 0) abort();
    free(rb);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_RequestRoundTrip(benchmark::State& state) {
    const size_t reqSize = size_t(state.range(0)), replySize = size_t(state.range(1));
    MiniAgent agent(replySize);
    zemError err;
    UPM_init("bench", "zrconsole", &err);
    UPM_port = agent.port;
    if (UPM_connectToProxy("127.0.0.1", 5000, &err) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<uint8_t> body(reqSize, 0x5a);
    // The raw client has its own connection; the two alternate (each first every other time) so
    // that both see the same machine.
    int fd = rawConnect(agent.port);
    std::vector<uint8_t> msg(24 + reqSize, 0x5a), reply(24 + replySize);
    putHdr(msg.data(), 30, 3002, int32_t(reqSize));
    BusyLoad load(state.range(2) != 0);
    for (int i = 0; i < 200; i++) { // warm up both paths and the load
        libRoundTrip(body);
        rawRoundTrip(fd, msg, reply);
    }
    std::vector<double> lib, raw;
    lib.reserve(size_t(state.max_iterations));
    raw.reserve(size_t(state.max_iterations));
    bool libFirst = true;
    for (auto _ : state) {
        if (libFirst) {
            lib.push_back(libRoundTrip(body));
            raw.push_back(rawRoundTrip(fd, msg, reply));
        } else {
            raw.push_back(rawRoundTrip(fd, msg, reply));
            lib.push_back(libRoundTrip(body));
        }
        libFirst = !libFirst;
    }
    close(fd);
    UPM_disconnectProxy(0);

    // Medians: a shared, loaded machine adds long outliers to both sides.
    double l = median(lib), r = median(raw);
    state.counters["lib_us"] = benchmark::Counter(l * 1e6);
    state.counters["raw_us"] = benchmark::Counter(r * 1e6);
    state.counters["ratio"] = l / r;
}
BENCHMARK(BM_RequestRoundTrip)
    ->ArgNames({"req", "reply", "loaded"})
    ->ArgsProduct({{0}, {0}, {0, 1}})
    ->Args({36, 260, 0})
    ->Args({36, 260, 1})
    ->Args({1024, 16384, 0})
    ->Args({1024, 16384, 1})
    ->Iterations(4000)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("spread", spread)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
