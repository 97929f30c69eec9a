// The gallery against zrsimd playing the demo domain, offscreen: every entry opens its window,
// filled, without a missing field, an internal error or a window that cannot be built; every
// layout of the bundle has an entry; the pictures are written and the contact sheet names them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QShortcut>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_gallery.h"
#include "gui_liveAliasConsole.h"
#include "gui_liveDataSourceConsole.h"
#include "gui_liveIPAddrConsole.h"
#include "gui_liveNICConsole.h"
#include "gui_liveNodeConsole.h"
#include "gui_liveRuleConsole.h"
#include "gui_procConsole.h"
#include "gui_secMgr.h"
#include "gui_trigDefMgr.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "sim_harness.h"
#include "tk_widgets.h"

namespace {

class Gallery : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    void TearDown() override {
        GUI_ShutDown();
        QApplication::setPalette(QApplication::style()->standardPalette()); // light again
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
        // The main window's group list is in (its rows are made from the event loop).
        ASSERT_TRUE(consoletest::waitFor([] { return !mainConsoleP || !mainConsoleP->Filling(); }));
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

// Text colours set by hand that do not read on their background, in every window shown: text
// fields (their formatted text and a highlighter's colours, against the line's own background or
// the field's), labels and line edits given a colour of their own. Contrast below 4.5 (what the
// accessibility guidelines ask of text) is a problem: "entry: what (contrast) text".
class Legibility {
public:
    void Inspect(const QString& name, QWidget* window) {
        entry_ = name;
        QList<QWidget*> all = window->findChildren<QWidget*>();
        all.prepend(window);
        for (QWidget* w : all) {
            if (!w->isVisible()) continue;
            if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                Document(w, t->document(), t->palette());
            else if (auto* t = qobject_cast<QTextEdit*>(w))
                Document(w, t->document(), t->palette());
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->testAttribute(Qt::WA_SetPalette))
                Check(w, l->text(), l->palette().color(QPalette::WindowText),
                      (l->autoFillBackground() || !l->parentWidget() ? l->palette()
                                                                     : l->parentWidget()->palette())
                          .color(QPalette::Window));
            else if (auto* l = qobject_cast<QLineEdit*>(w); l && l->testAttribute(Qt::WA_SetPalette))
                Check(w, l->text(), l->palette().color(QPalette::Text), l->palette().color(QPalette::Base));
        }
    }
    std::string problems;
    int checked = 0; // colours looked at

private:
    void Document(QWidget* w, QTextDocument* doc, const QPalette& pal) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QBrush band = b.blockFormat().background();
            const QColor bg = band.style() != Qt::NoBrush ? band.color() : pal.color(QPalette::Base);
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QBrush fg = f.charFormat().foreground();
                if (fg.style() != Qt::NoBrush) Check(w, f.text(), fg.color(), bg);
            }
            if (b.layout()) // a highlighter's colours
                for (const QTextLayout::FormatRange& r : b.layout()->formats())
                    if (r.format.foreground().style() != Qt::NoBrush)
                        Check(w, b.text().mid(r.start, r.length), r.format.foreground().color(), bg);
        }
    }
    void Check(QWidget* w, const QString& text, const QColor& fg, const QColor& bg) {
        if (text.trimmed().isEmpty()) return;
        ++checked;
        const double c = tk_Contrast(fg, bg);
        if (c >= 4.5) return;
        problems += entry_.toStdString() + ": " + w->metaObject()->className() + " " +
                    w->objectName().toStdString() + " " + fg.name().toStdString() + " on " +
                    bg.name().toStdString() + " (" + std::to_string(c).substr(0, 4) + ") \"" +
                    text.left(40).toStdString() + "\"\n";
    }
    QString entry_;
};

TEST_F(Gallery, EveryWindowOpensFilledWithoutErrors) {
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    EXPECT_EQ(GUI_Gallery::UncoveredLayouts().join(' ').toStdString(), "")
        << "windows of the bundle without a gallery entry";

    GUI_Gallery g(out.path());
    Legibility look;
    g.SetInspector([&](const GUI_GalleryEntry& e, QWidget* w) { look.Inspect(QLatin1String(e.file), w); });
    const int shown = g.Run();
    EXPECT_EQ(problems(g), "");
    EXPECT_EQ(look.problems, "") << "colours that do not read on their background";
    EXPECT_GT(look.checked, 20);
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

// The accessibility rules (gui_access.h) over every window the gallery opens: every control has a
// name, list rows with a state bitmap say their state, the tab order follows the reading order.
// Registered again at scale 2.
TEST_F(Gallery, EveryWindowIsAccessible) {
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    GUI_Gallery g{QString()};
    g.CheckAccess(true);
    EXPECT_EQ(g.Run(), int(GUI_GalleryEntries().size()));
    EXPECT_EQ(problems(g.AccessProblems()), "");
}

// With a dark desktop palette: every window opens as with the light one, and the event log's
// severity colours, the rule editor's highlighting, message lines and every other colour set by
// hand read on their background.
TEST_F(Gallery, DarkPaletteWindowsOpenWithLegibleColours) {
    QApplication::setPalette(GUI_Gallery::DarkPalette());
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    ASSERT_TRUE(tk_IsDark(QApplication::palette().color(QPalette::Window)));
    GUI_Gallery g(out.path(), QString(), QStringLiteral("-dark"));
    Legibility look;
    g.SetInspector([&](const GUI_GalleryEntry& e, QWidget* w) { look.Inspect(QLatin1String(e.file), w); });
    EXPECT_EQ(g.Run(), int(GUI_GalleryEntries().size()));
    EXPECT_EQ(problems(g), "");
    EXPECT_EQ(look.problems, "");
    EXPECT_GT(look.checked, 20); // the log's lines and the rule's words were looked at

    // The desktop turns light while the console runs: the open event log's lines take colours that
    // read on the light background, as does the main window's message line.
    ASSERT_TRUE(gui_event_log_windowP);
    gui_event_log_windowP->AddNewEvent(4, "rule web: condition NODE_UP(alpha) is true");
    gui_event_log_windowP->AddNewEvent(2, "Node charlie does not answer its heartbeat");
    gui_event_log_windowP->AddNewEvent(1, "Resource group web failed on node bravo");
    gui_event_log_windowP->Show();
    mainConsoleP->ErrorLine()->DisplayError("Resource Group to %s must be selected.", "preview");
    QApplication::setPalette(QApplication::style()->standardPalette());
    GUI_Gallery::Settle(100);
    ASSERT_FALSE(tk_IsDark(gui_event_log_windowP->Root()->palette().color(QPalette::Window)));
    Legibility light;
    light.Inspect(QStringLiteral("event_log"), gui_event_log_windowP->Root());
    light.Inspect(QStringLiteral("main_window"), mainConsoleP->Root());
    EXPECT_EQ(light.problems, "");
    EXPECT_GE(light.checked, 4);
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

// Every live console finds as you type in the demo domain: Ctrl+F goes to its field, the rows
// shown are those that contain the text in any column (any case), the list's title (or the count
// beside the field) says how many, and Escape brings every row and the title back.
TEST_F(Gallery, EveryLiveConsoleFindsAsYouType) {
    ASSERT_NO_FATAL_FAILURE(start("zrconsole"));
    struct Case {
        const char* console;
        std::function<tk_Window*()> open;
        const char* find;
        std::vector<std::string> keys; // of the rows shown, in order
    } cases[] = {
        {"nodes", [] { return gui_liveNodeConsole_c::ExternalOpen(); }, "BRAVO", {"bravo"}},
        {"aliases", [] { return gui_liveAliasConsole_c::ExternalOpen(); }, "mail", {"mailhost"}},
        {"processes", [] { return gui_liveProcConsole_c::ExternalOpen(); }, "dovecot", {"mail/dovecot"}},
        {"addresses", [] { return gui_liveIPAddrConsole_c::ExternalOpen(); }, "db_", {"db_vip"}},
        {"NICs", [] { return gui_liveNICConsole_c::ExternalOpen(); }, "Standby", {"alpha/eth1"}},
        {"data sources",
         [] { return gui_liveDataSourceConsole_c::ExternalOpen(); },
         "ux_file",
         {"archive", "maildata", "webdata"}},
        {"rules", [] { return gui_liveRuleConsole_c::Open(); }, "thrott", {"db_throttle"}},
        {"triggers", [] { return gui_trigDefMgr_c::Open(); }, "disk_f", {"disk_full"}},
        {"monitors", [] { return gui_monitorDefMgr_c::Open(); }, "database", {"pg_check"}},
        {"users", [] { return gui_secMgr_c::Open(); }, "read-only", {"viewer/*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        tk_Window* w = c.open();
        ASSERT_NE(w, nullptr);
        tk_FindField* field = nullptr;
        for (QLineEdit* e : w->Root()->findChildren<QLineEdit*>())
            if (auto* f = dynamic_cast<tk_FindField*>(e)) field = f;
        ASSERT_NE(field, nullptr);
        tk_VtList* list = field->List();
        ASSERT_TRUE(consoletest::waitFor([&] { return list->Count() > 0; }));
        // The text of the labels of the window that say how many rows are shown.
        auto counts = [&] {
            QStringList v;
            for (QLabel* l : w->Root()->findChildren<QLabel*>())
                if (l->text().contains(QLatin1String(" shown"))) v << l->text();
            return v.join('|').toStdString();
        };

        QShortcut* ctrlF = w->Root()->findChild<QShortcut*>(QStringLiteral("tk_FindShortcut"));
        ASSERT_NE(ctrlF, nullptr);
        emit ctrlF->activated();
        EXPECT_EQ(w->Root()->focusWidget(), field);
        field->setText(QString::fromLatin1(c.find));
        consoletest::deliver();
        list->SyncView();
        std::vector<std::string> keys;
        for (int i = 0; i < list->rowCount(); i++)
            keys.push_back(list->ViewRow(i)->Key().toStdString());
        EXPECT_EQ(keys, c.keys);
        const std::string count =
            std::to_string(c.keys.size()) + " of " + std::to_string(list->Count()) + " shown";
        EXPECT_NE(counts().find(count), std::string::npos) << counts();

        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &esc);
        consoletest::deliver();
        EXPECT_FALSE(list->FindActive());
        EXPECT_EQ(list->ShownCount(), list->Count());
        EXPECT_EQ(counts(), "");
        w->Close();
        consoletest::deliver();
    }
}

} // namespace
