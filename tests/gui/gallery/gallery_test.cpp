// The gallery against zrsimd playing the demo domain, offscreen: every entry opens its window,
// filled, without a missing field, an internal error or a window that cannot be built; every
// layout of the bundle has an entry; the pictures are written and the contact sheet names them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_gallery.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "sim_harness.h"

namespace {

class Gallery : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    void TearDown() override {
        GUI_ShutDown();
        sim.stop();
        for (const char* v :
             {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR", "ZLM_DIR", "ZLM_DOMAIN", "ZLM_CONSOLE_DIR"})
            unsetenv(v);
    }

    // Starts the demo domain and the console (as program) connected to it.
    void start(const char* program) {
        QFile f(QStringLiteral(ZR_TEST_SCENARIO));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sim.start(QJsonDocument::fromJson(f.readAll()).object(), {QStringLiteral("--any-user")});
        for (const char* v :
             {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR", "ZLM_DIR", "ZLM_DOMAIN", "ZLM_CONSOLE_DIR"})
            unsetenv(v);
        GUI_ResetStartupSettings();
        GUI_ResetConnectState();
        gui_splash_hold_ms = 0;
        const std::string dir = (sim.dir() + "/").toStdString();
        for (const char* v : {"ZR_DIR", "ZR_CONSOLE_DIR", "ZLM_DIR", "ZLM_CONSOLE_DIR"})
            setenv(v, dir.c_str(), 1);
        QFile::copy(QStringLiteral(ZR_TEST_BUNDLE), sim.dir() + "/zrconsole.znc");
        QFile::copy(QStringLiteral(ZR_TEST_BRAND1_BUNDLE), sim.dir() + "/Ostrand.znc");
        QFile::copy(QStringLiteral(ZR_TEST_TIPS), sim.dir() + "/zrconsole.tip");
        QDir().mkpath(sim.dir() + "/help"); // the help pages, as installed
        for (const QString& page : QDir(QStringLiteral(ZR_TEST_HELP)).entryList({"*.html"}, QDir::Files))
            QFile::copy(QStringLiteral(ZR_TEST_HELP) + "/" + page, sim.dir() + "/help/" + page);
        args_ = {program,
                 "-domain",
                 "demo",
                 "-connect",
                 "alpha:127.0.0.1,bravo:127.0.0.2,charlie:127.0.0.3",
                 "-port",
                 std::to_string(sim.port()),
                 "-timeout",
                 "3000",
                 "-devo"};
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status)) << "status " << status;
        ASSERT_TRUE(consoletest::waitFor([] { return mainConsoleP && mainConsoleP->IsShown(); }));
        GUI_Gallery::Settle(300);
    }

    static std::string problems(const std::vector<GUI_GalleryProblem>& list) {
        std::string out;
        for (const GUI_GalleryProblem& p : list)
            out += p.entry.toStdString() + ": " + p.text.toStdString() + "\n";
        return out;
    }
    static std::string problems(const GUI_Gallery& g) { return problems(g.Problems()); }

    simtest::SimProcess sim;
    QTemporaryDir out;

private:
    std::vector<std::string> args_;
};

TEST_F(Gallery, EveryWindowOpensFilledWithoutErrors) {
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    EXPECT_EQ(GUI_Gallery::UncoveredLayouts().join(' ').toStdString(), "")
        << "windows of the bundle without a gallery entry";

    GUI_Gallery g(out.path());
    const int shown = g.Run();
    EXPECT_EQ(problems(g), "");
    EXPECT_EQ(shown, int(GUI_GalleryEntries().size()));
    for (const QString& path : g.Saved()) {
        QImage img(path);
        EXPECT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_GT(img.width(), 100) << path.toStdString();
    }
    // The main window stays usable afterwards: the gallery closes what it opened.
    EXPECT_TRUE(mainConsoleP && mainConsoleP->IsShown());

    ASSERT_TRUE(GUI_Gallery::WriteIndex(out.path()));
    QFile index(out.filePath("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(index.readAll());
    for (const GUI_GalleryEntry& e : GUI_GalleryEntries())
        EXPECT_TRUE(html.contains(QStringLiteral("src=\"%1.png\"").arg(QLatin1String(e.file)))) << e.file;
}

// The look rules (gui_look.h) over every window the gallery opens; registered again at scale 2.
TEST_F(Gallery, EveryWindowKeepsTheLook) {
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    GUI_Gallery g{QString()};
    g.CheckLook(true);
    EXPECT_EQ(g.Run(), int(GUI_GalleryEntries().size()));
    EXPECT_EQ(problems(g.LookProblems()), "");
}

TEST_F(Gallery, SecondBrandWindowsOpen) {
    ASSERT_NO_FATAL_FAILURE(start("zlmconsole"));
    GUI_Gallery g(out.path(), QStringLiteral("zlm_"));
    const int shown = g.Run(true);
    EXPECT_EQ(problems(g), "");
    EXPECT_GT(shown, 0);
    for (const QString& path : g.Saved())
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("zlm_")) << path.toStdString();
}

} // namespace
