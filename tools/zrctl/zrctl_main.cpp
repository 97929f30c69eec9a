// zrctl: command line, connection to the domain exactly as the console makes it, and the command.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "gui_connect_core.h"
#include "rc_brand.h"
#include "upm_transport.h"
#include "zrctl.h"

#ifndef ZRCTL_VERSION
#define ZRCTL_VERSION "0"
#endif

namespace {

const char* const ProcessName = "zrconsole"; // the console's identity towards the agents

void usage(FILE* f) {
    fprintf(f, "usage: zrctl [options] COMMAND [ARGS...] [options]\n"
               "\n"
               "The management console's operations from the command line.\n"
               "\n"
               "Options (before or after the command; \"--\" ends them):\n"
               "  -domain, -d NAME   the domain (default: $ZR_DOMAIN)\n"
               "  -connect LIST      comma-separated proxies to try instead of the sites file\n"
               "                     (needs -port); an entry is NODE or NODE:ADDRESS\n"
               "  -port N            agent TCP port (default: the sites file's)\n"
               "  -timeout MS        connection time-out in milliseconds (default 10000); also\n"
               "                     the longest wait for the rest of a message begun\n"
               "  --json             one JSON document per command (JSON lines for watch)\n"
               "  -trace             connection progress and trace lines on standard error\n"
               "  --version          the version of zrctl and of the protocol it speaks\n"
               "  --help, -h         this text\n"
               "\n"
               "Commands:\n");
    size_t width = 0;
    for (const ZrCommand* c = zrctl_commands; c->name; c++)
        width = std::max(width, strlen(c->name) + (c->synopsis[0] ? 1 + strlen(c->synopsis) : 0));
    for (const ZrCommand* c = zrctl_commands; c->name; c++) {
        std::string head = std::string(c->name) + (c->synopsis[0] ? " " : "") + c->synopsis;
        fprintf(f, "  %-*s  %s\n", int(width), head.c_str(), c->summary);
    }
    fprintf(f, "\n"
               "The proxies come from $ZR_DIR/config/<domain>-sites unless -connect is given.\n"
               "Exit status: 0 success, 1 the agent refused, 2 usage error, 3 no proxy could be reached\n"
               "or the connection was lost, 130 and 143 ended by SIGINT and SIGTERM.\n");
}

bool parseInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

// The console's start-up words, told as zrctl's own.
std::string zrctlWords(std::string text) {
    static const struct {
        const char* from;
        const char* to;
    } words[] = {
        {"Unable to start the Management Console.", "zrctl could not connect to the domain."},
        {"Unexpected Management Console Error", "Unexpected zrctl error"},
        {"This Management Console version is not", "This version of zrctl is not"},
        {"zrconsole initialization", "zrctl initialization"},
    };
    for (const auto& w : words) {
        size_t at = text.find(w.from);
        if (at != std::string::npos) text.replace(at, strlen(w.from), w.to);
    }
    return text;
}

// A failed connection's message, in zrctl's words, always opened by the same sentence.
std::string connectFailure(const std::string& text) {
    static const std::string opening = "zrctl could not connect to the domain.";
    std::string t = zrctlWords(text);
    return t.rfind(opening, 0) == 0 ? t : opening + "\n\n" + t;
}

// What the connection sequence tells the user.
struct ConnectUi {
    ZrContext* ctx;
    std::string messages; // shown with the failure (standard error and the JSON document)
};

void cbStatus(void* p, const char* l1, const char* l2) {
    auto* ui = static_cast<ConnectUi*>(p);
    // What the agent waits for is always said; other progress only with -trace.
    bool waiting = strncmp(l1, "Waiting for Agent", 17) == 0;
    if (!waiting && !ui->ctx->trace) return;
    fprintf(ui->ctx->err, "%s%s%s\n", l1, l2[0] ? " " : "", l2);
    fflush(ui->ctx->err);
}
void cbOpen(void* p, int, const char*, const char* l1, const char* l2) {
    cbStatus(p, l1, l2);
}
void cbMessage(void* p, const char* text) {
    auto* ui = static_cast<ConnectUi*>(p);
    if (!ui->messages.empty()) ui->messages += "\n";
    ui->messages += zrctlWords(text);
}
void cbTrace(void* p, const char* text) {
    auto* ui = static_cast<ConnectUi*>(p);
    if (ui->ctx->trace) fputs(text, ui->ctx->err);
}

// The first SIGINT or SIGTERM ends zrctl at once, whatever it waits for (a connection, a reply, a
// message the agent stalls part-way): nothing is left to save, and the agent sees the connection
// close.
void onSignal(int sig) {
    _exit(128 + sig);
}

} // namespace

bool zrctl_isCommandValueOption(const std::string& a) {
    return a == "--params" || a == "--from" || a == "--to" || a == "--node" || a == "--access" ||
           a == "--desc" || a == "--listen" || a == "--class";
}

int main(int argc, char** argv) {
    ZrContext ctx;
    std::string connectList;
    int port = -1;
    int timeoutMs = GUI_CONNECT_TIMEOUT_MS_DEFAULT;
    const char* envDomain = getenv("ZR_DOMAIN");
    if (envDomain) ctx.domain = envDomain;

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // A usage error is a failure too: with --json anywhere on the line it has its document.
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++)
        if (strcmp(argv[i], "--json") == 0 || strcmp(argv[i], "-json") == 0) ctx.json = true;
    auto usageError = [&](const std::string& why) {
        zrctl_reportStartFailure(ctx, nullptr, "zrctl: " + why, ZRCTL_USAGE);
        fprintf(stderr, "Try 'zrctl --help' for more information.\n");
        return ZRCTL_USAGE;
    };

    // Global options anywhere on the line; the rest is the command and its arguments. The value of
    // a command's own option (--params TEXT) is never taken for a global option.
    std::vector<std::string> args;
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (optionsEnd) {
            args.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h" || a == "-help") {
            usage(stdout);
            return ZRCTL_OK;
        } else if (a == "--version" || a == "-version") {
            printf("zrctl %s (protocol %d.%d)\n", ZRCTL_VERSION, int(UPM_PROTOCOL_MAJOR),
                   int(UPM_PROTOCOL_MINOR));
            return ZRCTL_OK;
        } else if (a == "--json" || a == "-json") {
            ctx.json = true;
        } else if (a == "-trace" || a == "--trace") {
            ctx.trace = true;
        } else if (a == "-domain" || a == "--domain" || a == "-d") {
            if (!value(&ctx.domain)) return usageError(a + " needs a domain name");
        } else if (a == "-connect" || a == "--connect") {
            if (!value(&v)) return usageError(a + " needs a list of proxies");
            connectList += (connectList.empty() || v.empty() ? "" : ",") + v;
        } else if (a == "-port" || a == "--port") {
            if (!value(&v) || !parseInt(v, 1, 65535, &port))
                return usageError(a + " needs a port number from 1 to 65535");
        } else if (a == "-timeout" || a == "--timeout") {
            if (!value(&v) || !parseInt(v, 1, 3600000, &timeoutMs))
                return usageError(a + " needs a time-out in milliseconds from 1 to 3600000");
        } else if (!args.empty() && zrctl_isCommandValueOption(a)) {
            args.push_back(a);
            if (i + 1 < argc) args.push_back(argv[++i]);
        } else if (args.empty() && a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usageError("no command given");

    const ZrCommand* cmd = zrctl_findCommand(args[0]);
    if (!cmd) return usageError("unknown command \"" + args[0] + "\"");
    ctx.command = cmd->name;
    std::vector<std::string> cargs(args.begin() + 1, args.end());
    if (int(cargs.size()) < cmd->minArgs || int(cargs.size()) > cmd->maxArgs)
        return usageError(std::string("usage: zrctl ") + cmd->name + " " + cmd->synopsis);
    std::string bad = cmd->check(cargs);
    if (!bad.empty()) return usageError(bad);

    if (!rc_ValidDomainName(ctx.domain.c_str()))
        return usageError("Invalid Domain Name, missing or too long");
    if (!connectList.empty() && port <= 0)
        return usageError("The \"-connect\" option requires that \"-port\" option be specified also.");

    // Standard output carries only the command's result: notices the library prints there (sites
    // file lines, dropped messages) go to standard error instead.
    fflush(stdout);
    int resultFd = dup(1);
    FILE* resultOut = resultFd >= 0 ? fdopen(resultFd, "w") : nullptr;
    if (resultOut) {
        dup2(2, 1);
        ctx.out = resultOut;
    }
    // The library finds the sites file through ZR_DOMAIN, as the console does after -domain.
    setenv("ZR_DOMAIN", ctx.domain.c_str(), 1);

    zemError err;
    UPM_init(ctx.domain.c_str(), ProcessName, &err);
    UPM_setStallLimit(timeoutMs); // -timeout also bounds a message an agent stops sending half-way

    // Connects as the command line says; 0, or the exit status after reporting the failure (on
    // standard error and, with report, as the command's failure document).
    ConnectUi ui{&ctx, ""};
    auto connect = [&](bool report, std::string* why) -> int {
        ui.messages.clear();
        auto fail = [&](const zemError* e, const std::string& message, int status) {
            if (why) *why = message;
            return report ? zrctl_reportStartFailure(ctx, e, message, status) : status;
        };
        GUI_ProxyCandidates cand;
        std::string message;
        if (GUI_BuildProxyCandidates(connectList.c_str(), port, ctx.domain.c_str(), &cand, &message) != 0)
            return fail(nullptr, connectFailure(message), ZRCTL_UNREACHABLE);
        GUI_ConnectCallbacks cb;
        cb.ctx = &ui;
        cb.statusOpen = cbOpen;
        cb.statusUpdate = cbStatus;
        cb.showMessage = cbMessage;
        cb.trace = cbTrace;
        GUI_ConnectParams params;
        params.mode = 0;
        params.timeoutMs = timeoutMs;
        params.domain = ctx.domain.c_str();
        // watch also asks for the rule trace lines.
        params.asyncMask =
            cmd->watch ? (GUI_ASYNC_MASK_INITIAL | GUI_ASYNC_RULE_TRACE_BIT) : GUI_ASYNC_MASK_INITIAL;
        GUI_ConnectResult result;
        int connected = GUI_ConnectToProxiesCore(params, cand.array, cand.count, cb, &result);
        int usedPort = cand.port;
        GUI_FreeProxyCandidates(&cand);
        if (connected) return ZRCTL_OK;
        if (result.outcome == GUI_CONNECT_NO_PROXY)
            return fail(nullptr, connectFailure(GUI_NoActiveAgentsText(ctx.domain.c_str(), usedPort)),
                        ZRCTL_UNREACHABLE);
        // An agent that answered and refused (another domain, another version, an unknown user, a
        // refused request of the sequence) is a refusal; an invalid node name or an agent gone
        // during the attempt means nothing was reached.
        bool reached = result.outcome == GUI_CONNECT_EXIT ||
                       (result.code != 13004 && GUI_ClassifySpecialZEMError(&result.err) != GUI_SPECIAL_LOST);
        std::string said = ui.messages;
        if (said.empty() && zem_newestError(&result.err) == nullptr)
            said = "The Agent refused the connection without giving a reason.";
        return fail(&result.err, connectFailure(said), reached ? ZRCTL_REFUSED : ZRCTL_UNREACHABLE);
    };
    ctx.reconnect = [&](std::string* why) { return connect(false, why) == ZRCTL_OK; };

    // A command that keeps going without its agent (the metrics listener) connects by itself.
    if (!zrctl_connectsItself(*cmd, cargs)) {
        int failed = connect(true, nullptr);
        if (failed != ZRCTL_OK) return failed;
    }

    int status = cmd->run(ctx, cargs);
    UPM_disconnectProxy(0);
    fflush(ctx.out);
    return status;
}
