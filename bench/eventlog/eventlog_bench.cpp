// The event log under bursts of events, with the console in this process and zrsimd playing a
// generated domain:
//   burst     N events (default 1000) pushed within T ms (default 200) on a domain of G groups
//             (default 10,000), with the event log open and again with it closed
//   failover  two nodes fail and then recover on a domain of G groups (default 50,000), with the
//             event log open (node002, node003) and again with it closed (node004, node005)
// For each: the console's CPU time from the first event until the console is idle again, and the
// longest stall of its main thread, seen from inside its event loop as the lateness of a 5 ms timer.
// Goals: a burst costs at most 0.1 s of CPU and stalls nothing over 50 ms; a failover stalls nothing
// over 100 ms.
//
//   bench_eventlog [--only burst,failover] [--groups-burst G] [--groups-failover G] [--events N]
//                  [--ms T]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_console.h"
#include "gui_app.h"
#include "gui_eventLogConsole.h"

namespace {

using namespace zr_bench;

struct Figure {
    std::string what;
    double cpu = 0;
    double stallMs = 0;
    bool done = true;
};

Figure burst(SimDomain& d, StallProbe& probe, int events, int ms, bool logOpen, int round) {
    Figure f;
    f.what = std::string("burst of ") + std::to_string(events) + " events in " + std::to_string(ms) +
             " ms, log " + (logOpen ? "open" : "closed");
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    if (logOpen)
        log->Show();
    else
        log->Hide();
    WaitIdle(500, 30000);
    const std::string text = "burst" + std::to_string(round);
    const std::string last = text + " " + std::to_string(events) + "\n";
    probe.Reset();
    const double c0 = CpuSeconds();
    d.CtlOk("events " + std::to_string(events) + " " + std::to_string(ms) + " " + text);
    // Every event in the buffer, and on screen where the log is open.
    f.done = RunUntil(
        [&] {
            const auto& b = log->Buffer();
            if (b.LineCount() == 0 || !b.Line(0).Text().ends_with(last)) return false;
            return !logOpen || std::string_view(b.Text()).find(last) != std::string_view::npos;
        },
        60000);
    WaitIdle(300, 30000);
    f.cpu = CpuSeconds() - c0;
    f.stallMs = probe.WorstMs();
    return f;
}

Figure failover(SimDomain& d, StallProbe& probe, bool logOpen, const char* action, const char* node1,
                const char* node2) {
    Figure f;
    f.what =
        std::string(action) + " of " + node1 + " and " + node2 + ", log " + (logOpen ? "open" : "closed");
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    if (logOpen)
        log->Show();
    else
        log->Hide();
    WaitIdle(500, 30000);
    probe.Reset();
    const double c0 = CpuSeconds();
    for (const char* node : {node1, node2})
        d.CtlOk(std::string(action) + " " + node);
    // The agents' state changes and events arrive over a few seconds; idle for 1 s means done.
    f.done = WaitIdle(1000, 300000);
    f.cpu = CpuSeconds() - c0; // the idle second at the end is nearly free, and counted
    f.stallMs = probe.WorstMs();
    return f;
}

void print(const Figure& f) {
    printf("%-58s %8.3f %10.1f%s\n", f.what.c_str(), f.cpu, f.stallMs, f.done ? "" : "  (not finished)");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string only = "burst,failover";
    int gBurst = 10000, gFail = 50000, events = 1000, ms = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--only")
            only = argv[i + 1];
        else if (k == "--groups-burst")
            gBurst = atoi(argv[i + 1]);
        else if (k == "--groups-failover")
            gFail = atoi(argv[i + 1]);
        else if (k == "--events")
            events = atoi(argv[i + 1]);
        else if (k == "--ms")
            ms = atoi(argv[i + 1]);
        else {
            fprintf(stderr,
                    "usage: bench_eventlog [--only burst,failover] [--groups-burst G] [--groups-failover G] "
                    "[--events N] [--ms T]\n");
            return 2;
        }
    }
    ConsoleApp app;
    bool ok = true;
    std::vector<Figure> figures;
    auto run = [&](int groups, const std::function<void(SimDomain&, StallProbe&)>& body) {
        SimDomain d("bench_eventlog", groups);
        if (!d.StartConsole()) d.Fail("the console did not start or settle");
        printf("%d groups; %-47s %8s %10s\n", groups, "scenario", "CPU s", "stall ms");
        StallProbe probe;
        body(d, probe);
        d.StopConsole();
    };
    if (only.find("burst") != std::string::npos) {
        run(gBurst, [&](SimDomain& d, StallProbe& probe) {
            for (int round = 1; round <= 3; round++)
                for (bool open : {true, false}) {
                    Figure f = burst(d, probe, events, ms, open, round * 2 + int(open));
                    print(f);
                    if (open) {
                        ok = ok && f.done && f.cpu <= 0.1 && f.stallMs <= 50;
                        figures.push_back(f);
                    }
                }
        });
    }
    if (only.find("failover") != std::string::npos) {
        run(gFail, [&](SimDomain& d, StallProbe& probe) {
            for (bool open : {true, false})
                for (const char* action : {"fail", "recover"}) {
                    // Other nodes with the log closed: groups do not fail back when a node recovers.
                    Figure f = failover(d, probe, open, action, open ? "node002" : "node004",
                                        open ? "node003" : "node005");
                    print(f);
                    if (open) {
                        ok = ok && f.done && f.stallMs <= 100;
                        figures.push_back(f);
                    }
                }
        });
    }
    printf("goals (log open): burst at most 0.1 s CPU and 50 ms stall, failover at most 100 ms stall: %s\n",
           ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
