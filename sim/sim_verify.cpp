// Rule verification: the rule text is checked by the Perl interpreter in syntax-check mode. A
// syntax check still runs code of the text (BEGIN, UNITCHECK and CHECK blocks, "use" arguments),
// so the interpreter runs confined: in a sandbox (bubblewrap) that sees the system read-only, its
// scratch directory writable and no network, under limits on time, memory, file size and
// processes, in a process group of its own that ends as a whole at the time limit; its report is
// bounded. Where no sandbox can be had, a text that would run code while it is checked is refused
// and nothing runs.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "sim.h"

namespace sim {

static constexpr int kVerifyLimitMs = 10000;
static constexpr qint64 kReportLimit = 64 * 1024;

// Perl's own words become the report's: a name used once is reported as "Possible typo".
static QString phraseReport(const QString& name, const QString& raw, int exitCode, const QString& cut) {
    QStringList out;
    for (QString line : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("used only once: possible typo"))) {
            line.replace(QLatin1String(": possible typo"), QString());
            line = QStringLiteral("Possible typo: ") + line;
        }
        out << line;
    }
    if (!cut.isEmpty())
        out << QStringLiteral("%1: %2").arg(name, cut);
    else if (exitCode != 0 && !raw.contains(QLatin1String("had compilation errors")))
        out << QStringLiteral("%1 had compilation errors.").arg(name);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The sandbox program: ZRSIMD_BWRAP names another one (empty: none), else bwrap from the PATH.
static QString sandboxProgram() {
    if (qEnvironmentVariableIsSet("ZRSIMD_BWRAP")) return qEnvironmentVariable("ZRSIMD_BWRAP");
    for (const char* p : {"/usr/bin/bwrap", "/bin/bwrap", "/usr/local/bin/bwrap"})
        if (QFileInfo(QString::fromLatin1(p)).isExecutable()) return QString::fromLatin1(p);
    return {};
}

static QStringList sandboxArgs(const QString& scratch) {
    return {QStringLiteral("--unshare-all"),
            QStringLiteral("--die-with-parent"),
            QStringLiteral("--new-session"),
            QStringLiteral("--cap-drop"),
            QStringLiteral("ALL"),
            QStringLiteral("--ro-bind"),
            QStringLiteral("/usr"),
            QStringLiteral("/usr"),
            QStringLiteral("--symlink"),
            QStringLiteral("usr/bin"),
            QStringLiteral("/bin"),
            QStringLiteral("--symlink"),
            QStringLiteral("usr/lib"),
            QStringLiteral("/lib"),
            QStringLiteral("--symlink"),
            QStringLiteral("usr/lib64"),
            QStringLiteral("/lib64"),
            QStringLiteral("--ro-bind-try"),
            QStringLiteral("/etc/perl"),
            QStringLiteral("/etc/perl"),
            QStringLiteral("--proc"),
            QStringLiteral("/proc"),
            QStringLiteral("--dev"),
            QStringLiteral("/dev"),
            QStringLiteral("--bind"),
            scratch,
            scratch,
            QStringLiteral("--remount-ro"),
            QStringLiteral("/"),
            QStringLiteral("--chdir"),
            scratch,
            QStringLiteral("--clearenv"),
            QStringLiteral("--setenv"),
            QStringLiteral("PATH"),
            QStringLiteral("/usr/bin:/bin"),
            QStringLiteral("--setenv"),
            QStringLiteral("HOME"),
            scratch,
            QStringLiteral("--setenv"),
            QStringLiteral("LC_ALL"),
            QStringLiteral("C"),
            QStringLiteral("--")};
}

// Whether the sandbox works here (user namespaces may be off); found out once.
static bool sandboxWorks(QString* why) {
    static int works = -1;
    static QString reason;
    if (works < 0) {
        const QString prog = sandboxProgram();
        if (prog.isEmpty() || !QFileInfo(prog).isExecutable()) {
            works = 0;
            reason = QStringLiteral("no sandbox program (bwrap) is installed");
        } else {
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zrsimd-probe-XXXXXX"));
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(prog, sandboxArgs(dir.path()) + QStringList{QStringLiteral("/usr/bin/perl"),
                                                                QStringLiteral("-e"),
                                                                QStringLiteral("print qq(ok)")});
            bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            QByteArray out = p.readAll();
            works = ok && out == "ok" ? 1 : 0;
            if (!works) {
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    p.waitForFinished(1000);
                }
                reason = QStringLiteral("the sandbox (%1) does not run here: %2")
                             .arg(prog, QString::fromLocal8Bit(out.left(200)).trimmed());
            }
        }
    }
    if (why) *why = reason;
    return works == 1;
}

// Without a sandbox: what in a text would make the syntax check run code. Conservative: a word
// that only looks like one of these is refused too.
static QString codeRunAtCheck(const QByteArray& text) {
    static const QRegularExpression blocks(
        QStringLiteral("\\b(BEGIN|UNITCHECK|CHECK|INIT|AUTOLOAD)\\b|_ATTRIBUTES\\b"));
    static const QRegularExpression useWord(QStringLiteral("(?<![$@%&:>\\w])(use|no)\\b"));
    // The forms that pass no expression to a module: pragmas with plain words, and versions.
    static const QRegularExpression plainUse(
        QStringLiteral("\\G(use|no)\\s+((strict|warnings)\\s*(;|'[\\w:\\s]*'\\s*;|\"[\\w:\\s]*\"\\s*;|qw\\s*"
                       "\\([\\w:\\s]*\\)\\s*;)"
                       "|v?\\d[\\d._]*\\s*;)"));
    static const QRegularExpression switches(QStringLiteral("\\A#![^\\n]*perl[^\\n]*\\s-(?!w\\b)"));
    const QString t = QString::fromUtf8(text);
    QRegularExpressionMatch m = blocks.match(t);
    if (m.hasMatch()) return QStringLiteral("\"%1\"").arg(m.captured(0));
    if (switches.match(t).hasMatch()) return QStringLiteral("interpreter switches on its first line");
    for (auto it = useWord.globalMatch(t); it.hasNext();) {
        QRegularExpressionMatch u = it.next();
        if (!plainUse.match(t, u.capturedStart()).hasMatch())
            return QStringLiteral("\"%1\" at offset %2").arg(u.captured(1)).arg(u.capturedStart());
    }
    return {};
}

// Processes this account runs now, so that the limit on processes leaves room for a few more only.
static rlim_t processesOfThisUser() {
    rlim_t n = 0;
    const QString uid = QString::number(getuid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit()) continue;
        QFile st(QStringLiteral("/proc/%1/status").arg(pid));
        if (!st.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : st.readAll().split('\n'))
            if (line.startsWith("Uid:")) {
                if (line.mid(4).simplified().split(' ').value(0) == uid.toLatin1()) n++;
                break;
            }
    }
    return n;
}

void Sim::verifyRule(const QString& name, const QByteArray& text, std::function<void(const QString&)> done) {
    const QString shown = name.isEmpty() ? QStringLiteral("rule") : name;
    QString noSandbox;
    const bool confined = sandboxWorks(&noSandbox);
    if (!confined) {
        const QString what = codeRunAtCheck(text);
        if (!what.isEmpty()) {
            trace(QStringLiteral("verification of %1 refused: %2 and %3").arg(shown, noSandbox, what));
            done(QStringLiteral(
                     "%1: not checked: the text has code that runs while it is checked (%2), and this "
                     "simulator cannot confine the check (%3).\n")
                     .arg(shown, what, noSandbox));
            return;
        }
    }
    auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zrsimd-verify-XXXXXX"));
    if (!dir->isValid()) {
        done(QStringLiteral("%1: cannot create a scratch directory for the check\n").arg(shown));
        return;
    }
    QString file = dir->filePath(QStringLiteral("rule.pl"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        done(QStringLiteral("%1: cannot write the rule text for the check\n").arg(shown));
        return;
    }
    f.close();
    auto* p = new QProcess(this);
    p->setWorkingDirectory(dir->path());
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), dir->path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p->setProcessEnvironment(env);
    // In the child before it runs the program: its own process group, and the limits.
    const rlim_t nproc = processesOfThisUser() + 16;
    p->setChildProcessModifier([nproc] {
        setsid();
        auto limit = [](int res, rlim_t v) {
            struct rlimit rl {
                v, v
            };
            setrlimit(res, &rl);
        };
        limit(RLIMIT_CPU, kVerifyLimitMs / 1000);
        limit(RLIMIT_AS, rlim_t(1) << 30);
        limit(RLIMIT_FSIZE, rlim_t(1) << 20);
        limit(RLIMIT_CORE, 0);
        if (getuid() != 0)
            limit(RLIMIT_NPROC, nproc); // not enforced for root; the sandbox's own namespace is
    });
    struct Run {
        QByteArray out;
        QString cut; // why the check was ended early
        qint64 pgid = 0;
        bool finished = false;
    };
    auto run = std::make_shared<Run>();
    auto endGroup = [run] {
        if (run->pgid > 0) ::kill(-pid_t(run->pgid), SIGKILL);
    };
    auto* limit = new QTimer(p);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, p, [run, endGroup] {
        run->cut = QStringLiteral("verification did not finish within %1 seconds").arg(kVerifyLimitMs / 1000);
        endGroup();
    });
    connect(p, &QProcess::readyRead, p, [p, run, endGroup] {
        const QByteArray more = p->readAll();
        if (!run->cut.isEmpty()) return;
        run->out += more.left(kReportLimit - run->out.size());
        if (run->out.size() >= kReportLimit) {
            run->cut =
                QStringLiteral("the report was cut at %1 KB and the check ended").arg(kReportLimit / 1024);
            endGroup();
        }
    });
    auto finish = [p, dir, shown, file, done, run, endGroup](int code) {
        if (run->finished) return;
        run->finished = true;
        endGroup(); // whatever the check left behind in its group goes with it
        const QByteArray more = p->readAll();
        if (run->cut.isEmpty()) run->out += more.left(kReportLimit - run->out.size());
        QString raw = QString::fromUtf8(run->out);
        raw.replace(file, shown);
        done(phraseReport(shown, raw, code, run->cut));
        p->deleteLater();
    };
    connect(p, &QProcess::finished, this, [finish](int code, QProcess::ExitStatus) { finish(code); });
    connect(p, &QProcess::errorOccurred, this, [p, shown, done, dir, run](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || run->finished) return;
        run->finished = true;
        done(QStringLiteral("%1: the rule interpreter could not be started (%2)\n")
                 .arg(shown, p->errorString()));
        p->deleteLater();
    });
    const QStringList perl{QStringLiteral("/usr/bin/perl"), QStringLiteral("-c"), QStringLiteral("-w"), file};
    if (confined)
        p->start(sandboxProgram(), sandboxArgs(dir->path()) + perl);
    else
        p->start(perl[0], perl.mid(1));
    run->pgid = p->processId();
    limit->start(kVerifyLimitMs);
}

} // namespace sim
