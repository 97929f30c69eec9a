/*
 * Runs the simulator's control channel, which injects faults and other changes into a running Sim,
 * together with the command-line client that talks to it. listen opens either a local socket
 * limited to the current user or, for a numeric address, a localhost TCP port whose clients must
 * first send a random token written to a file. serve reads one command line per connection;
 * execute maps it onto Sim calls and fault flags; the model is saved; and the answer is written
 * before the connection closes. runCtlClient sends one line, prints the answer and returns 0, 1 or
 * 2 as the exit status.
 */
#include "sim_ctl.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "apm_records.h"
#include "sim.h"

namespace sim {

Control::Control(Sim& sim, QObject* parent) : QObject(parent), sim_(sim) {}

// The command names here are the ones execute compares against after lowercasing; help is accepted
// but not listed, and commands absent here may still be answered by ipmControl.
QString Control::usage() {
    return QStringLiteral(
        "fail NODE              fail a node: its agent stops, its groups fail over\n"
        "recover NODE           bring a failed node back (its agent restarts)\n"
        "kill NODE              kill one node's agent: listener and connections close\n"
        "restart NODE           restart a killed agent\n"
        "drop                   drop every client connection\n"
        "stall [MS]             send the next reply's header, hold its body and everything after\n"
        "                       it on that connection MS ms (0: forever)\n"
        "malformed [KIND]       send every client one malformed frame: truncated (default),\n"
        "                       garbage or hugelen\n"
        "malformed interleave [MS]  the next reply's header, then frames pushed meanwhile, then\n"
        "                       its body after MS ms (default 200)\n"
        "failnic NODE IF        a NIC stops answering: its addresses fail over to its standby\n"
        "                       NIC (NIC to NIC) or their path fails\n"
        "recovernic NODE IF     the NIC answers again, its failed addresses with it\n"
        "failproc CLASS/PROC    fail a running process where it runs\n"
        "wait NODE TEXT...      the node's agent reports state 4, waiting for TEXT\n"
        "ready NODE             the node's agent reports state 5 again\n"
        "event [SEVERITY] TEXT  post an event (severity 0-4, default 3)\n"
        "events N MS TEXT       post N events \"TEXT 1\" to \"TEXT N\" (severity 3) spread over MS ms\n"
        "storm N T              N group state changes per second for T seconds\n"
        "refuse-trigger NAME|off  creating the trigger NAME fails (5011) until turned off\n"
        "status                 counts of nodes, groups, connections; storm progress\n"
        "dump                   the model as JSON\n");
}

// The token file: created afresh, owner-only, never through a link someone else left there.
static bool writeToken(const QString& path, const QByteArray& token, QString* why) {
    // unlink removes any file left at the path, so that O_CREAT | O_EXCL can create a new one. If
    // something appears there again before open, open fails rather than reusing it.
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why)
            *why = QStringLiteral("control token file %1: %2")
                       .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const QByteArray line = token + '\n';
    // fchmod sets exactly 0600 whatever the umask did to the open mode. A short write counts as a
    // failure.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
    // close runs even after a failed write, and a failing close fails the whole call too.
    ok = ::close(fd) == 0 && ok;
    if (!ok && why) *why = QStringLiteral("control token file %1: cannot be written").arg(path);
    return ok;
}

// Sizes that differ and an empty value both return false at once, so an empty line never passes
// for the token.
static bool sameToken(const QByteArray& a, const QByteArray& b) {
    // Compared in constant time, so that the answer's timing tells nothing about the token.
    if (a.size() != b.size() || a.isEmpty()) return false;
    // d ORs together the XOR of every byte pair; a single differing bit anywhere stays set until
    // the end.
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); i++)
        d |= uchar(a[i]) ^ uchar(b[i]);
    return d == 0;
}

// A relative name is resolved against the current working directory, in both listen and
// runCtlClient, so server and client reach the same socket when they start from the same
// directory.
QString ctlSocketPath(const QString& where) {
    return QFileInfo(where).absoluteFilePath();
}

// A numeric address such as "8080" selects TCP on localhost; anything else is a local socket path.
bool Control::listen(const QString& where, const QString& tokenPath, QString* why) {
    bool numeric = false;
    int port = where.toInt(&numeric);
    if (numeric) {
        // 32 random bytes from the system generator become a 64-character hex token. The token is
        // written to its file before the port opens, so a failing write leaves no listener.
        QByteArray raw(32, '\0');
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                             reinterpret_cast<quint32*>(raw.data() + raw.size()));
        token_ = raw.toHex();
        if (!writeToken(tokenPath, token_, why)) return false;
        tcp_ = new QTcpServer(this);
        if (!tcp_->listen(QHostAddress::LocalHost, quint16(port))) {
            if (why) *why = QStringLiteral("control port %1: %2").arg(port).arg(tcp_->errorString());
            return false;
        }
        // Every pending connection is served, since one signal can stand for several.
        connect(tcp_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = tcp_->nextPendingConnection()) serve(s);
        });
        return true;
    }
    const QString path = ctlSocketPath(where);
    // Removes a socket file left by an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(path);
    local_ = new QLocalServer(this);
    local_->setSocketOptions(QLocalServer::UserAccessOption); // only this user may drive the faults
    if (!local_->listen(path)) {
        if (why) *why = QStringLiteral("control socket %1: %2").arg(where, local_->errorString());
        return false;
    }
    connect(local_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = local_->nextPendingConnection()) serve(s);
    });
    return true;
}

// Each connection carries at most one command: its readyRead handler is disconnected once a
// command or a wrong token has been read.
void Control::serve(QIODevice* dev) {
    // Over TCP the first line is the token; its property says that it has been given.
    const bool needsToken = qobject_cast<QTcpSocket*>(dev) != nullptr;
    // Writes the answer with a trailing newline, then closes the connection. The socket is deleted
    // at once if it is already unconnected, otherwise when it reports disconnected.
    auto finish = [dev](const QByteArray& text) {
        QByteArray answer = text;
        if (!answer.endsWith('\n')) answer += '\n';
        dev->write(answer);
        if (auto* t = qobject_cast<QTcpSocket*>(dev)) {
            t->disconnectFromHost();
            if (t->state() == QAbstractSocket::UnconnectedState)
                t->deleteLater();
            else
                connect(t, &QTcpSocket::disconnected, t, &QObject::deleteLater);
        } else if (auto* l = qobject_cast<QLocalSocket*>(dev)) {
            l->disconnectFromServer();
            if (l->state() == QLocalSocket::UnconnectedState)
                l->deleteLater();
            else
                connect(l, &QLocalSocket::disconnected, l, &QObject::deleteLater);
        }
    };
    // The flag lives behind a shared pointer so that the handler, which captures by value, can
    // change it across readyRead calls.
    auto tokenGiven = std::make_shared<bool>(!needsToken);
    connect(dev, &QIODevice::readyRead, this, [this, dev, finish, tokenGiven] {
        while (dev->isOpen()) {
            if (!dev->canReadLine()) {
                // Without a complete line, more than 64 KiB of buffered input ends the connection
                // with no answer.
                if (dev->bytesAvailable() > 65536) dev->deleteLater();
                return;
            }
            // trimmed drops the trailing newline, and a carriage return, so the token compares
            // byte for byte.
            QByteArray line = dev->readLine().trimmed();
            if (!*tokenGiven) {
                if (!sameToken(line, token_)) {
                    sim_.trace(QStringLiteral("control: a command without the right token was refused"));
                    disconnect(dev, &QIODevice::readyRead, this, nullptr);
                    finish("ERROR the control channel needs its token (zrsimd ctl --token-file FILE)");
                    return;
                }
                *tokenGiven = true;
                // The token line and the command may arrive in one read, so the loop goes on to
                // the next line.
                continue;
            }
            disconnect(dev, &QIODevice::readyRead, this, nullptr);
            // Splits on single spaces and skips empty parts: "fail  n1" gives ["fail", "n1"].
            QStringList args = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QByteArray answer = execute(args).toUtf8();
            sim_.saveNow(); // what the command changed is durable before it is answered
            finish(answer);
            return;
        }
    });
}

// Returns the answer text, beginning with OK or ERROR, or whatever ipmControl returns for commands
// not handled here.
QString Control::execute(const QStringList& args) {
    if (args.isEmpty()) return QStringLiteral("ERROR no command\n") + usage();
    // Only the command word is lowercased, so "FAIL n1" works while node and process names keep
    // their case.
    const QString cmd = args[0].toLower();
    // Returns an empty string and sets *node when the second argument names a node in the model,
    // otherwise the error answer.
    auto needNode = [&](QString* node) -> QString {
        if (args.size() < 2) return QStringLiteral("ERROR %1 needs a node name").arg(cmd);
        *node = args[1];
        if (!sim_.model.has(QStringLiteral("nodes"), *node)) return QStringLiteral("ERROR no node \"%1\"").arg(*node);
        return {};
    };
    QString node, err;
    if (cmd == QLatin1String("fail")) {
        if (!(err = needNode(&node)).isEmpty()) return err;
        // fail and kill differ only in the second argument passed to failNode; recover and restart
        // both call recoverNode.
        sim_.failNode(node, 3);
        return QStringLiteral("OK node %1 failed").arg(node);
    }
    if (cmd == QLatin1String("recover")) {
        if (!(err = needNode(&node)).isEmpty()) return err;
        sim_.recoverNode(node);
        return QStringLiteral("OK node %1 recovered").arg(node);
    }
    if (cmd == QLatin1String("kill")) {
        if (!(err = needNode(&node)).isEmpty()) return err;
        sim_.failNode(node, 4);
        return QStringLiteral("OK agent on %1 killed").arg(node);
    }
    if (cmd == QLatin1String("restart")) {
        if (!(err = needNode(&node)).isEmpty()) return err;
        sim_.recoverNode(node);
        return QStringLiteral("OK agent on %1 restarted").arg(node);
    }
    if (cmd == QLatin1String("drop")) {
        int n = sim_.connectionCount();
        sim_.dropAllConnections();
        return QStringLiteral("OK dropped %1 connections").arg(n);
    }
    if (cmd == QLatin1String("stall")) {
        bool ok = true;
        // ok starts true so that a missing argument passes, giving 0, which the usage text
        // describes as forever; "stall abc" and "stall -5" are refused.
        int ms = args.size() > 1 ? args[1].toInt(&ok) : 0;
        if (!ok || ms < 0) return QStringLiteral("ERROR stall needs milliseconds >= 0");
        sim_.faults.stallNext = 1;
        sim_.faults.stallMs = ms;
        return QStringLiteral("OK next reply stalls after its header");
    }
    if (cmd == QLatin1String("malformed")) {
        // With no argument the kind is truncated. interleave only sets a fault for the next reply
        // and sends nothing now.
        QString kind = args.size() > 1 ? args[1] : QStringLiteral("truncated");
        if (kind == QLatin1String("interleave")) {
            bool ok = true;
            int ms = args.size() > 2 ? args[2].toInt(&ok) : 200;
            if (!ok || ms < 1 || ms > 600000)
                return QStringLiteral("ERROR interleave needs milliseconds from 1 to 600000");
            sim_.faults.interleaveNext = 1;
            sim_.faults.interleaveMs = ms;
            return QStringLiteral("OK the next reply's body follows pushed frames after %1 ms").arg(ms);
        }
        std::vector<uint8_t> body;
        // The truncated frame keeps the component and message numbers set here; garbage replaces
        // both with 4242 and sends 16 bytes of 0xFF.
        int32_t comp = ZR_COMP_NM, msg = 3010;
        if (kind == QLatin1String("truncated")) {
            body.assign(10, 0x41); // a node summary needs 208 bytes
        } else if (kind == QLatin1String("garbage")) {
            comp = 4242;
            msg = 4242;
            body.assign(16, 0xFF);
        } else if (kind != QLatin1String("hugelen")) {
            return QStringLiteral("ERROR unknown kind \"%1\" (truncated, garbage, hugelen, interleave)")
                .arg(kind);
        }
        int n = 0;
        for (Agent* a : sim_.agents())
            for (Conn* c : a->connections()) {
                // Connections without a socket are skipped and not counted in the answer.
                if (!c->sock) continue;
                n++;
                if (kind == QLatin1String("hugelen")) {
                    // A header announcing far more than will ever come, then the end of the connection.
                    uint8_t h[24] = {0, 0, 0, 0,  0, 4, 0,    7,    0,    0,    0,    0,
                                     0, 0, 0, 30, 0, 0, 0x0B, 0xC2, 0x7F, 0xFF, 0xFF, 0xF0};
                    sim_.write(*c, QByteArray(reinterpret_cast<const char*>(h), 24));
                    // The socket is closed right after the header, except when c->holding is set.
                    if (!c->holding) c->sock->disconnectFromHost();
                } else {
                    sim_.sendFrame(*c, 0, comp, msg, body.data(), body.size());
                }
            }
        return QStringLiteral("OK malformed frame (%1) sent to %2 connections").arg(kind).arg(n);
    }
    if (cmd == QLatin1String("failproc")) {
        if (args.size() != 2 || !args[1].contains(QLatin1Char('/')))
            return QStringLiteral("ERROR failproc needs CLASS/PROC");
        const QString key = args[1];
        Obj* p = sim_.model.find(QStringLiteral("procs"), key);
        if (!p) return QStringLiteral("ERROR no process \"%1\"").arg(key);
        // A process with no state reads as APM_PROC_STOPPED and is therefore refused as not
        // running.
        if (!apm_procIsActive(p->i("state", APM_PROC_STOPPED)))
            return QStringLiteral("ERROR process \"%1\" is not running").arg(key);
        const QString node = p->str("node");
        // The process's state changes in the model and is announced through notify and a severity
        // 1 event whose source is the CLASS/PROC key.
        p->set("state", APM_PROC_FAILED);
        sim_.notify(QStringLiteral("procs"), key);
        sim_.postEvent(1, QStringLiteral("Process \"%1\" failed on node \"%2\".").arg(key, node), key);
        return QStringLiteral("OK process %1 failed on %2").arg(key, node);
    }
    if (cmd == QLatin1String("wait") || cmd == QLatin1String("ready")) {
        if (!(err = needNode(&node)).isEmpty()) return err;
        Agent* a = sim_.agent(node);
        // A node can exist in the model without an agent, which is refused here.
        if (!a) return QStringLiteral("ERROR no agent on %1").arg(node);
        if (cmd == QLatin1String("wait")) {
            if (args.size() < 3) return QStringLiteral("ERROR wait needs what the agent waits for");
            a->state = 4;
            // The rest of the line is joined with single spaces: "wait n1 disk check" waits for
            // "disk check".
            a->waitingFor = args.mid(2).join(QLatin1Char(' '));
            return QStringLiteral("OK agent on %1 waits for \"%2\"").arg(node, a->waitingFor);
        }
        a->state = 5;
        a->waitingFor.clear();
        return QStringLiteral("OK agent on %1 ready").arg(node);
    }
    if (cmd == QLatin1String("event")) {
        int sev = 3;
        int first = 1;
        bool isNum = false;
        // A number is taken as the severity only when text follows it: "event 2" posts "2" at
        // severity 3, "event 2 hi" posts "hi" at 2, and "event 9 hi" is refused.
        if (args.size() > 2) {
            int v = args[1].toInt(&isNum);
            if (isNum) {
                if (v < 0 || v > 4) return QStringLiteral("ERROR severity must be 0 to 4");
                sev = v;
                first = 2;
            }
        }
        if (args.size() <= first) return QStringLiteral("ERROR event needs a text");
        sim_.postEvent(sev, args.mid(first).join(QLatin1Char(' ')), QStringLiteral("zrsimd:ctl"));
        return QStringLiteral("OK event posted");
    }
    if (cmd == QLatin1String("events")) {
        bool ok1 = false, ok2 = false;
        const int n = args.size() > 1 ? args[1].toInt(&ok1) : 0;
        const int ms = args.size() > 2 ? args[2].toInt(&ok2) : -1;
        if (!ok1 || !ok2 || n <= 0 || n > 100000 || ms < 0 || ms > 600000 || args.size() < 4)
            return QStringLiteral("ERROR events needs N (1-100000), MS (0-600000) and a text");
        const QString text = args.mid(3).join(QLatin1Char(' '));
        // Event i fires at ms*i/n, computed in 64 bits because 100000 * 600000 overflows an int.
        // With n = 4 and ms = 1000 the events fire at 0, 250, 500 and 750 ms, and the answer
        // returns before any of them is posted.
        for (int i = 0; i < n; i++)
            QTimer::singleShot(int(qint64(ms) * i / n), this, [this, text, i] {
                sim_.postEvent(3, QStringLiteral("%1 %2").arg(text).arg(i + 1), QStringLiteral("zrsimd:ctl"));
            });
        return QStringLiteral("OK %1 events over %2 ms").arg(n).arg(ms);
    }
    if (cmd == QLatin1String("storm")) {
        bool ok1 = false, ok2 = false;
        int n = args.size() > 1 ? args[1].toInt(&ok1) : 0;
        int t = args.size() > 2 ? args[2].toInt(&ok2) : 0;
        if (!ok1 || !ok2 || n <= 0 || t <= 0 || n > 1000000 || t > 3600)
            return QStringLiteral("ERROR storm needs N (1-1000000) and T (1-3600 seconds)");
        sim_.startStorm(n, t);
        return QStringLiteral("OK storm of %1 changes per second for %2 s").arg(n).arg(t);
    }
    if (cmd == QLatin1String("refuse-trigger")) {
        if (args.size() != 2) return QStringLiteral("ERROR refuse-trigger needs a trigger name or off");
        // "off" clears the name; any other word becomes the one trigger name that is refused.
        sim_.faults.refuseTrigger = args[1] == QLatin1String("off") ? QString() : args[1];
        return sim_.faults.refuseTrigger.isEmpty()
                   ? QStringLiteral("OK triggers are created again")
                   : QStringLiteral("OK creating trigger %1 fails").arg(sim_.faults.refuseTrigger);
    }
    if (cmd == QLatin1String("status")) {
        int groups = 0, online = 0;
        // Rules of type 2 (1 when absent) count as groups, and those with state 2 (4 when absent)
        // count as online.
        for (const auto& [k, o] : sim_.model.kind(QStringLiteral("rules")))
            if (o.i("type", 1) == 2) {
                groups++;
                if (o.i("state", 4) == 2) online++;
            }
        return QStringLiteral("OK nodes=%1 groups=%2 online=%3 connections=%4 storm=%5 sent=%6")
            .arg(sim_.model.kind(QStringLiteral("nodes")).size())
            .arg(groups)
            .arg(online)
            .arg(sim_.connectionCount())
            .arg(sim_.stormRunning() ? 1 : 0)
            .arg(sim_.stormSent());
    }
    if (cmd == QLatin1String("dump"))
        return QString::fromUtf8(QJsonDocument(sim_.model.toJson()).toJson(QJsonDocument::Indented));
    if (cmd == QLatin1String("help")) return QStringLiteral("OK\n") + usage();
    // Commands not handled above are passed on; the first non-empty answer from ipmControl is
    // returned as it stands.
    if (QString answer = ipmControl(sim_, args); !answer.isEmpty()) return answer;
    return QStringLiteral("ERROR unknown command \"%1\"\n").arg(cmd) + usage();
}

// Exit status 2 means the channel could not be reached or set up, 1 an answer beginning with ERROR
// or an empty answer, 0 otherwise.
int runCtlClient(const QString& where, const QString& tokenFile, const QStringList& args, int timeoutMs) {
    QByteArray line = args.join(QLatin1Char(' ')).toUtf8() + '\n';
    QByteArray answer;
    bool numeric = false;
    int port = where.toInt(&numeric);
    if (numeric) {
        if (tokenFile.isEmpty()) {
            fprintf(stderr,
                    "zrsimd ctl: a control port needs --token-file FILE (the file zrsimd named at start)\n");
            return 2;
        }
        QFile tf(tokenFile);
        if (!tf.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "zrsimd ctl: cannot read %s: %s\n", qPrintable(tokenFile),
                    qPrintable(tf.errorString()));
            return 2;
        }
        // Only the file's first line, up to 4096 bytes and trimmed, is used as the token.
        const QByteArray token = tf.readLine(4096).trimmed();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!s.waitForConnected(timeoutMs)) {
            const char* why = s.error() == QAbstractSocket::ConnectionRefusedError
                                  ? "no simulator listens there"
                                  : "no answer in time";
            fprintf(stderr, "zrsimd ctl: cannot reach the control port %d: %s\n", port, why);
            return 2;
        }
        // The token line and the command go out in one write, in the order serve reads them.
        s.write(token + '\n' + line);
        // Reads until the server closes the connection or no data comes within timeoutMs; the
        // readAll after the loop collects what was buffered when the state changed.
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(timeoutMs))
            answer += s.readAll();
        answer += s.readAll();
    } else {
        QLocalSocket s;
        s.connectToServer(ctlSocketPath(where));
        if (!s.waitForConnected(timeoutMs)) {
            const char* why = "no answer in time";
            if (s.error() == QLocalSocket::ServerNotFoundError)
                why = "no simulator listens there";
            else if (s.error() == QLocalSocket::ConnectionRefusedError)
                why = "the connection was refused";
            else if (s.error() == QLocalSocket::SocketAccessError)
                why = "permission denied";
            fprintf(stderr, "zrsimd ctl: cannot reach the control socket %s: %s\n", qPrintable(where), why);
            return 2;
        }
        s.write(line);
        while (s.state() == QLocalSocket::ConnectedState && s.waitForReadyRead(timeoutMs)) answer += s.readAll();
        answer += s.readAll();
    }
    fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    // An empty answer counts as failure, since every answer that serve writes ends with at least a
    // newline.
    return answer.startsWith("ERROR") || answer.isEmpty() ? 1 : 0;
}

} // namespace sim
