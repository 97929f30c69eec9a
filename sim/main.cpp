// zrsimd: plays every agent of a domain on the loopback interface.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "sim.h"
#include "sim_ctl.h"
#include "upm_records.h"

#ifndef ZRSIMD_VERSION
// Used by --version when the build defines no version.
#define ZRSIMD_VERSION "0"
#endif

// Write and read ends of the pipe that carries signals into the event loop; -1 until the socket
// pair is made.
static int g_sigFds[2] = {-1, -1};

// Runs as the signal handler, so it only writes one byte to the pipe; the notifier in main reads
// it and does the shutdown work outside the handler.
static void onSignal(int) {
    char c = 1;
    ssize_t n = write(g_sigFds[1], &c, 1);
    (void)n;
}

static void usage(FILE* f) {
    fprintf(f,
            "usage: zrsimd --state FILE [--scenario FILE | --generate PARAMS] [options]\n"
            "       zrsimd --generate PARAMS --out FILE\n"
            "       zrsimd ctl --ctl PATH COMMAND [ARGS...]\n"
            "       zrsimd ctl --ctl PORT --token-file FILE COMMAND [ARGS...]\n"
            "\n"
            "Plays every agent of a domain: node i listens on 127.0.0.i at the domain's port.\n"
            "\n"
            "  --state FILE      the domain model; loaded at start, rewritten (atomically) after\n"
            "                    every change. Created from --scenario or --generate when missing.\n"
            "  --scenario FILE   the scenario (JSON) to start from when the state file is missing\n"
            "  --generate PARAMS generate a domain, e.g. nodes=128,groups=10000,procs=1,ips=1\n"
            "  --out FILE        with --generate: write the scenario and exit\n"
            "  --port N          agent port (default: the scenario's \"port\")\n"
            "  --step-ms N       pace of timed state transitions in ms (default 700)\n"
            "  --ctl PORT|PATH   control channel: local socket path (this user only), or a\n"
            "                    loopback TCP port whose commands need the token written to\n"
            "                    --ctl-token FILE (default: the state file + .ctl-token)\n"
            "  --ctl-token FILE  where the control port's token is written (owner-only)\n"
            "  --addr-prefix P   listen on P1, P2, ... (default 127.0.0.)\n"
            "  --any-user        accept users that are not defined (also: ZR_ANY_USER set)\n"
            "  --sites FILE      write the domain's sites file (nodes at 127.0.0.i, the port)\n"
            "  --version         the version of zrsimd and of the protocol it speaks\n"
            "  --help            this text\n"
            "\n"
            "Control commands (zrsimd ctl --ctl ... COMMAND):\n%s",
            qPrintable(sim::Control::usage()));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    // The ctl form is a client of a running simulator: it forwards a command and never loads a
    // model. Options are recognised only before the first command word, so a --ctl after it is
    // passed on as an argument of the command.
    if (!args.isEmpty() && args[0] == QLatin1String("ctl")) {
        QString where, tokenFile;
        QStringList cmd;
        for (int i = 1; i < args.size(); i++) {
            if (cmd.isEmpty() && args[i] == QLatin1String("--ctl")) {
                if (i + 1 >= args.size()) {
                    fprintf(stderr, "zrsimd ctl: --ctl needs a port or a socket path\n");
                    return 2;
                }
                where = args[++i];
            } else if (cmd.isEmpty() && args[i] == QLatin1String("--token-file")) {
                if (i + 1 >= args.size()) {
                    fprintf(stderr, "zrsimd ctl: --token-file needs the file zrsimd named at start\n");
                    return 2;
                }
                tokenFile = args[++i];
            } else {
                cmd << args[i];
            }
        }
        // Usage errors return 2, and failures to start, listen or save return 1, here and in the
        // server form below.
        if (where.isEmpty()) {
            fprintf(
                stderr,
                "zrsimd ctl: --ctl PORT|PATH is missing: where the simulator's control channel listens\n");
            return 2;
        }
        if (cmd.isEmpty()) {
            fprintf(stderr, "zrsimd ctl: no control command given; the commands are:\n%s",
                    qPrintable(sim::Control::usage()));
            return 2;
        }
        return sim::runCtlClient(where, tokenFile, cmd);
    }

    sim::Options opt;
    QString ctl, ctlToken, out;
    for (int i = 0; i < args.size(); i++) {
        const QString& a = args[i];
        // Takes the next argument as the option's value and advances i past it; a missing value
        // ends the process with status 2.
        auto value = [&](QString* dst) {
            if (i + 1 >= args.size()) {
                fprintf(stderr, "zrsimd: %s needs a value\n", qPrintable(a));
                exit(2);
            }
            *dst = args[++i];
        };
        // Parses the value as a decimal integer within lo..hi inclusive; --port 0 or --step-ms abc
        // both exit with 2.
        auto number = [&](int* dst, int lo, int hi) {
            QString v;
            value(&v);
            bool ok = false;
            int n = v.toInt(&ok);
            if (!ok || n < lo || n > hi) {
                fprintf(stderr, "zrsimd: %s needs a number from %d to %d\n", qPrintable(a), lo, hi);
                exit(2);
            }
            *dst = n;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(stdout);
            return 0;
        } else if (a == QLatin1String("--version")) {
            printf("zrsimd %s (protocol %d.%d)\n", ZRSIMD_VERSION, int(UPM_PROTOCOL_MAJOR),
                   int(UPM_PROTOCOL_MINOR));
            return 0;
        } else if (a == QLatin1String("--state")) value(&opt.statePath);
        else if (a == QLatin1String("--scenario")) value(&opt.scenarioPath);
        else if (a == QLatin1String("--generate")) value(&opt.generate);
        else if (a == QLatin1String("--out")) value(&out);
        else if (a == QLatin1String("--port")) number(&opt.port, 1, 65535);
        else if (a == QLatin1String("--step-ms")) number(&opt.stepMs, 1, 600000);
        else if (a == QLatin1String("--ctl")) value(&ctl);
        else if (a == QLatin1String("--ctl-token")) value(&ctlToken);
        else if (a == QLatin1String("--addr-prefix")) value(&opt.addrPrefix);
        else if (a == QLatin1String("--any-user")) opt.anyUser = true;
        else if (a == QLatin1String("--sites")) value(&opt.sitesPath);
        else {
            fprintf(stderr, "zrsimd: unknown argument %s (see --help)\n", qPrintable(a));
            return 2;
        }
    }
    // The environment variable turns on --any-user even when the flag is absent; nothing turns it
    // off.
    if (qEnvironmentVariableIsSet("ZR_ANY_USER")) opt.anyUser = true;

    // With --out the program only writes a generated scenario and exits; --state and the other
    // server options play no part in this form.
    if (!out.isEmpty()) {
        if (opt.generate.isEmpty()) {
            fprintf(stderr, "zrsimd: --out needs --generate\n");
            return 2;
        }
        sim::Model m;
        QString why;
        if (!sim::generateModel(opt.generate, m, &why) || !m.save(out, &why)) {
            fprintf(stderr, "zrsimd: %s\n", qPrintable(why));
            return 1;
        }
        return 0;
    }
    if (opt.statePath.isEmpty()) {
        usage(stderr);
        return 2;
    }

    // Starting loads or creates the model and opens the listeners; the control channel is set up
    // only after that succeeds.
    sim::Sim s(opt);
    QString why;
    if (!s.start(&why)) {
        fprintf(stderr, "zrsimd: %s\n", qPrintable(why));
        return 1;
    }
    sim::Control control(s);
    // The token path defaults to the state file's name plus .ctl-token and is passed to listen
    // whatever form the control address takes.
    if (ctlToken.isEmpty()) ctlToken = opt.statePath + QStringLiteral(".ctl-token");
    bool ctlIsPort = false;
    // A control address that parses as an integer counts as a TCP port; here that only decides
    // whether the start line names the token file.
    ctl.toInt(&ctlIsPort);
    if (!ctl.isEmpty() && !control.listen(ctl, ctlToken, &why)) {
        fprintf(stderr, "zrsimd: %s\n", qPrintable(why));
        return 1;
    }

    // SIGINT/SIGTERM end the event loop; the model is written on the way out.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_sigFds) != 0) {
        perror("zrsimd: socketpair");
        return 1;
    }
    // The notifier turns the byte written by onSignal into a call on the event loop, where
    // shutdown stops the agents and closes the journal before the loop quits.
    QSocketNotifier sn(g_sigFds[0], QSocketNotifier::Read);
    QObject::connect(&sn, &QSocketNotifier::activated, &app, [&] {
        char c;
        ssize_t n = read(g_sigFds[0], &c, 1);
        (void)n;
        s.shutdown();
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART keeps system calls interrupted by the signal from failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Ignored so a write to a peer that has closed returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    QString ctlNote;
    if (!ctl.isEmpty()) ctlNote = QStringLiteral(", control %1").arg(ctl);
    if (ctlIsPort) ctlNote += QStringLiteral(" (token in %1)").arg(ctlToken);
    printf("zrsimd: domain %s, %d nodes on port %d%s\n", qPrintable(s.model.domain),
           int(s.model.nodeNames().size()), s.port(), qPrintable(ctlNote));
    // Flushed so a process reading stdout through a pipe sees the start line at once.
    fflush(stdout);
    if (!s.startNote().isEmpty()) fprintf(stderr, "zrsimd: %s\n", qPrintable(s.startNote()));
    int rc = app.exec();
    return rc;
}
