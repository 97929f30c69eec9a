/*
 * Keeps the model on disk as a JSON snapshot plus numbered journal files of framed change records.
 * open writes a snapshot and starts a fresh journal generation. Each commit compares the model's
 * touched kinds and keys with shadow_, the copy of what the files hold, appends one length-and-CRC
 * framed record, syncs it, and only then folds it into shadow_. snapshot moves appends to the next
 * generation and writes a copy of shadow_ on a background thread, which then deletes the older
 * journals. close commits, waits for that thread and writes a final snapshot; load reads the
 * snapshot and replays journals from its "_journal" generation upward.
 */
#include "sim_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

// Journals smaller than this are never worth a snapshot; above it, a snapshot is written once the
// journal reaches half the snapshot's size, so both files stay in proportion to the domain.
static constexpr int64_t kMinJournalForSnapshot = 1 << 20;

// Table-driven CRC-32, one table lookup per input byte; load recomputes it over each payload and
// compares it with the frame's stored value.
uint32_t Journal::crc32(const char* data, size_t len) {
    // The 256-entry table is built once, on the first call, by a function-local static
    // initializer, which C++ runs only once even if threads call in at the same time.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Standard pre- and post-inversion of the register, so a zero-length input yields 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < len; i++)
        c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the four bytes lowest first, the byte order of the frame header that getLe32 reads back.
static void putLe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = char(uint8_t(v >> (8 * i)));
}

static uint32_t getLe32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(p[i])) << (8 * i);
    return v;
}

// Reads errno, so it must run right after the failing system call; the callers build the message
// before any close or unlink that could overwrite errno.
static QString sysError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)));
}

// Loops because write may store fewer bytes than asked; an interrupted call (EINTR) is retried,
// and any other error returns false with errno left for sysError.
static bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Syncs the directory entry so that a newly created or renamed file is still there after a crash;
// if the directory cannot be opened the sync is skipped without an error.
static void syncDirectoryOf(const QString& path) {
    QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    int d = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    ::fsync(d);
    ::close(d);
}

// For example, "sim.json" and generation 3 give "sim.json.journal.3".
QString Journal::journalPath(const QString& statePath, int64_t gen) {
    return statePath + QStringLiteral(".journal.") + QString::number(gen);
}

// Generations of the journal files that exist beside the state file.
static std::vector<int64_t> journalGenerations(const QString& statePath) {
    // Only names that are the prefix followed by a whole non-negative number count; something like
    // "sim.json.journal.3.new" fails toLongLong and is skipped.
    QFileInfo fi(statePath);
    const QString prefix = fi.fileName() + QStringLiteral(".journal.");
    std::vector<int64_t> gens;
    for (const QString& name : QDir(fi.absolutePath()).entryList({prefix + QLatin1Char('*')}, QDir::Files)) {
        bool ok = false;
        int64_t g = name.mid(prefix.size()).toLongLong(&ok);
        if (ok && g >= 0) gens.push_back(g);
    }
    return gens;
}

// The snapshot thread captures this, so it is joined before the descriptors it could race with are
// closed.
Journal::~Journal() {
    joinSnapshot();
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

// flock with LOCK_NB fails at once instead of waiting when another process holds the lock, and the
// lock lasts as long as lockFd_ stays open; the lock file itself is never deleted.
bool Journal::lock(const QString& statePath, QString* why) {
    const QString path = statePath + QStringLiteral(".lock");
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = sysError(QStringLiteral("cannot create"), path);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why) *why = QStringLiteral("%1 is in use by another simulator (lock %2)").arg(statePath, path);
        ::close(fd);
        return false;
    }
    // A lock held from an earlier call is released only after the new one has succeeded.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = fd;
    return true;
}

Journal::Meta Journal::metaOf(const Model& m) {
    return Meta{m.domain, m.port, m.createdAt, m.historyDays};
}

// Applies one record; false when it does not read as one (then it is taken for a torn one).
static bool applyRecord(const QByteArray& payload, Model& m) {
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(payload, &pe);
    if (!doc.isObject()) return false;
    const QJsonObject rec = doc.object();
    try {
        for (const QJsonValue& v : rec.value(QStringLiteral("ops")).toArray()) {
            const QJsonObject op = v.toObject();
            const QString k = op.value(QStringLiteral("k")).toString();
            const QString id = op.value(QStringLiteral("id")).toString();
            if (op.value(QStringLiteral("del")).toBool()) {
                m.restore(k, id, nullptr);
            } else {
                Obj o = Model::objFromJson(op.value(QStringLiteral("o")).toObject());
                m.restore(k, id, &o);
            }
        }
    } catch (const std::logic_error&) {
        return false;
    }
    if (rec.contains(QStringLiteral("meta"))) {
        const QJsonObject meta = rec.value(QStringLiteral("meta")).toObject();
        m.domain = meta.value(QStringLiteral("domain")).toString(m.domain);
        m.port = meta.value(QStringLiteral("port")).toInt(m.port);
        m.createdAt = meta.value(QStringLiteral("created")).toInteger(m.createdAt);
        m.historyDays = meta.value(QStringLiteral("historyDays")).toInt(m.historyDays);
    }
    return true;
}

// The snapshot is parsed and checked by Model::fromJson first. Replay then starts at the
// generation named by "_journal" (0 if absent) and goes up until a journal file cannot be opened.
// Within a file it stops at the first frame whose length runs past the end, whose CRC differs or
// whose JSON does not apply. The bytes from there on count as torn: a 20-byte file holding one
// complete 18-byte frame leaves 2 torn bytes.
bool Journal::load(const QString& statePath, Model& m, QString* why, QString* replayed) {
    QFile f(statePath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = QStringLiteral("cannot open %1: %2").arg(statePath, f.errorString());
        return false;
    }
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        if (why) *why = QStringLiteral("%1: %2 at offset %3").arg(statePath, pe.errorString()).arg(pe.offset);
        return false;
    }
    QString reason;
    if (!m.fromJson(doc.object(), &reason)) {
        if (why) *why = QStringLiteral("%1: %2").arg(statePath, reason);
        return false;
    }
    // Journals from the snapshot's generation on, in order, until one is missing.
    int64_t records = 0, torn = 0;
    int files = 0;
    for (int64_t gen = doc.object().value(QStringLiteral("_journal")).toInteger(0);; gen++) {
        QFile j(journalPath(statePath, gen));
        if (!j.open(QIODevice::ReadOnly)) break;
        files++;
        const QByteArray data = j.readAll();
        qsizetype pos = 0;
        while (data.size() - pos >= 8) {
            const uint32_t len = getLe32(data.constData() + pos);
            const uint32_t crc = getLe32(data.constData() + pos + 4);
            // Done in 64 bits so that a huge stored length cannot wrap around; a frame claiming
            // more bytes than remain is treated as torn.
            if (len > uint64_t(data.size() - pos - 8)) break;
            QByteArray payload = data.mid(pos + 8, qsizetype(len));
            if (crc32(payload.constData(), size_t(payload.size())) != crc || !applyRecord(payload, m)) break;
            pos += 8 + qsizetype(len);
            records++;
        }
        torn += data.size() - pos;
    }
    // Clears anything recorded during the replay so it does not reach the next commit.
    m.takeTouched();
    if (replayed) {
        replayed->clear();
        if (files)
            *replayed =
                QStringLiteral("journal: %1 changes replayed from %2 files%3")
                    .arg(records)
                    .arg(files)
                    .arg(torn ? QStringLiteral(", an incomplete last record (%1 bytes) ignored").arg(torn)
                              : QString());
    }
    return true;
}

// The same head fields as Model::toJson, plus "_journal", the first generation this snapshot does
// not contain; historyDays is left out when zero.
QByteArray Journal::snapshotText(const std::map<QString, ObjMap>& kinds, const Meta& meta, int64_t gen) {
    QJsonObject head;
    head.insert(QStringLiteral("domain"), meta.domain);
    head.insert(QStringLiteral("port"), meta.port);
    head.insert(QStringLiteral("created"), qint64(meta.createdAt));
    if (meta.historyDays) head.insert(QStringLiteral("historyDays"), meta.historyDays);
    head.insert(QStringLiteral("_journal"), qint64(gen));
    return QJsonDocument(Model::toJson(kinds, head)).toJson(QJsonDocument::Indented);
}

// Temporary file beside the target, flushed to the disk, renamed over the target; the directory
// is flushed too so that the rename itself survives a crash. Owner-only: definitions carry
// account passwords in their encoded form.
bool Journal::writeFileDurably(const QString& path, const QByteArray& data, QString* why) {
    // The temporary name is fixed, so a ".new" file left by a crash is truncated and reused.
    const QString tmp = path + QStringLiteral(".new");
    QByteArray tmpName = QFile::encodeName(tmp);
    int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = sysError(QStringLiteral("cannot write"), tmp);
        return false;
    }
    ::fchmod(fd, 0600);
    if (!writeAll(fd, data.constData(), size_t(data.size())) || ::fsync(fd) != 0) {
        if (why) *why = sysError(QStringLiteral("cannot write"), tmp);
        ::close(fd);
        ::unlink(tmpName.constData());
        return false;
    }
    ::close(fd);
    // rename replaces the target in one step, so a reader sees either the old snapshot or the
    // complete new one.
    if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        if (why) *why = sysError(QStringLiteral("cannot rename over"), path);
        ::unlink(tmpName.constData());
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

// O_TRUNC empties an existing file of this generation, which keeps journalBytes_ = 0 true as the
// file's size. O_APPEND places every write at the end. The old descriptor is closed only once the
// new one is open.
bool Journal::openJournal(int64_t gen, QString* why) {
    const QString path = journalPath(statePath_, gen);
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                    0600);
    if (fd < 0) {
        if (why) *why = sysError(QStringLiteral("cannot create"), path);
        return false;
    }
    syncDirectoryOf(path);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    gen_ = gen;
    journalBytes_ = 0;
    return true;
}

// The ordering matters: the snapshot is made durable before any old journal is deleted. A crash in
// between leaves a snapshot whose "_journal" points past them, so they are never replayed.
bool Journal::open(const QString& statePath, Model& m, QString* why) {
    joinSnapshot();
    statePath_ = statePath;
    // The new generation is above every journal lying about, so that none of them is replayed
    // after this snapshot.
    int64_t gen = gen_;
    // Example: gen_ 0 and journals 4 and 7 on disk give generation 8.
    for (int64_t g : journalGenerations(statePath))
        gen = std::max(gen, g);
    gen++;
    // Drops earlier touches, since the snapshot now holds the whole model and shadow_ starts as an
    // exact copy.
    m.takeTouched();
    shadow_ = m.all();
    meta_ = metaOf(m);
    recheck_ = Model::Touched{};
    const QByteArray text = snapshotText(shadow_, meta_, gen);
    if (!writeFileDurably(statePath, text, why)) return false;
    snapshotBytes_ = text.size();
    for (int64_t g : journalGenerations(statePath))
        if (g < gen) QFile::remove(journalPath(statePath, g));
    return openJournal(gen, why);
}

// Returns true with nothing written when no journal is open or nothing changed. Because non-const
// find and kind count as touches, a touch does not prove a change; each touched key is compared
// with shadow_, and only real differences become ops. On a failed write, shadow_ and meta_ keep
// their old values, so the same differences are found and written again next time.
bool Journal::commit(Model& m, QString* why) {
    if (fd_ < 0) return true;
    Model::Touched t = m.takeTouched();
    if (t.empty() && recheck_.empty() && metaOf(m) == meta_) return true;
    // What to look at: this commit's touches and, once more, the last one's.
    Model::Touched look = t;
    look.kinds.insert(recheck_.kinds.begin(), recheck_.kinds.end());
    for (auto& [k, keys] : recheck_.keys)
        look.keys[k].insert(keys.begin(), keys.end());

    QJsonArray ops;
    struct Update {
        QString kind, key;
        const Obj* obj; // nullptr: removed
    };
    std::vector<Update> updates;
    // Objects are equal when both their fields and their wire bytes match.
    auto same = [](const Obj& a, const Obj& b) { return a.wire == b.wire && a.f == b.f; };
    auto putOp = [&](const QString& k, const QString& key, const Obj& o) {
        ops.append(QJsonObject{{QStringLiteral("k"), k},
                               {QStringLiteral("id"), key},
                               {QStringLiteral("o"), Model::objToJson(o)}});
        // Keeps a pointer into the model's object; it stays valid only while m is not changed,
        // which holds until the loop at the end of this method.
        updates.push_back({k, key, &o});
    };
    auto delOp = [&](const QString& k, const QString& key) {
        ops.append(QJsonObject{
            {QStringLiteral("k"), k}, {QStringLiteral("id"), key}, {QStringLiteral("del"), true}});
        updates.push_back({k, key, nullptr});
    };
    static const ObjMap none;
    const auto& all = m.all();
    for (const QString& k : look.kinds) {
        auto ci = all.find(k);
        const ObjMap& cur = ci == all.end() ? none : ci->second;
        // operator[] creates an empty shadow map for a kind seen for the first time, so every
        // object in it comes out as new.
        ObjMap& old = shadow_[k];
        // Both maps are ordered by key: one walk finds the new, changed and removed objects.
        auto a = cur.begin();
        auto b = old.begin();
        // Merge of two key-ordered maps: cur {a, c} against old {a, b} compares a, deletes b and
        // puts c.
        while (a != cur.end() || b != old.end()) {
            if (b == old.end() || (a != cur.end() && a->first < b->first)) {
                putOp(k, a->first, a->second);
                ++a;
            } else if (a == cur.end() || b->first < a->first) {
                delOp(k, b->first);
                ++b;
            } else {
                if (!same(a->second, b->second))
                    putOp(k, a->first, a->second);
                else
                    b->second = a->second; // equal again: share the data, so the next look is quick
                ++a;
                ++b;
            }
        }
    }
    for (const auto& [k, keys] : look.keys) {
        // Kinds already covered by the full walk above are skipped here.
        if (look.kinds.count(k)) continue;
        auto ci = all.find(k);
        ObjMap& old = shadow_[k];
        for (const QString& key : keys) {
            const Obj* o = nullptr;
            if (ci != all.end()) {
                auto it = ci->second.find(key);
                if (it != ci->second.end()) o = &it->second;
            }
            auto sit = old.find(key);
            // A key present only in the model is a put, one present only in the shadow is a
            // delete, and one present in both is a put only if the objects differ.
            if (o && sit == old.end())
                putOp(k, key, *o);
            else if (!o && sit != old.end())
                delOp(k, key);
            else if (o && !same(*o, sit->second))
                putOp(k, key, *o);
        }
    }
    // These touches are compared once more by the next commit, as described at the top of the
    // method.
    recheck_ = std::move(t);
    const Meta meta = metaOf(m);
    if (ops.isEmpty() && meta == meta_) return true;

    QJsonObject rec{{QStringLiteral("ops"), ops}};
    // Meta is included only when it differs from what the files already hold.
    if (!(meta == meta_))
        rec.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("domain"), meta.domain},
                                                       {QStringLiteral("port"), meta.port},
                                                       {QStringLiteral("created"), qint64(meta.createdAt)},
                                                       {QStringLiteral("historyDays"), meta.historyDays}});
    const QByteArray payload = QJsonDocument(rec).toJson(QJsonDocument::Compact);
    // Frame layout: the payload length, then its CRC-32, each as four little-endian bytes, then
    // the payload, matching what load expects.
    QByteArray frame(8, '\0');
    putLe32(frame.data(), uint32_t(payload.size()));
    putLe32(frame.data() + 4, crc32(payload.constData(), size_t(payload.size())));
    frame += payload;
    // fdatasync before returning true is what makes a successful commit durable.
    if (!writeAll(fd_, frame.constData(), size_t(frame.size())) || ::fdatasync(fd_) != 0) {
        if (why) *why = sysError(QStringLiteral("cannot append to"), journalPath(statePath_, gen_));
        // A part of the record may be in the file: cut it off, so that later records follow whole
        // ones. What failed stays out of the shadow and is written with the next commit.
        if (::ftruncate(fd_, off_t(journalBytes_)) != 0) {
            // The file can no longer be trusted to end cleanly: start a new generation.
            QString ignored;
            openJournal(gen_ + 1, &ignored);
        }
        // These keys are added to recheck_ so the next commit compares them again even without new
        // touches.
        for (const Update& u : updates)
            recheck_.keys[u.kind].insert(u.key);
        return false;
    }
    // Only after the record is safely on disk do shadow_ and meta_ take the new state.
    journalBytes_ += frame.size();
    for (const Update& u : updates) {
        if (u.obj)
            shadow_[u.kind][u.key] = *u.obj;
        else
            shadow_[u.kind].erase(u.key);
    }
    meta_ = meta;
    return true;
}

// The threshold is the larger of 1 MiB and half the last snapshot's size. A 6 MiB snapshot waits
// for 3 MiB of journal; a 1 MiB snapshot waits for 1 MiB.
bool Journal::snapshotDue() const {
    return fd_ >= 0 && !snapshotRunning() &&
           journalBytes_ >= std::max<int64_t>(kMinJournalForSnapshot, snapshotBytes_.load() / 2);
}

void Journal::snapshot() {
    // Joins a thread that has finished but was not yet joined, so snapshotThread_ can be reused.
    if (fd_ < 0 || snapshotRunning()) return;
    joinSnapshot();
    const int64_t oldGen = gen_;
    QString why;
    // Changes from now on go to the next journal; the snapshot holds everything before it.
    if (!openJournal(gen_ + 1, &why)) {
        qWarning("zrsimd: snapshot: %s", qPrintable(why));
        return;
    }
    const int64_t gen = gen_;
    // Copies shadow_ rather than the live model, so the snapshot holds exactly what the old
    // journals held, while commits keep changing shadow_ on this thread.
    auto frozen = std::make_shared<std::map<QString, ObjMap>>(shadow_);
    const Meta meta = meta_;
    const QString path = statePath_;
    snapshotDone_ = false;
    // The thread reads only the captured copies and writes only atomic members, so it shares
    // nothing unguarded with later commits.
    snapshotThread_ = std::thread([this, frozen, meta, path, gen, oldGen] {
        const QByteArray text = snapshotText(*frozen, meta, gen);
        QString why;
        if (writeFileDurably(path, text, &why)) {
            snapshotBytes_ = text.size();
            snapshots_++;
            // Deletes from the old generation downward until one is missing; the newer journal
            // opened above stays.
            for (int64_t g = oldGen; g >= 0 && QFile::exists(journalPath(path, g)); g--)
                QFile::remove(journalPath(path, g));
        } else {
            qWarning("zrsimd: snapshot: %s", qPrintable(why));
        }
        // Set last, so snapshotRunning stays true until the files are in place.
        snapshotDone_ = true;
    });
}

void Journal::joinSnapshot() {
    if (snapshotThread_.joinable()) snapshotThread_.join();
}

// The final snapshot is built from the model itself, not from shadow_, so it also holds changes
// whose commit failed. Journals up to gen_ are deleted only if that snapshot was written. The
// commit's error message takes precedence over the snapshot's.
bool Journal::close(Model& m, QString* why) {
    joinSnapshot();
    if (fd_ < 0) return true;
    QString reason;
    bool ok = commit(m, &reason);
    // The final snapshot holds everything: the next start replays nothing.
    const int64_t gen = gen_ + 1;
    m.takeTouched();
    const QByteArray text = snapshotText(m.all(), metaOf(m), gen);
    if (writeFileDurably(statePath_, text, ok ? &reason : nullptr)) {
        for (int64_t g = gen_; g >= 0 && QFile::exists(journalPath(statePath_, g)); g--)
            QFile::remove(journalPath(statePath_, g));
    } else {
        ok = false;
    }
    ::close(fd_);
    fd_ = -1;
    if (why) *why = reason;
    return ok;
}

} // namespace sim
