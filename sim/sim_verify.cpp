// Rule verification: the rule text is checked by the Perl interpreter in syntax-check mode. It
// runs without a shell, with a time limit, with a minimal environment, in a scratch directory
// that is removed afterwards; the report names the rule instead of the scratch file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "sim.h"

namespace sim {

static constexpr int kVerifyLimitMs = 10000;

// Perl's own words become the report's: a name used once is reported as "Possible typo".
static QString phraseReport(const QString& name, const QString& raw, int exitCode, bool timedOut) {
    QStringList out;
    for (QString line : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("used only once: possible typo"))) {
            line.replace(QLatin1String(": possible typo"), QString());
            line = QStringLiteral("Possible typo: ") + line;
        }
        out << line;
    }
    if (timedOut) out << QStringLiteral("%1: verification did not finish within %2 seconds").arg(name).arg(kVerifyLimitMs / 1000);
    else if (exitCode != 0 && !raw.contains(QLatin1String("had compilation errors")))
        out << QStringLiteral("%1 had compilation errors.").arg(name);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void Sim::verifyRule(const QString& name, const QByteArray& text, std::function<void(const QString&)> done) {
    auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zrsimd-verify-XXXXXX"));
    if (!dir->isValid()) {
        done(QStringLiteral("%1: cannot create a scratch directory for the check\n").arg(name));
        return;
    }
    QString file = dir->filePath(QStringLiteral("rule.pl"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        done(QStringLiteral("%1: cannot write the rule text for the check\n").arg(name));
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
    auto timedOut = std::make_shared<bool>(false);
    auto* limit = new QTimer(p);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, p, [p, timedOut] {
        *timedOut = true;
        p->kill();
    });
    QString shown = name.isEmpty() ? QStringLiteral("rule") : name;
    auto finish = [p, dir, shown, file, done, timedOut](int code) {
        QString raw = QString::fromUtf8(p->readAll());
        raw.replace(file, shown);
        done(phraseReport(shown, raw, code, *timedOut));
        p->deleteLater();
    };
    connect(p, &QProcess::finished, this, [finish](int code, QProcess::ExitStatus) { finish(code); });
    connect(p, &QProcess::errorOccurred, this, [p, shown, done, dir](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        done(QStringLiteral("%1: the rule interpreter could not be started (%2)\n").arg(shown, p->errorString()));
        p->deleteLater();
    });
    p->start(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-c"), QStringLiteral("-w"), file});
    limit->start(kVerifyLimitMs);
}

} // namespace sim
