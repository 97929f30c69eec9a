// The control channel: one command line per connection, answered with "OK ..." or "ERROR ..."
// (or the model as JSON for "dump"), then the connection closes. It listens on a loopback TCP
// port (a number) or a local socket (a path).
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
    bool listen(const QString& where, QString* why);
    // Runs one command (also used in-process by tests).
    QString execute(const QStringList& args);
    static QString usage();

private:
    void serve(QIODevice* dev);
    Sim& sim_;
    QTcpServer* tcp_ = nullptr;
    QLocalServer* local_ = nullptr;
};

// The client side: sends one command and prints the answer. Returns the process exit status.
int runCtlClient(const QString& where, const QStringList& args, int timeoutMs = 10000);

} // namespace sim
