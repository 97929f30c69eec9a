// The pump's keep-alive against an agent busy with something else (a failover): how long one
// pump run takes when the keep-alive is due and the agent answers it only after a delay. The
// pump's time is what the console's event loop waits; the reply is drained after each run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "upm_transport.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

struct timeval g_now {
    2000000, 0
};
void fakeClock(struct timeval* now) {
    *now = g_now;
}

void BM_PumpWithKeepAliveDue(benchmark::State& state) {
    const int agentDelayMs = int(state.range(0));
    AgentPeer peer;
    peer.on(9000, 6, [agentDelayMs](const Request& rq, PeerConnection& c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(agentDelayMs));
        c.reply(rq, cat({be32(5), cstr("")}));
    });
    zemError err;
    UPM_setTimeSource(fakeClock);
    if (connectClient(peer, &err) != 0) {
        state.SkipWithError("cannot connect to the peer");
        return;
    }
    size_t sent = peer.requests().size();
    for (auto _ : state) {
        g_now.tv_sec += 30;
        const auto t0 = std::chrono::steady_clock::now();
        if (UPM_execute(&err) != 0) {
            state.SkipWithError("pump failed");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Outside the measure: the keep-alive went out and its answer is taken off the stream.
        if (!peer.waitForRequests(++sent)) {
            state.SkipWithError("no keep-alive sent");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(agentDelayMs + 20));
        UPM_execute(&err);
    }
    disconnectClient();
    UPM_setTimeSource(nullptr);
}
BENCHMARK(BM_PumpWithKeepAliveDue)->Arg(200)->Arg(1000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
