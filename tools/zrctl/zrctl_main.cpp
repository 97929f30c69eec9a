// zrctl: command line, connection to the domain exactly as the console makes it, and the command.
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

namespace {

const char* const ProcessName = "zrconsole"; // the console's identity towards the agents

void usage(FILE* f) {
    fprintf(f,
            "usage: zrctl [options] COMMAND [ARGS...]\n"
            "\n"
            "The management console's operations from the command line.\n"
            "\n"
            "Options:\n"
            "  -domain, -d NAME   the domain (default: $ZR_DOMAIN)\n"
            "  -connect LIST      comma-separated proxies to try instead of the sites file\n"
            "                     (needs -port); an entry is NODE or NODE:ADDRESS\n"
            "  -port N            agent TCP port (default: the sites file's)\n"
            "  -timeout MS        connection time-out in milliseconds (default 10000)\n"
            "  --json             one JSON document per command (JSON lines for watch)\n"
            "  -trace             connection progress and trace lines on standard error\n"
            "  --help, -h         this text\n"
            "\n"
            "Commands:\n");
    for (const ZrCommand* c = zrctl_commands; c->name; c++) {
        std::string head = std::string(c->name) + (c->synopsis[0] ? " " : "") + c->synopsis;
        fprintf(f, "  %-40s %s\n", head.c_str(), c->summary);
    }
    fprintf(f,
            "\n"
            "The proxies come from $ZR_DIR/config/<domain>-sites unless -connect is given.\n"
            "Exit status: 0 success, 1 the agent refused, 2 usage error, 3 no proxy could be reached.\n");
}

int usageError(const std::string& why) {
    fprintf(stderr, "zrctl: %s\n", why.c_str());
    fprintf(stderr, "Try 'zrctl --help' for more information.\n");
    return ZRCTL_USAGE;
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

struct Ui {
    ZrContext* ctx;
};

void cbStatus(void* p, const char* l1, const char* l2) {
    auto* ctx = static_cast<ZrContext*>(p);
    // What the agent waits for is always said; other progress only with -trace.
    bool waiting = strncmp(l1, "Waiting for Agent", 17) == 0;
    if (!waiting && !ctx->trace) return;
    fprintf(ctx->err, "%s%s%s\n", l1, l2[0] ? " " : "", l2);
    fflush(ctx->err);
}
void cbOpen(void* p, int, const char*, const char* l1, const char* l2) { cbStatus(p, l1, l2); }
void cbMessage(void* p, const char* text) {
    auto* ctx = static_cast<ZrContext*>(p);
    fprintf(ctx->err, "%s\n", text);
    fflush(ctx->err);
}
void cbTrace(void* p, const char* text) {
    auto* ctx = static_cast<ZrContext*>(p);
    if (ctx->trace) fputs(text, ctx->err);
}
void cbAgentError(void* p, const zemError* err) {
    auto* ctx = static_cast<ZrContext*>(p);
    int stored = err->count < ZEM_MAX_ERRORS ? err->count : ZEM_MAX_ERRORS;
    for (int i = 0; i < stored; i++) fprintf(ctx->err, "error %d: %s\n", int(err->entries[i].code), err->entries[i].text);
}

void onSignal(int) { zrctl_stopWatch(); }

} // namespace

int main(int argc, char** argv) {
    ZrContext ctx;
    std::string connectList;
    int port = -1;
    int timeoutMs = GUI_CONNECT_TIMEOUT_MS_DEFAULT;
    std::vector<std::string> rest;
    const char* envDomain = getenv("ZR_DOMAIN");
    if (envDomain) ctx.domain = envDomain;

    int i = 1;
    for (; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h" || a == "-help") {
            usage(stdout);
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
            if (!value(&v) || !parseInt(v, 1, 65535, &port)) return usageError(a + " needs a port number from 1 to 65535");
        } else if (a == "-timeout" || a == "--timeout") {
            if (!value(&v) || !parseInt(v, 1, 3600000, &timeoutMs))
                return usageError(a + " needs a time-out in milliseconds from 1 to 3600000");
        } else if (a.size() > 1 && a[0] == '-' && rest.empty()) {
            return usageError("unknown option " + a);
        } else {
            break;
        }
    }
    for (; i < argc; i++) rest.push_back(argv[i]);
    // Options may also follow the command word.
    std::vector<std::string> args;
    for (size_t k = 0; k < rest.size(); k++) {
        if (rest[k] == "--json") ctx.json = true;
        else if (k > 0 && (rest[k] == "--help" || rest[k] == "-h")) {
            usage(stdout);
            return ZRCTL_OK;
        } else args.push_back(rest[k]);
    }
    if (args.empty()) return usageError("no command given");

    const ZrCommand* cmd = zrctl_findCommand(args[0]);
    if (!cmd) return usageError("unknown command \"" + args[0] + "\"");
    std::vector<std::string> cargs(args.begin() + 1, args.end());
    if (int(cargs.size()) < cmd->minArgs || int(cargs.size()) > cmd->maxArgs)
        return usageError(std::string("usage: zrctl ") + cmd->name + " " + cmd->synopsis);
    std::string bad = cmd->check(cargs);
    if (!bad.empty()) return usageError(bad);
    ctx.command = cmd->name;

    if (!rc_ValidDomainName(ctx.domain.c_str())) return usageError("Invalid Domain Name, missing or too long");
    if (!connectList.empty() && port <= 0)
        return usageError("The \"-connect\" option requires that \"-port\" option be specified also.");

    signal(SIGPIPE, SIG_IGN);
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
    GUI_ProxyCandidates cand;
    std::string message;
    if (GUI_BuildProxyCandidates(connectList.c_str(), port, ctx.domain.c_str(), &cand, &message) != 0) {
        fprintf(stderr, "%s\n", message.c_str());
        return ZRCTL_UNREACHABLE;
    }

    GUI_ConnectCallbacks cb;
    cb.ctx = &ctx;
    cb.statusOpen = cbOpen;
    cb.statusUpdate = cbStatus;
    cb.showMessage = cbMessage;
    cb.trace = cbTrace;
    GUI_ConnectParams params;
    params.mode = 0;
    params.timeoutMs = timeoutMs;
    params.domain = ctx.domain.c_str();
    // watch also asks for the rule trace lines.
    params.asyncMask = cmd->watch ? (GUI_ASYNC_MASK_INITIAL | GUI_ASYNC_RULE_TRACE_BIT) : GUI_ASYNC_MASK_INITIAL;
    GUI_ConnectResult result;
    int connected = GUI_ConnectToProxiesCore(params, cand.array, cand.count, cb, &result);
    int usedPort = cand.port;
    GUI_FreeProxyCandidates(&cand);
    if (!connected) {
        // The reasons as "error CODE: TEXT" lines, newest last.
        if (result.outcome != GUI_CONNECT_NO_PROXY) cbAgentError(&ctx, &result.err);
        switch (result.outcome) {
        case GUI_CONNECT_NO_PROXY:
            fprintf(stderr, "%s\n", GUI_NoActiveAgentsText(ctx.domain.c_str(), usedPort).c_str());
            return ZRCTL_UNREACHABLE;
        case GUI_CONNECT_EXIT: return ZRCTL_REFUSED;
        default:
            // An invalid node name or an agent gone during the attempt: nothing was reached.
            if (result.code == 13004 || result.code / 1000 == 13) return ZRCTL_UNREACHABLE;
            return ZRCTL_REFUSED;
        }
    }
    if (ctx.trace) fprintf(stderr, "Connected to Agent on \"%s\"\n", result.connectedName);

    if (cmd->watch) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }
    int status = cmd->run(ctx, cargs);
    UPM_disconnectProxy(0);
    fflush(ctx.out);
    return status;
}
