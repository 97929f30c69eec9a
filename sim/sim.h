// The simulator: one domain model, its node agents, the request handlers of every manager, the
// timed behaviour of the cluster and the persistence of the model.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "sim_journal.h"
#include "sim_model.h"
#include "sim_server.h"

namespace sim {

struct Options {
    QString statePath;     // the model file, loaded at start and rewritten after every change
    QString scenarioPath;  // copied to statePath when statePath does not exist yet
    QString generate;      // generator parameters, used when neither file exists
    int port = 0;          // 0: the model's port
    int stepMs = 700;      // pace of timed transitions
    QString addrPrefix = QStringLiteral("127.0.0."); // node i listens on prefix + i
    bool anyUser = false;  // accept users that are not defined (ZR_ANY_USER)
    QString sitesPath;     // when set, the domain's sites file is written there at start
};

class Sim : public QObject {
    Q_OBJECT
public:
    explicit Sim(const Options& opt, QObject* parent = nullptr);
    ~Sim() override;

    // Loads (or generates) the domain and opens one listener per node.
    bool start(QString* why);
    void shutdown(); // closes every agent and writes the model

    Model model;
    Options opt;
    Faults faults;

    // ---- agents
    Agent* agent(const QString& node);
    std::vector<Agent*> agents();
    bool startAgent(const QString& node, QString* why);
    void stopAgent(const QString& node);
    int connectionCount();
    void dropAllConnections();
    int port() const { return port_; }
    QHostAddress addressOf(const QString& node) const;

    // ---- requests
    void on(int32_t component, int32_t request, Handler h);
    void handle(Conn& c, const UPM_msgHdr& hdr, const char* body, size_t len);
    void sendReply(Conn& c, const UPM_msgHdr& reqHdr, int32_t result, const std::vector<uint8_t>& body,
                   const zemError* err);
    void sendFrame(Conn& c, int32_t result, int32_t component, int32_t request, const uint8_t* body,
                   size_t len);
    // Everything a connection is sent goes through here: held behind a stalled reply, and bounded.
    void write(Conn& c, const QByteArray& bytes);
    int32_t newCookie() { return ++cookie_; }

    // ---- asynchronous delivery to every authorised connection whose mask holds the class
    void push(int32_t cls, int32_t component, int32_t msg, const std::vector<uint8_t>& body);
    template <class T>
    static std::vector<uint8_t> encode(const T& v) {
        std::vector<uint8_t> b(zr::wire::Codec<T>::size(v));
        zr::wire::Out o(b.data());
        zr::wire::Codec<T>::enc(o, v);
        return b;
    }
    // Announces a changed object: runs the notifier registered for its kind (which pushes the
    // matching message) and schedules the model to be written.
    void notify(const QString& kind, const QString& key);
    void setNotifier(const QString& kind, std::function<void(const Obj&)> fn) { notifiers_[kind] = std::move(fn); }

    // ---- persistence. Every change of the model is appended to the journal and flushed to the disk
    // before the next reply goes out (sendReply), so nothing acknowledged is lost; changed(true)
    // does it at once, changed(false) within 300 ms (timed transitions that no reply waits for).
    void changed(bool durable);
    bool saveNow(QString* why = nullptr); // commits every change so far
    const Journal& journal() const { return journal_; }
    const QString& startNote() const { return startNote_; } // what the start replayed, if anything

    // ---- events, trace
    void postEvent(int severity, const QString& text, const QString& source = QString());
    void trace(const QString& line);
    const std::deque<QString>& traceRing() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    // Rule trace line (rum 18) to clients that asked for traces, for rules whose "zr_Trace" is "on".
    void ruleTrace(const QString& rule, const QString& line);
    bool ruleTraced(const QString& rule) const;

    // ---- timing
    int step() const { return opt.stepMs; }
    void after(int ms, std::function<void()> fn);
    int64_t now() const;

    // ---- live behaviour (sim_engine.cpp)
    // Each returns 0 or an error code with its text in *text.
    int32_t bringOnline(const QString& group, const QString& node, QString* text);
    int32_t takeOffline(const QString& group, QString* text, std::function<void()> then = {});
    int32_t relocate(const QString& group, const QString& node, QString* text);
    void failNode(const QString& node, int32_t newState);
    void recoverNode(const QString& node);
    QStringList preferredNodes(const QString& group);   // VALID_NODES order
    QString chooseNode(const QString& group, const QString& exclude);
    void startStorm(int perSecond, int seconds);
    int stormSent() const { return stormSent_; }
    bool stormRunning() const { return stormTimer_ && stormTimer_->isActive(); }
    void startProc(const QString& procKey, const QString& node, const QString& config);
    void stopProc(const QString& procKey);
    void addDowntime(const QString& group, int type, int cause, int64_t start, int64_t end, const QString& node);

    // Rule verification (perl -c -w), answered through done(report).
    void verifyRule(const QString& name, const QByteArray& text, std::function<void(const QString&)> done);

signals:
    void stopped();

private:
    void registerHandlers();
    void stormTick();
    std::map<uint64_t, Handler> handlers_;
    std::map<QString, std::unique_ptr<Agent>> agents_;
    std::map<QString, std::function<void(const Obj&)>> notifiers_;
    std::deque<QString> trace_;
    int32_t cookie_ = 1000;
    int port_ = 0;
    QTimer* saveTimer_ = nullptr;
    Journal journal_;
    bool snapshotQueued_ = false;
    QString startNote_;
    QTimer* stormTimer_ = nullptr;
    int stormPerTick_ = 0;
    int stormTicksLeft_ = 0;
    int stormSent_ = 0;
    size_t stormCursor_ = 0;
    std::vector<QString> stormGroups_; // the groups when the storm began
    std::map<QString, int> busyGroups_; // groups in a transition, with a generation number
    int generation_ = 0;
    friend struct Engine;
};

// The sites file of the domain: every node at its loopback address, and the agent port.
QString sitesFileText(const Model& m, const QString& prefix, int port);

// Registration of each manager's handlers (one unit per manager).
void registerUpmHandlers(Sim& s);
void registerNmHandlers(Sim& s);
void registerRumHandlers(Sim& s);
void registerApmHandlers(Sim& s);
void registerSamHandlers(Sim& s);
void registerIpmHandlers(Sim& s);
// The NIC faults of the control channel (failnic, recovernic); empty for another command.
QString ipmControl(Sim& sim, const QStringList& args);
void registerDmHandlers(Sim& s);
void registerEmHandlers(Sim& s);
void registerAdmHandlers(Sim& s);
void registerSecHandlers(Sim& s);

} // namespace sim
