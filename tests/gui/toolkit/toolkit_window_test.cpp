// Windows from the bundle: field lookup and its error report, event codes from buttons, check
// boxes, radio buttons, combo boxes and menu items, close requests and the exit event.
#include "toolkit_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>
#include <string>

namespace {

// Gathers every field error reported while it lives. tk_SetFieldErrorHook returns the hook it
// replaces, and the destructor puts that hook back. This keeps the capture to one test, and the
// lambda's captured this is not used after the object is gone.
struct HookCapture {
    std::vector<tk_FieldError> errors;
    tk_FieldErrorHook old;
    HookCapture() {
        old = tk_SetFieldErrorHook([this](const tk_FieldError& e) { errors.push_back(e); });
    }
    ~HookCapture() { tk_SetFieldErrorHook(old); }
};

// The capture sees the whole window life. Loading and a good lookup add nothing; each bad lookup
// adds one entry.
TEST_F(ToolkitTest, FieldsFoundByNameAndMissingFieldReported) {
    HookCapture hook;
    RecordingWindow w("BID_SETUP");
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_TRUE(hook.errors.empty());

    auto* domain = w.Field<QLabel>("FID_SETUP_DYNLABEL_DOMAIN");
    ASSERT_NE(domain, nullptr);
    // The report is expected to carry the file and line of the GetField call itself. This
    // statement must stay directly above that call, or the line check below fails.
    const unsigned line = __LINE__ + 1;
    QObject* missing = w.GetField("FID_NO_SUCH_FIELD");
    EXPECT_EQ(missing, nullptr);
    // Exactly one report so far: the Field<QLabel> lookup of an existing field made none.
    ASSERT_EQ(hook.errors.size(), 1u);
    EXPECT_EQ(hook.errors[0].kind, tk_FieldError::Missing);
    EXPECT_EQ(hook.errors[0].message, "Bad GetField for FID_NO_SUCH_FIELD");
    EXPECT_EQ(hook.errors[0].line, line);
    EXPECT_NE(std::string(hook.errors[0].file).find("toolkit_window_test.cpp"), std::string::npos);

    // The window goes on: other fields still work.
    EXPECT_TRUE(w.SetFieldText("FID_SETUP_DYNLABEL_DOMAIN", "prod"));
    EXPECT_EQ(domain->text(), "prod");
    // SetFieldText on a missing field only returns false. The count of two below shows it adds no
    // report of its own.
    EXPECT_FALSE(w.SetFieldText("FID_NO_SUCH_FIELD", "x"));

    // A field of another class than asked for is reported as such.
    EXPECT_EQ(w.Field<QLineEdit>("FID_SETUP_DYNLABEL_PORT"), nullptr);
    // The second entry comes from the class mismatch alone. The field exists as a QLabel, and the
    // report names both the actual and the asked-for class.
    ASSERT_EQ(hook.errors.size(), 2u);
    EXPECT_EQ(hook.errors[1].kind, tk_FieldError::WrongClass);
    EXPECT_EQ(hook.errors[1].actualClass, "QLabel");
    EXPECT_EQ(hook.errors[1].expectedClass, "QLineEdit");
}

// An id missing from the bundle still gives a window with a root widget, so callers can go on.
// IsLoaded is false, and the one report names the id.
TEST_F(ToolkitTest, MissingLayoutGivesAnEmptyWindowAndAReport) {
    HookCapture hook;
    RecordingWindow w("BID_NOT_IN_BUNDLE");
    EXPECT_FALSE(w.IsLoaded());
    ASSERT_NE(w.Root(), nullptr);
    ASSERT_EQ(hook.errors.size(), 1u);
    EXPECT_NE(hook.errors[0].message.find("BID_NOT_IN_BUNDLE"), std::string::npos);
}

TEST_F(ToolkitTest, ButtonsCheckBoxesAndMenuItemsPostTheirCodes) {
    auto* w = new RecordingWindow("BID_EVTLOG_TEXT");
    w->Show();
    w->Field<QPushButton>("BUTTON_CLEAR_EVTLOG")->click();
    auto* errorsOnly = w->Field<QCheckBox>("FID_ERROR_CHECK_EVTLOG");
    errorsOnly->click();
    // Posted, not called: nothing arrives before the queue runs.
    EXPECT_EQ(w->Codes(), (std::vector<int>{tk_EV_CREATE}));
    // Before this, only tk_EV_CREATE is in the list; the click and the check box wait in the
    // queue. Pumping delivers them in the order they were made.
    Pump();
    ASSERT_EQ(w->Codes(), (std::vector<int>{tk_EV_CREATE, 20704, 20705}));
    EXPECT_EQ(w->got[1].source, "BUTTON_CLEAR_EVTLOG");
    EXPECT_EQ(w->got[1].text, "Clear"); // mnemonic removed
    EXPECT_EQ(w->got[2].value, 1);      // checked
    // The event's target is the window that owns the control.
    EXPECT_EQ(w->got[2].target.data(), w);

    // Unlike w, main is never shown, and its list has no tk_EV_CREATE. Its first entry is the
    // action's own code.
    auto main = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    main->Field<QAction>("ACT_ONLINE_RG")->trigger();
    main->Field<QAction>("FID_SHOW_RULES")->trigger();
    main->Field<QRadioButton>("RADIO_ONLINE_RG")->click();
    auto* combo = main->Field<QComboBox>("FID_NODE_COMBO_RG_CONSOLE");
    combo->addItem("node1");
    // addItem alone does not emit activated, which is a user-choice signal in Qt. So the test
    // emits it, standing in for a pick of row 0.
    emit combo->activated(0);
    Pump();
    // One code per source, in the order they fired. The combo box's event carries the chosen
    // item's text.
    ASSERT_EQ(main->Codes(), (std::vector<int>{26003, 20006, 20013, 20020}));
    EXPECT_EQ(main->got[0].text, "Bring On-line");
    EXPECT_EQ(main->got[3].text, "node1");
    w->Close();
}

// An action built after loading posts only once tk_ConnectEventSource ties it to the window and a
// code. Its event then carries the action's text.
TEST_F(ToolkitTest, MenuItemAddedAtRunTimeCarriesItsText) {
    auto main = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    auto* menu = main->Field<QMenu>("MENUHDR_CHANGE_MCONSOLE");
    QAction* item = menu->addAction("othercluster");
    tk_ConnectEventSource(main.get(), item, 20035);
    item->trigger();
    Pump();
    ASSERT_EQ(main->Codes(), (std::vector<int>{20035}));
    EXPECT_EQ(main->got[0].text, "othercluster");
}

// RemoveField takes an action out of every widget that shows it, here the toolbar and the menu,
// and out of the field lookup.
TEST_F(ToolkitTest, RemovedActionLeavesMenuAndToolBar) {
    auto main = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    auto* bar = main->Field<QToolBar>("FID_RG_TOOLBAR");
    auto* menu = main->Field<QMenu>("MENUHDR_RESOURCES_RG_MCONSOLE");
    QAction* alias = main->Field<QAction>("FID_SHOW_ALIAS");
    ASSERT_TRUE(bar->actions().contains(alias));
    EXPECT_TRUE(main->RemoveField("FID_SHOW_ALIAS"));
    EXPECT_TRUE(main->RemoveField("FID_ALIAS_CONSOLE_PD"));
    EXPECT_EQ(main->FindField("FID_SHOW_ALIAS"), nullptr);
    // The toolbar's and the menu's action lists are joined, so one loop checks both.
    for (QAction* a : bar->actions() + menu->actions()) {
        EXPECT_NE(a->objectName(), "FID_SHOW_ALIAS");
        EXPECT_NE(a->objectName(), "FID_ALIAS_CONSOLE_PD");
    }
    // A second removal of the same name finds nothing and returns false.
    EXPECT_FALSE(main->RemoveField("FID_SHOW_ALIAS"));
}

// Records close requests the way the console's own window manager intercepts them.
class InterceptingWM : public tk_WindowManager {
public:
    std::vector<int> seen;
    // Each code is recorded before the base class handles it. Forwarding keeps the default
    // handling, including the close-then-delete path checked below.
    int Dispatch(const tk_Event& ev) override {
        seen.push_back(ev.code);
        return tk_WindowManager::Dispatch(ev);
    }
};

// The windows are never handed wm, yet it lists them. Constructing a manager makes it the one
// windows join, and Windows, Front and the Find calls read its list.
TEST(ToolkitWindowManager, CloseRequestReachesWindowAsClosedAndDeletesIt) {
    TestApp();
    InterceptingWM wm;
    QPointer<RecordingWindow> w = new RecordingWindow("BID_TIPS_BOX");
    auto* other = new RecordingWindow("BID_SETUP");
    w->Show();
    other->Show();
    EXPECT_EQ(wm.Front(), other);
    // Show on a window already shown only raises it. wm.Front follows the last Show.
    w->Show(); // brought forward, created only once
    EXPECT_EQ(wm.Front(), w.data());
    EXPECT_EQ(wm.FindByName("BID_SETUP"), other);
    EXPECT_EQ(wm.FindByType<RecordingWindow>(), w.data());

    // close() on the root widget does not hide it. It becomes a tk_EV_WINDOW_CLOSE posted through
    // the manager's Dispatch, and handling that deletes the window.
    w->Root()->close(); // the user's close button
    EXPECT_TRUE(w->Root()->isVisible()) << "the toolkit decides, not the widget";
    Pump();
    EXPECT_EQ(wm.seen, (std::vector<int>{tk_EV_WINDOW_CLOSE}));
    EXPECT_TRUE(w.isNull()) << "closed windows are deleted from the event loop";
    // The deleted window leaves the manager's list, and the front passes to the one that remains.
    EXPECT_EQ(wm.Windows().size(), 1u);
    EXPECT_EQ(wm.Front(), other);

    // An event posted to a window that is gone is dropped.
    QPointer<RecordingWindow> gone = new RecordingWindow("BID_TIPS_BOX");
    // The event is queued for the window, but the window is deleted before the queue runs. After
    // Pump nothing is delivered for it, and other sees no 12345.
    gone->Post(12345);
    delete gone.data();
    Pump();
    EXPECT_EQ(other->Codes(), (std::vector<int>{tk_EV_CREATE}));
    delete other;
    // Deleting a window also takes it off the manager's list.
    EXPECT_TRUE(wm.Windows().empty());
}

TEST_F(ToolkitTest, ExitEventRunsExitFunction) {
    int exits = 0;
    wm.SetExitFunction([&] { ++exits; });
    // A null target addresses the manager itself. tk_PostEvent returns true because a manager
    // exists, unlike the case further down where none does.
    EXPECT_TRUE(tk_PostEvent(nullptr, tk_EV_EXIT));
    Pump();
    EXPECT_EQ(exits, 1);
}

TEST_F(ToolkitTest, WaitKeepsDeliveringEvents) {
    auto w = std::make_unique<RecordingWindow>("BID_SETUP");
    w->Post(20022);
    QElapsedTimer t;
    t.start();
    // Wait blocks for at least the given milliseconds while events keep flowing. The posted 20022
    // arrives without any call to Pump.
    tk_WindowManager::Wait(30);
    EXPECT_GE(t.elapsed(), 30);
    EXPECT_EQ(w->Codes(), (std::vector<int>{20022}));
}

TEST(ToolkitWindowManager, PostingWithoutWindowManagerFails) {
    TestApp();
    // No manager has been made in this test, so Instance is null. Posting then fails with false
    // instead of queuing.
    ASSERT_EQ(tk_WindowManager::Instance(), nullptr);
    EXPECT_FALSE(tk_PostEvent(nullptr, 20020));
}

// Positions and sizes are given in cells and multiplied by the cell size. Position 3,2 at 10x33 is
// 30,66; size 50x8 is 500x264.
TEST_F(ToolkitTest, GeometryInCells) {
    auto w = std::make_unique<RecordingWindow>("BID_SETUP");
    wm.SetCellSize(10, 33);
    wm.SetPositionCells(w.get(), 3, 2);
    wm.SetSizeCells(w.get(), 50, 8);
    EXPECT_EQ(w->Root()->pos(), QPoint(30, 66));
    EXPECT_EQ(w->Root()->size(), QSize(500, 264));
    // A width of 0 with a height of -1 is refused as a whole, and the earlier 10x33 stays.
    wm.SetCellSize(0, -1); // ignored
    EXPECT_EQ(wm.CellWidth(), 10);
    EXPECT_EQ(wm.CellHeight(), 33);
}

// Where windows stood, kept in a file from one window manager (one session) to the next.
class WindowPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(dir.isValid());
        // The zrconsole subdirectory does not exist yet. The first test below shows the manager
        // creates it when it saves.
        file = dir.filePath(QStringLiteral("zrconsole/windows.json"));
    }
    // Runs whatever a test left queued before the next test starts.
    void TearDown() override { Pump(); }
    void writeFile(const QByteArray& text) {
        // The parent directory is made first, since the temporary directory starts empty.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The primary screen's area less panels is the area a restored window must fit inside.
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QRect placeOf(const tk_Window& w) { return QRect(w.Root()->pos(), w.Root()->size()); }

    QTemporaryDir dir;
    QString file;
};

TEST_F(WindowPlaces, WindowsOpenWhereTheyStoodInTheLastSession) {
    {
        tk_WindowManager wm;
        wm.SetPlacesFile(file);
        RecordingWindow closed("BID_SETUP");
        auto open = std::make_unique<RecordingWindow>("BID_TIPS_BOX");
        closed.Show();
        open->Show();
        closed.Root()->move(120, 90);
        closed.Root()->resize(560, 310);
        open->Root()->move(60, 40);
        open->Root()->resize(450, 330);
        closed.Hide();
        // Hiding a window records its place at once, without waiting for the session to end.
        EXPECT_TRUE(wm.HasPlace(QStringLiteral("BID_SETUP")));
        // This window is destroyed while still shown. Its place must be taken then, or the second
        // session would not find it.
        open.reset(); // still on the screen when the session ends
    }
    // The file exists only after the first manager and its windows are gone, even though its
    // directory was missing at the start.
    ASSERT_TRUE(QFile::exists(file));
    tk_WindowManager wm;
    wm.SetPlacesFile(file);
    RecordingWindow setup("BID_SETUP"), tips("BID_TIPS_BOX");
    setup.Show();
    tips.Show();
    EXPECT_EQ(placeOf(setup), QRect(120, 90, 560, 310));
    EXPECT_EQ(placeOf(tips), QRect(60, 40, 450, 330));
}

TEST_F(WindowPlaces, APlaceOffTheScreensOrLargerThanTheyAreIsBroughtOntoOne) {
    const QRect s = screen();
    struct Case {
        QRect saved;
        QSize expected; // the size it opens at (invalid: the least it can be)
    } cases[] = {
        {QRect(s.right() + 4000, s.bottom() + 3000, 600, 350), QSize(600, 350)},
        {QRect(-5000, 50, 600, 350), QSize(600, 350)},
        {QRect(10, 10, s.width() + 900, s.height() + 700), s.size()},
        {QRect(s.right() - 50, s.top() + 20, 600, 350), QSize(600, 350)}, // mostly off on the right
        {QRect(s.right() - 100, s.top() + 20, 100, 350), QSize()},        // narrower than it can be
    };
    for (const Case& c : cases) {
        // Writes the version 1 format: an object whose windows map holds each window id with x, y,
        // width and height.
        writeFile(QStringLiteral("{\"version\": 1, \"windows\": {\"BID_SETUP\": {\"x\": %1, \"y\": %2, "
                                 "\"width\": %3, \"height\": %4}}}")
                      .arg(c.saved.x())
                      .arg(c.saved.y())
                      .arg(c.saved.width())
                      .arg(c.saved.height())
                      .toLatin1());
        // A fresh manager per case reads the file again, so no case sees the places of the one
        // before.
        tk_WindowManager wm;
        wm.SetPlacesFile(file);
        RecordingWindow w("BID_SETUP");
        w.Show();
        const QRect at = placeOf(w);
        // An invalid expected size marks the window narrower than its least size. Only being fully
        // on screen is checked, since the width it grows to is not fixed here.
        if (c.expected.isValid()) {
            EXPECT_EQ(at.size(), c.expected) << c.saved.x() << "," << c.saved.y();
        }
        EXPECT_TRUE(s.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
}

TEST_F(WindowPlaces, AMissingOrDamagedFileMeansNoPlaces) {
    struct Case {
        const char* text; // null: no file
        bool setupKept;   // BID_SETUP's entry is sound
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"not json {", false},
        {"[1, 2, 3]", false},
        {"{\"windows\": {\"BID_TIPS_BOX\": {\"x\": \"a\", \"y\": 1, \"width\": 10, \"height\": 10},"
         " \"BID_NODE_PROPS\": {\"x\": 1, \"y\": 1, \"width\": -5, \"height\": 10},"
         " \"BID_SETUP\": {\"x\": 40, \"y\": 30, \"width\": 520, \"height\": 300}}}",
         true},
    };
    for (const Case& c : cases) {
        // The previous case's file is removed first, so the no-file case really has none.
        QFile::remove(file);
        if (c.text) writeFile(c.text);
        tk_WindowManager wm;
        wm.SetPlacesFile(file);
        // A broken file drops every place. In a sound file, only the unsound entries are dropped:
        // a string x, or a negative width. The kept case has no version key at all.
        EXPECT_EQ(wm.HasPlace(QStringLiteral("BID_SETUP")), c.setupKept) << (c.text ? c.text : "no file");
        EXPECT_FALSE(wm.HasPlace(QStringLiteral("BID_TIPS_BOX")));
        EXPECT_FALSE(wm.HasPlace(QStringLiteral("BID_NODE_PROPS")));
        RecordingWindow w("BID_SETUP");
        w.Show(); // opens either way
        EXPECT_TRUE(w.IsShown());
        if (c.setupKept) {
            EXPECT_EQ(placeOf(w), QRect(40, 30, 520, 300));
        }
    }
}

TEST_F(WindowPlaces, ForgettingDropsTheFileAndWhatIsOpenNow) {
    tk_WindowManager wm;
    wm.SetPlacesFile(file);
    RecordingWindow w("BID_SETUP");
    w.Show();
    w.Root()->move(70, 80);
    w.Hide();
    // Hide wrote the file straight away.
    ASSERT_TRUE(QFile::exists(file));
    w.Show();
    wm.ForgetPlaces();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(wm.HasPlace(QStringLiteral("BID_SETUP")));
    // Places forgotten while a window is open are not taken back from that window. It is
    // remembered again only after a fresh Show and Hide.
    w.Hide(); // open when the places were forgotten: not remembered now
    EXPECT_FALSE(wm.HasPlace(QStringLiteral("BID_SETUP")));
    w.Show();
    w.Hide(); // shown again since: remembered
    EXPECT_TRUE(wm.HasPlace(QStringLiteral("BID_SETUP")));
}

TEST_F(WindowPlaces, AFileThatCannotBeWrittenIsNoError) {
    tk_WindowManager wm;
    // The file cannot be created here. Saving fails quietly and the places stay in memory for the
    // session.
    wm.SetPlacesFile(QStringLiteral("/proc/zrtest-not-writable/windows.json"));
    RecordingWindow w("BID_SETUP");
    w.Show();
    w.Root()->move(33, 44);
    w.Hide();
    RecordingWindow again("BID_SETUP");
    again.Show(); // kept for the session
    EXPECT_EQ(again.Root()->pos(), QPoint(33, 44));
}

} // namespace

// The system's font configuration library keeps a cache it never frees; it is not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads the returned text as suppression rules, one per line. A leak: rule hides
    // leaks whose stack passes through a matching library.
    return "leak:libfontconfig.so\n";
}
