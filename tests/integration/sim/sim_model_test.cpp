// The simulator's model: scenario errors are reported clearly, and saving keeps everything.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "sim_journal.h"
#include "sim_model.h"
#include "sim_util.h"

using sim::Journal;
using sim::Model;
using sim::Obj;

namespace {

// Each case feeds one scenario text through the same two steps a load takes and expects a refusal
// whose reason contains the listed fragment; fragments are matched as substrings, so a reason may
// carry more context, such as the group name, around them.
TEST(SimModel, MalformedScenariosAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"port": 1})", "names no domain"},
        {R"({"domain": "d", "gizmos": []})", "unknown section \"gizmos\""},
        {R"({"domain": "d", "nodes": {}})", "is not a list"},
        {R"({"domain": "d", "nodes": [{"index": 1}]})", "has no \"name\""},
        {R"({"domain": "d", "procs": [{"class": "c"}]})", "has no \"name\""},
        {R"({"domain": "d", "nodes": [{"name": "a"}, {"name": "a"}]})", "\"a\" is listed twice"},
        {R"({"domain": "d", "rules": [{"name": "g", "plan": {"startup": [["BOGUS", "x"]]}}]})",
         "startup step 1: unknown plan step \"BOGUS\""},
        // One step written without its own list: ["PROCESS", ...] is the sequence, not its step.
        {R"({"domain": "d", "rules": [{"name": "g", "plan": {"startup": ["PROCESS", "c", "p"]}}]})",
         "group \"g\": startup step 1 is not a list"},
        {R"({"domain": "d", "rules": [{"name": "g", "plan": {"shutdown": [["DELAY", 5], "POST"]}}]})",
         "shutdown step 2 is not a list"},
        {R"({"domain": "d", "rules": [{"name": "g", "plan": {"startup": {"PROCESS": "c"}}}]})",
         "\"startup\" is not a list of steps"},
    };
    for (const Case& c : cases) {
        Model m;
        QString why;
        QJsonObject root = QJsonDocument::fromJson(c.json).object();
        // expandPlans runs only when fromJson accepted the scenario, because && stops at the first
        // false; plan errors such as an unknown step therefore come from the second call, section
        // and name errors from the first, and both write into the same why.
        bool ok = m.fromJson(root, &why) && sim::expandPlans(m, &why);
        EXPECT_FALSE(ok) << c.json;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.json << " -> " << why.toStdString();
    }
}

// Only the first parameter string is valid; each of the other five differs from it in a value, a
// key or its form, and must be refused.
TEST(SimModel, GeneratorParametersAreChecked) {
    struct Case {
        const char* params;
        bool ok;
    } cases[] = {{"nodes=4,groups=10,procs=2,ips=1", true},
                 {"nodes=300", false},
                 {"size=3", false},
                 {"nodes=x", false},
                 {"nodes", false},
                 {"domain=much-too-long-name", false}};
    for (const Case& c : cases) {
        Model m;
        QString why;
        EXPECT_EQ(sim::generateModel(QString::fromUtf8(c.params), m, &why), c.ok)
            << c.params << ": " << why.toStdString();
    }
    Model m;
    // No reason pointer is passed here, so generateModel must accept nullptr for why.
    ASSERT_TRUE(sim::generateModel(QStringLiteral("nodes=4,groups=10,procs=2,ips=1"), m, nullptr));
    EXPECT_EQ(m.kind(QStringLiteral("nodes")).size(), 4u);
    EXPECT_EQ(m.kind(QStringLiteral("rules")).size(), 10u);
    // Counts per group multiply: procs=2 with groups=10 gives 2 × 10 = 20 processes, and ips=1
    // gives 1 × 10 = 10 addresses, while nodes and groups appear as given.
    EXPECT_EQ(m.kind(QStringLiteral("procs")).size(), 20u);
    EXPECT_EQ(m.kind(QStringLiteral("ips")).size(), 10u);
    // Every generated group carries a descriptor naming three preferred nodes.
    for (const auto& [k, g] : m.kind(QStringLiteral("rules")))
        EXPECT_TRUE(g.str("text").contains(QStringLiteral("VALID_NODES: TYPE= <BEGIN_LIST> node")))
            << k.toStdString();
}

// Addresses are found through an index: it follows addresses changed in place, objects added and
// removed, and never answers with an object whose address is another.
TEST(SimModel, ManagedAddressesAreFoundByAddressAfterEveryKindOfChange) {
    Model m;
    // Stores an address object under "ips" and returns the name read back from what put returned,
    // so later lookups compare against the key as the model stored it.
    auto ip = [&](const char* name, const char* addr) {
        Obj o;
        o.set("name", QString::fromLatin1(name));
        o.set("addr", QString::fromLatin1(addr));
        return m.put(QStringLiteral("ips"), o).str("name");
    };
    const QString web = ip("web", "10.0.0.1");
    const QString db = ip("db", "10.0.0.2");
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.1")), web);
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.2")), db);
    EXPECT_EQ(sim::ipKeyOf(m, web), web); // a key is a key
    // An address that no object holds yields an empty string.
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.9")), QString());

    m.find(QStringLiteral("ips"), web)->set("addr", QStringLiteral("10.0.0.9")); // changed in place
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.1")), QString());
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.9")), web);

    // Erasing db must drop its address from the index, and a new object put with the same address
    // must then be found by it, so a removed entry cannot shadow a later one.
    m.erase(QStringLiteral("ips"), db);
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.2")), QString());
    const QString db2 = ip("db2", "10.0.0.2");
    EXPECT_EQ(sim::ipKeyOf(m, QStringLiteral("10.0.0.2")), db2);
}

TEST(SimModel, SaveAndLoadKeepEverythingAndLeaveNoTemporaryFile) {
    QTemporaryDir dir;
    Model m;
    // Besides the fields the model knows (domain, port, historyDays), node "a" carries a "custom"
    // field it does not name, which must survive the round trip in the generic field map f.
    ASSERT_TRUE(m.fromJson(QJsonDocument::fromJson(R"({"domain": "d", "port": 7100, "historyDays": 30,
        "nodes": [{"name": "a", "index": 1, "custom": {"kept": true}}]})")
                               .object(),
                           nullptr));
    sim::Obj& n = *m.find(QStringLiteral("nodes"), QStringLiteral("a"));
    // Ten explicit bytes because the literal holds a NUL: \x00, \x01, \xff and the seven
    // characters " binary". Without the length the QByteArray would stop at the first byte; raw
    // non-text bytes check that wire survives the JSON file unchanged.
    n.wire = QByteArray("\x00\x01\xff binary", 10);
    QString path = dir.filePath(QStringLiteral("state.json"));
    QString why;
    ASSERT_TRUE(m.save(path, &why)) << why.toStdString();
    // The second save must replace an existing file, and afterwards the directory holds state.json
    // alone, so no helper file is left by either save.
    ASSERT_TRUE(m.save(path, &why)) << why.toStdString(); // over an existing file
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("state.json")});
    Model back;
    ASSERT_TRUE(back.load(path, &why)) << why.toStdString();
    EXPECT_EQ(back.domain, QStringLiteral("d"));
    EXPECT_EQ(back.port, 7100);
    EXPECT_EQ(back.historyDays, 30);
    const sim::Obj* b = back.find(QStringLiteral("nodes"), QStringLiteral("a"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->wire, n.wire);
    EXPECT_TRUE(b->f.value(QStringLiteral("custom")).toObject().value(QStringLiteral("kept")).toBool());

    // A directory that cannot be written fails with a reason and leaves the model as it was.
    EXPECT_FALSE(m.save(dir.filePath(QStringLiteral("missing/state.json")), &why));
    EXPECT_FALSE(why.isEmpty());
    // A file cut off inside a JSON object must be refused, and back must keep the domain from its
    // earlier successful load, so a failed load does not overwrite the target.
    QFile broken(dir.filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"domain\": ");
    broken.close();
    EXPECT_FALSE(back.load(broken.fileName(), &why));
    EXPECT_EQ(back.domain, QStringLiteral("d"));
}

// Builds a rule folder object with only a name and a description.
Obj folder(const char* name, const char* desc) {
    Obj o;
    o.set("name", name);
    o.set("desc", desc);
    return o;
}

// Serialises the whole model compactly so two models compare as byte strings; QJsonObject keeps
// its keys sorted, so equal contents give equal bytes whatever the insertion order.
QByteArray canonical(const Model& m) {
    return QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact);
}

// Changes reach the journal whichever way they were made (put, erase, a field set through find or
// through a whole kind), survive a background snapshot taken between them, and a restart rebuilds
// exactly the model that was committed.
TEST(SimJournal, CommittedChangesSurviveSnapshotsAndRestart) {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    Model m;
    m.domain = QStringLiteral("jt");
    m.put(QStringLiteral("rulefolders"), folder("keep", "as it was"));
    m.put(QStringLiteral("rulefolders"), folder("gone", "to be removed"));
    // lock claims the state file against a second simulator; open then takes the model as it is
    // now as the journal's starting point.
    Journal j;
    QString why;
    ASSERT_TRUE(j.lock(state, &why)) << why.toStdString();
    ASSERT_TRUE(j.open(state, m, &why)) << why.toStdString();

    m.put(QStringLiteral("rulefolders"), folder("new", "added"));
    m.erase(QStringLiteral("rulefolders"), QStringLiteral("gone"));
    // The commit has to find the put and the erase by itself, since neither was announced to the
    // journal; journalBytes grows only when a record is written.
    ASSERT_TRUE(j.commit(m, &why)) << why.toStdString();
    const qint64 afterFirst = j.journalBytes();
    EXPECT_GT(afterFirst, 0);
    // Nothing changed: nothing is written.
    ASSERT_TRUE(j.commit(m, &why));
    ASSERT_TRUE(j.commit(m, &why));
    EXPECT_EQ(j.journalBytes(), afterFirst);

    j.snapshot(); // in the background; later changes go to the next journal
    // Three kinds of change after the snapshot began: a field set through find, a field set
    // through a reference obtained while iterating the kind, and a plain member; one commit must
    // catch all three.
    m.find(QStringLiteral("rulefolders"), QStringLiteral("new"))->set("desc", "changed through find");
    for (auto& [k, o] : m.kind(QStringLiteral("rulefolders")))
        if (k == QLatin1String("keep")) o.set("desc", "changed through the kind");
    m.port = 7777;
    ASSERT_TRUE(j.commit(m, &why)) << why.toStdString();

    // Waits at most 500 × 10 ms = 5 s for the background snapshot before counting it.
    for (int i = 0; i < 500 && j.snapshotRunning(); i++)
        QThread::msleep(10);
    EXPECT_EQ(j.snapshots(), 1);
    // Read back while this journal is still open, as after a crash.
    Model back;
    QString replayed;
    // The static load rebuilds from the state file and the journal beside it; the canonical bytes
    // must equal the live model's, and port and the erased "gone" are checked by name as well.
    ASSERT_TRUE(Journal::load(state, back, &why, &replayed)) << why.toStdString();
    EXPECT_EQ(canonical(back), canonical(m));
    EXPECT_EQ(back.port, 7777);
    EXPECT_EQ(back.find(QStringLiteral("rulefolders"), QStringLiteral("gone")), nullptr);
}

// A crash in the middle of an append leaves part of a record at the end of the journal: it is
// ignored (and said so), everything before it is kept.
TEST(SimJournal, TornLastRecordIsIgnored) {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    Model m;
    m.domain = QStringLiteral("jt");
    Journal j;
    QString why;
    // No lock here; open alone is enough for this test.
    ASSERT_TRUE(j.open(state, m, &why)) << why.toStdString();
    m.put(QStringLiteral("rulefolders"), folder("one", "acknowledged"));
    ASSERT_TRUE(j.commit(m, &why));
    // good is the model after the first commit and both the model after the second; each damaged
    // journal must load as one of them.
    const QByteArray good = canonical(m);
    m.put(QStringLiteral("rulefolders"), folder("two", "acknowledged too"));
    ASSERT_TRUE(j.commit(m, &why));
    const QByteArray both = canonical(m);

    QString journal;
    // Keeps the last name matching state.json.journal.*; the test expects exactly one such file.
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("state.json.journal.*")}))
        journal = dir.filePath(f);
    ASSERT_FALSE(journal.isEmpty());
    QFile jf(journal);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QByteArray whole = jf.readAll();
    jf.close();
    // Records start with an 8-byte header whose first four bytes give the payload length, least
    // significant byte first: with bytes 0x10, 0, 0, 0 the first record runs 8 + 16 = 24 bytes,
    // and the second starts at that offset.
    const uint32_t firstLen = uint8_t(whole[0]) | uint8_t(whole[1]) << 8 | uint8_t(whole[2]) << 16 |
                              uint32_t(uint8_t(whole[3])) << 24;
    const qsizetype firstEnd = 8 + qsizetype(firstLen);
    // The journal must hold more than the first record, or the cuts below would not fall inside
    // the second.
    ASSERT_LT(firstEnd, whole.size());

    // Cutting the second record in its payload, cutting it inside its four length bytes (firstEnd
    // + 3 keeps three of them), or damaging its payload must each leave the first commit; a
    // partial record appended after two whole ones must leave both.
    struct Case {
        const char* what;
        QByteArray content;
        const QByteArray* expected;
    } cases[] = {
        {"second record cut in its payload", whole.left(whole.size() - 5), &good},
        {"second record cut in its length", whole.left(firstEnd + 3), &good},
        {"second record's payload damaged",
         [&] {
             QByteArray b = whole;
             // Overwrites a byte three from the end, inside the second record's payload; loading
             // must reject that record and keep the first.
             b[whole.size() - 3] = 'X';
             return b;
         }(),
         &good},
        {"a partial record after both",
         whole + QByteArray("\x40\x00\x00\x00"
                            "abcd{\"ops\"",
                            14),
         &both},
    };
    // The journal is overwritten in place for each case; load must still succeed and its replay
    // text must say "ignored".
    for (const Case& c : cases) {
        QFile w(journal);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(c.content);
        w.close();
        Model back;
        QString replayed;
        ASSERT_TRUE(Journal::load(state, back, &why, &replayed)) << c.what << ": " << why.toStdString();
        EXPECT_EQ(canonical(back), *c.expected) << c.what;
        EXPECT_TRUE(replayed.contains(QLatin1String("ignored"))) << c.what << ": " << replayed.toStdString();
    }
}

// Two journals in one process lock the same state file; the second must fail, and its reason must
// contain "in use".
TEST(SimJournal, SecondSimulatorOnOneStateFileIsRefused) {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    Journal a, b;
    QString why;
    ASSERT_TRUE(a.lock(state, &why));
    EXPECT_FALSE(b.lock(state, &why));
    EXPECT_TRUE(why.contains(QLatin1String("in use"))) << why.toStdString();
}

} // namespace
