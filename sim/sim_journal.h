// Persistence of the domain model: a snapshot (the state file) and an append-only journal of the
// changes made since. A change is appended and flushed to the disk before it is acknowledged, so
// it costs in proportion to itself; the snapshot is rewritten in the background once the journal
// has grown, and a restart loads the snapshot and replays the journal (a torn last record, left by
// a crash in the middle of an append, is ignored).
//
// Files: STATE (the snapshot, JSON; its "_journal" entry names the first journal generation it
// does not contain) and STATE.journal.N. Each journal record is a 4-byte length, a 4-byte CRC-32
// (both little-endian) and that many bytes of compact JSON: {"ops": [{"k": kind, "id": key,
// "o": object} or {"k": kind, "id": key, "del": true}, ...], "meta": {...}}.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>

#include "sim_model.h"

namespace sim {

class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Takes the state file for this process alone (a lock beside it, held until the end), so that
    // two simulators never write one model.
    bool lock(const QString& statePath, QString* why);

    // Loads the state file into m and replays its journal. *replayed gets a line for the trace.
    static bool load(const QString& statePath, Model& m, QString* why, QString* replayed);

    // Writes m as the snapshot (synchronously), removes older journals and opens a new one.
    bool open(const QString& statePath, Model& m, QString* why);
    // Appends what changed since the last commit as one record and flushes it to the disk.
    // Returns false with a reason when the record could not be written.
    bool commit(Model& m, QString* why);
    // Whether the journal has grown enough for a new snapshot, and writing one: the changes so far
    // are handed to a background thread, later ones go to the next journal.
    bool snapshotDue() const;
    void snapshot();
    // Ends the journal: commits, waits for a snapshot in progress, writes a final snapshot of m.
    bool close(Model& m, QString* why);

    bool isOpen() const { return fd_ >= 0; }
    // Whether a commit should look again soon: keys it wrote may still change through pointers
    // taken before it.
    bool wantsRecheck() const { return !recheck_.empty(); }

    // Figures for the trace and the tests.
    int64_t journalBytes() const { return journalBytes_; }
    int64_t snapshotBytes() const { return snapshotBytes_.load(); }
    int snapshots() const { return snapshots_.load(); }
    bool snapshotRunning() const { return snapshotThread_.joinable() && !snapshotDone_.load(); }

    static QString journalPath(const QString& statePath, int64_t gen);
    static uint32_t crc32(const char* data, size_t len);

private:
    struct Meta {
        QString domain;
        int port = 0;
        int64_t createdAt = 0;
        int historyDays = 0;
        bool operator==(const Meta&) const = default;
    };
    static Meta metaOf(const Model& m);
    static QByteArray snapshotText(const std::map<QString, ObjMap>& kinds, const Meta& meta, int64_t gen);
    static bool writeFileDurably(const QString& path, const QByteArray& data, QString* why);
    bool openJournal(int64_t gen, QString* why);
    void startSnapshot();
    void joinSnapshot();

    QString statePath_;
    int lockFd_ = -1;
    int fd_ = -1;
    int64_t gen_ = 0;                  // generation of the journal being appended to
    int64_t journalBytes_ = 0;         // its size
    std::map<QString, ObjMap> shadow_; // the model as the files hold it
    Meta meta_;
    Model::Touched recheck_; // written by the last commit: looked at once more by the next one

    std::thread snapshotThread_;
    std::atomic<bool> snapshotDone_{true};
    std::atomic<int64_t> snapshotBytes_{0};
    std::atomic<int> snapshots_{0};
    QString snapshotError_; // guarded by the join
};

} // namespace sim
