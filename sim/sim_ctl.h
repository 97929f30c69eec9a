// The control channel: one command line per connection, answered with "OK ..." or "ERROR ..."
// (or the model as JSON for "dump"), then the connection closes. It listens on a local socket (a
// path) that only this user may open, or on a loopback TCP port (a number), which every local
// account can reach: there the command line must follow a line with the channel's token, a random
// text written at start to a file only this user can read.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace sim {

class Sim;

class Control : public QObject {
    Q_OBJECT
public:
    explicit Control(Sim& sim, QObject* parent = nullptr);
    // tokenPath: where the token of a TCP channel is written.
    bool listen(const QString& where, const QString& tokenPath, QString* why);
    // Runs one command (also used in-process by tests).
    QString execute(const QStringList& args);
    static QString usage();

private:
    void serve(QIODevice* dev);
    Sim& sim_;
    QByteArray token_; // TCP only
    QTcpServer* tcp_ = nullptr;
    QLocalServer* local_ = nullptr;
};

// Where a control socket given on the command line lives: a relative path is taken from the
// current directory, as every other path argument (not from the temporary directory, where the
// local socket classes would put it otherwise).
QString ctlSocketPath(const QString& where);

// The client side: sends one command and prints the answer. Returns the process exit status.
// tokenFile: the token of a TCP channel.
int runCtlClient(const QString& where, const QString& tokenFile, const QStringList& args,
                 int timeoutMs = 10000);

} // namespace sim
