// The help pages that ship with the console: every link leads to a page and anchor that exist,
// every page can be reached from the contents, every window of the bundle has a section carrying
// its layout name as an anchor (what F1 in that window opens), and every Help command of a layout
// names a topic that exists.
#include "tk_help.h"
#include "tk_resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Layouts that are no window of the console (the conventions' test bench).
const QSet<QString> kNotWindows = {QStringLiteral("BID_UICONV_TEST")};

class Help : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_help";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        QString error;
        ASSERT_TRUE(tk_OpenResourceFile(ZR_TEST_BUNDLE, &error)) << error.toStdString();
    }
    void SetUp() override { tk_HelpSetRoot(ZR_HELP_DIR); }
};

TEST_F(Help, LinksResolveAndEveryPageIsReachableFromTheContents) {
    const QList<tk_HelpPage> pages = tk_HelpPages();
    QHash<QString, const tk_HelpPage*> byFile;
    for (const tk_HelpPage& p : pages) byFile.insert(p.file, &p);
    ASSERT_TRUE(byFile.contains("index.html"));

    QHash<QString, QStringList> edges;
    for (const tk_HelpPage& p : pages) {
        EXPECT_FALSE(p.title.isEmpty() || p.title == p.file) << p.file.toStdString() << ": no title";
        for (const QString& link : p.links) {
            const QUrl url(link);
            if (!url.scheme().isEmpty()) continue; // a web address: not ours to check
            const QString file = url.path().isEmpty() ? p.file : url.path();
            auto it = byFile.find(file);
            if (it == byFile.end()) {
                ADD_FAILURE() << p.file.toStdString() << ": link to missing page " << link.toStdString();
                continue;
            }
            if (url.hasFragment() && !(*it)->anchors.contains(url.fragment()))
                ADD_FAILURE() << p.file.toStdString() << ": link to missing anchor " << link.toStdString();
            edges[p.file] << file;
        }
    }
    QSet<QString> seen{"index.html"};
    QStringList todo{"index.html"};
    while (!todo.isEmpty()) {
        for (const QString& next : edges.value(todo.takeFirst()))
            if (!seen.contains(next)) {
                seen.insert(next);
                todo << next;
            }
    }
    for (const tk_HelpPage& p : pages)
        EXPECT_TRUE(seen.contains(p.file)) << p.file.toStdString() << " cannot be reached from the contents";
}

TEST_F(Help, EveryWindowHasASection) {
    QStringList missing;
    for (const QString& layout : tk_LayoutNames()) {
        if (kNotWindows.contains(layout)) continue;
        if (tk_HelpResolve(layout).fragment() != layout) missing << layout;
    }
    EXPECT_EQ(missing.join(' ').toStdString(), "") << "windows without a help section";
}

TEST_F(Help, EveryHelpCommandNamesATopicThatExists) {
    static const QRegularExpression topic(
        "name=\"helpTopic\"[^>]*>\\s*<string[^>]*>([^<]*)</string>");
    const QUrl index = tk_HelpResolve(QStringLiteral("index"));
    int topics = 0;
    for (const QString& layout : tk_LayoutNames()) {
        QFile f(tk_ResourcePath(QStringLiteral("ui"), layout + QStringLiteral(".ui")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << layout.toStdString();
        const QString xml = QString::fromUtf8(f.readAll());
        for (auto it = topic.globalMatch(xml); it.hasNext();) {
            const QString t = it.next().captured(1);
            topics++;
            if (t != QLatin1String("index")) {
                EXPECT_NE(tk_HelpResolve(t), index) << layout.toStdString() << ": help topic " << t.toStdString()
                                                    << " is no page or section";
            }
        }
    }
    EXPECT_GT(topics, 0);
}

TEST_F(Help, SearchFindsTheMainWindowPage) {
    const QList<tk_HelpHit> hits = tk_HelpSearch("on-line off-line");
    ASSERT_FALSE(hits.isEmpty());
    QStringList pages;
    for (const tk_HelpHit& h : hits) pages << h.page;
    EXPECT_TRUE(pages.contains("rg_console.html")) << pages.join(' ').toStdString();
}

} // namespace
