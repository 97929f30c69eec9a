// Runs zrsimd as a child process on a free port with a scenario in a scratch directory, drives it
// through its control socket, and talks to it with the client library.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "upm_transport.h"
#include "zem_error.h"

#ifndef ZRSIMD_PATH
#error ZRSIMD_PATH must name the simulator binary
#endif

namespace simtest {

inline QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "sim_integration";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return a;
}

inline int freePort() {
    QTcpServer s;
    // The port must be free on 127.0.0.1 to 127.0.0.3; any loopback address reaches them all.
    if (!s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
    return s.serverPort();
}

class SimProcess {
public:
    SimProcess() { app(); }
    ~SimProcess() { stop(); }

    QString dir() const { return dir_.path(); }
    QString statePath() const { return dir_.filePath(QStringLiteral("state.json")); }
    int port() const { return port_; }
    qint64 pid() const { return proc_ ? proc_->processId() : 0; }
    // Resident memory of the simulator, in kilobytes.
    long rssKb() const {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1;
    }

    // Starts the simulator on the scenario (written once; later starts reuse the state file).
    void start(const QJsonObject& scenario, const QStringList& extra = {}, const QStringList& env = {}) {
        QString scen = dir_.filePath(QStringLiteral("scenario.json"));
        if (!QFile::exists(scen)) {
            QFile f(scen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(scenario).toJson());
        }
        // A port found free can be taken by another test before the simulator binds it; a port
        // chosen here is chosen again when the simulator ends without reporting ready.
        const bool choosePort = port_ == 0;
        for (int attempt = 1;; attempt++) {
            if (choosePort) port_ = freePort();
            proc_ = new QProcess;
            proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.remove(QStringLiteral("ZR_ANY_USER"));
            for (const QString& kv : env) e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
            proc_->setProcessEnvironment(e);
            QStringList args{QStringLiteral("--state"), statePath(), QStringLiteral("--scenario"), scen,
                             QStringLiteral("--port"), QString::number(port_), QStringLiteral("--step-ms"), QStringLiteral("25"),
                             QStringLiteral("--ctl"), ctlPath()};
            proc_->start(QStringLiteral(ZRSIMD_PATH), args + extra);
            ASSERT_TRUE(proc_->waitForStarted(5000));
            const bool ready = proc_->waitForReadyRead(10000);
            if (!ready && choosePort && attempt < 5) {
                proc_->waitForFinished(2000);
                if (proc_->state() == QProcess::NotRunning) {
                    delete proc_;
                    proc_ = nullptr;
                    continue;
                }
            }
            ASSERT_TRUE(ready) << "zrsimd did not report ready";
            break;
        }
        QByteArray line = proc_->readLine();
        ASSERT_TRUE(line.startsWith("zrsimd: domain")) << line.constData();
    }

    void stop(bool hard = false) {
        if (!proc_) return;
        if (proc_->state() != QProcess::NotRunning) {
            if (hard) proc_->kill();
            else proc_->terminate();
            proc_->waitForFinished(10000);
        }
        exitCode_ = proc_->exitCode();
        delete proc_;
        proc_ = nullptr;
    }
    int exitCode() const { return exitCode_; }

    QString ctlPath() const { return dir_.filePath(QStringLiteral("ctl")); }
    // One control command; returns the answer.
    std::string ctl(const QString& cmd) {
        QLocalSocket s;
        s.connectToServer(ctlPath());
        if (!s.waitForConnected(5000)) return "ERROR no control socket";
        s.write(cmd.toUtf8() + '\n');
        QByteArray answer;
        while (s.state() == QLocalSocket::ConnectedState && s.waitForReadyRead(5000)) answer += s.readAll();
        answer += s.readAll();
        return answer.trimmed().toStdString();
    }

private:
    QTemporaryDir dir_;
    QProcess* proc_ = nullptr;
    int port_ = 0;
    int exitCode_ = -1;
};

// Connects the library to the agent at addr as user; returns the error record.
inline zemError connectAs(const char* addr, int port, const char* domain, const char* user) {
    zemError err{};
    UPM_init(domain, "zrconsole", &err);
    snprintf(UPM_authInfo.userName, sizeof UPM_authInfo.userName, "%s", user);
    snprintf(UPM_authInfo.ntDomainOrNode, sizeof UPM_authInfo.ntDomainOrNode, "%s", "console-host");
    UPM_port = port;
    UPM_connectToProxy(addr, 5000, &err);
    return err;
}

inline int32_t newestCode(const zemError& e) {
    const zemErrorCode* c = zem_newestError(&e);
    return c ? c->code : 0;
}

// Runs the pump until pred holds or the time is up.
inline bool pumpUntil(const std::function<bool()>& pred, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        zemError err{};
        if (UPM_isProxyConnected()) UPM_execute(&err);
        if (pred()) return true;
        QThread::msleep(5);
    }
    return pred();
}

} // namespace simtest
