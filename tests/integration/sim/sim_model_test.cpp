// The simulator's model: scenario errors are reported clearly, and saving keeps everything.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sim_model.h"

using sim::Model;

namespace {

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
        {R"({"domain": "d", "rules": [{"name": "g", "plan": {"startup": [["BOGUS", "x"]]}}]})", "unknown plan step \"BOGUS\""},
    };
    for (const Case& c : cases) {
        Model m;
        QString why;
        QJsonObject root = QJsonDocument::fromJson(c.json).object();
        bool ok = m.fromJson(root, &why) && sim::expandPlans(m, &why);
        EXPECT_FALSE(ok) << c.json;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.json << " -> " << why.toStdString();
    }
}

TEST(SimModel, GeneratorParametersAreChecked) {
    struct Case {
        const char* params;
        bool ok;
    } cases[] = {{"nodes=4,groups=10,procs=2,ips=1", true}, {"nodes=300", false}, {"size=3", false},
                 {"nodes=x", false},                        {"nodes", false},     {"domain=much-too-long-name", false}};
    for (const Case& c : cases) {
        Model m;
        QString why;
        EXPECT_EQ(sim::generateModel(QString::fromUtf8(c.params), m, &why), c.ok) << c.params << ": " << why.toStdString();
    }
    Model m;
    ASSERT_TRUE(sim::generateModel(QStringLiteral("nodes=4,groups=10,procs=2,ips=1"), m, nullptr));
    EXPECT_EQ(m.kind(QStringLiteral("nodes")).size(), 4u);
    EXPECT_EQ(m.kind(QStringLiteral("rules")).size(), 10u);
    EXPECT_EQ(m.kind(QStringLiteral("procs")).size(), 20u);
    EXPECT_EQ(m.kind(QStringLiteral("ips")).size(), 10u);
    // Every generated group carries a descriptor naming three preferred nodes.
    for (const auto& [k, g] : m.kind(QStringLiteral("rules")))
        EXPECT_TRUE(g.str("text").contains(QStringLiteral("VALID_NODES: TYPE= <BEGIN_LIST> node"))) << k.toStdString();
}

TEST(SimModel, SaveAndLoadKeepEverythingAndLeaveNoTemporaryFile) {
    QTemporaryDir dir;
    Model m;
    ASSERT_TRUE(m.fromJson(QJsonDocument::fromJson(R"({"domain": "d", "port": 7100, "historyDays": 30,
        "nodes": [{"name": "a", "index": 1, "custom": {"kept": true}}]})").object(), nullptr));
    sim::Obj& n = *m.find(QStringLiteral("nodes"), QStringLiteral("a"));
    n.wire = QByteArray("\x00\x01\xff binary", 10);
    QString path = dir.filePath(QStringLiteral("state.json"));
    QString why;
    ASSERT_TRUE(m.save(path, &why)) << why.toStdString();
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
    QFile broken(dir.filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"domain\": ");
    broken.close();
    EXPECT_FALSE(back.load(broken.fileName(), &why));
    EXPECT_EQ(back.domain, QStringLiteral("d"));
}

} // namespace
