// The message service with scripted answers, busy pointer nesting, socket input callbacks, the
// timer, help pages and the text, radio, combo and notebook helpers.
#include "toolkit_fixture.h"

#include "tk_services.h"
#include "tk_widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QShortcut>
#include <QTextBrowser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Installs the scripted responder for the scope and puts the previous one back on destruction,
// including when an ASSERT returns early. The destructor body runs before the member script is
// destroyed, so the old responder is restored while script still exists.
struct ScriptScope {
    tk_ScriptedResponder script;
    tk_Responder* old;
    ScriptScope() { old = tk_SetResponder(&script); }
    ~ScriptScope() { tk_SetResponder(old); }
};

TEST_F(ToolkitTest, MessageServiceAnswersFromScriptAndRecordsQuestions) {
    ScriptScope s;
    auto owner = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    // One answer is consumed by each tk_Ask, in order.
    s.script.answers = {tk_Answer::No, tk_Answer::Yes, tk_Answer::Cancel, tk_Answer::OK};

    struct Case {
        int buttons;
        tk_Answer expected;
    } cases[] = {
        {tk_BTN_YES | tk_BTN_NO, tk_Answer::No},
        {tk_BTN_YES | tk_BTN_NO, tk_Answer::Yes},
        {tk_BTN_YES | tk_BTN_NO, tk_Answer::None}, // Cancel is not offered: no choice made
        {tk_BTN_OK, tk_Answer::OK},
        {tk_BTN_OK | tk_BTN_CANCEL, tk_Answer::None}, // script exhausted
    };
    // The third question consumes Cancel but only offers Yes and No, so it yields None. The fourth
    // then gets OK. The fifth finds the script empty, yields None and counts as unscripted.
    for (const Case& c : cases)
        EXPECT_EQ(tk_Ask(owner.get(), "Confirmation of exit", "Are you sure?", c.buttons), c.expected);
    // All five questions are recorded, including those that yielded None.
    ASSERT_EQ(s.script.asked.size(), 5u);
    EXPECT_EQ(s.script.asked[0].owner, owner.get());
    EXPECT_EQ(s.script.asked[0].title, "Confirmation of exit");
    EXPECT_EQ(s.script.asked[0].text, "Are you sure?");
    EXPECT_EQ(s.script.unscripted, 1);

    // One scripted file answer is consumed per tk_ChooseFile. The nullopt entry makes the second
    // call return nullopt. The last field of each request is what the check below reads as
    // forWriting.
    s.script.files = {QString("/tmp/rule.txt"), std::nullopt};
    EXPECT_EQ(tk_ChooseFile({owner.get(), "Export", "/tmp", "", true}), QString("/tmp/rule.txt"));
    EXPECT_EQ(tk_ChooseFile({owner.get(), "Import", "/tmp", "", false}), std::nullopt);
    ASSERT_EQ(s.script.fileRequests.size(), 2u);
    EXPECT_TRUE(s.script.fileRequests[0].forWriting);
}

// Without a script the operator sees a real modal box; here a timer plays the operator.
TEST_F(ToolkitTest, RealMessageBoxMapsButtonsAndEscape) {
    auto owner = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    struct Case {
        int buttons;
        // Pressing Escape maps to No when Yes and No are offered, to Cancel with OK and Cancel,
        // and to OK when OK is the only button.
        int press; // a QMessageBox button to click, or 0 for the Escape key
        tk_Answer expected;
    } cases[] = {
        {tk_BTN_YES | tk_BTN_NO, QMessageBox::Yes, tk_Answer::Yes},
        {tk_BTN_YES | tk_BTN_NO, QMessageBox::No, tk_Answer::No},
        {tk_BTN_YES | tk_BTN_NO, 0, tk_Answer::No},
        {tk_BTN_OK | tk_BTN_CANCEL, 0, tk_Answer::Cancel},
        {tk_BTN_OK, 0, tk_Answer::OK},
    };
    for (const Case& c : cases) {
        QString title, text;
        // The zero-delay timer fires once tk_Ask has entered the box's modal loop. It records what
        // the box shows and then plays the operator. If no modal box is found it does nothing, so
        // the title check fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            if (c.press)
                box->button(QMessageBox::StandardButton(c.press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // tk_Ask blocks here until the timer's click or key press closes the box.
        EXPECT_EQ(tk_Ask(owner.get(), "Confirmation of exit", "Are you sure?", c.buttons), c.expected)
            << c.press;
        EXPECT_EQ(title, "Confirmation of exit");
        EXPECT_EQ(text, "Are you sure?");
    }
}

TEST_F(ToolkitTest, BusyPointerNests) {
    // Popping at depth 0 does nothing and returns false.
    EXPECT_FALSE(tk_BusyPop());
    {
        // The guard pushes one level and pushing again gives depth 2. After one pop the wait
        // cursor stays, because the guard's level remains. Leaving the scope pops that level too,
        // and the override cursor goes away.
        tk_BusyGuard outer;
        tk_BusyPush();
        EXPECT_EQ(tk_BusyDepth(), 2);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(tk_BusyPop());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(tk_BusyDepth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Polls the condition for up to 5000 ms, sleeping at most 50 ms per round while waiting for
// events. The final call reports the condition itself, so a success on the last round is not lost.
bool WaitFor(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return cond();
}

TEST_F(ToolkitTest, SocketInputCallbackRunsWhenReadableAndCanRemoveItself) {
    int fds[2];
    // A connected pair: bytes written to fds[1] become readable on fds[0].
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::string received;
    int id = 0;
    // id is captured by reference, so the callback sees the value AddInput returns. No events run
    // before that assignment. The text may arrive in pieces, which is why it is appended until it
    // reads "bye".
    id = wm.AddInput(fds[0], [&](int fd) {
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) received.append(buf, size_t(n));
        if (received == "bye") {
            EXPECT_TRUE(wm.RemoveInput(id));
        }
    });
    ASSERT_GT(id, 0);
    // An invalid descriptor is refused with id 0.
    EXPECT_EQ(wm.AddInput(-1, [](int) {}), 0);

    ASSERT_EQ(::write(fds[1], "bye", 3), 3);
    EXPECT_TRUE(WaitFor([&] { return received == "bye"; }));
    // The callback already removed itself, so a second removal fails.
    EXPECT_FALSE(wm.RemoveInput(id)); // already removed by the callback
    // A later byte must not reach the removed callback, so received stays "bye".
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    Pump();
    EXPECT_EQ(received, "bye");
    ::close(fds[0]);
    ::close(fds[1]);
}

// Counts each call the timer makes to Timer().
class TickingWM : public tk_WindowManager {
public:
    int ticks = 0;

protected:
    void Timer() override { ++ticks; }
};

// Builds its own window manager without the fixture, so the ticks come only from this instance.
TEST(ToolkitTimer, TimerCallsTheWindowManager) {
    TestApp();
    TickingWM wm;
    // StartTimer(0) below stops the timer, and TimerRunning reports that.
    wm.StartTimer(1);
    EXPECT_TRUE(wm.TimerRunning());
    EXPECT_TRUE(WaitFor([&] { return wm.ticks >= 3; }));
    wm.StartTimer(0);
    EXPECT_FALSE(wm.TimerRunning());
}

namespace {
// On a failed open, the ASSERT returns from this helper only. The QFile closes when it leaves
// scope, so the page is complete on disk before it is read.
void WritePage(const QTemporaryDir& dir, const char* name, const QString& html) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html.toUtf8());
}
} // namespace

TEST_F(ToolkitTest, HelpOpensTopicPageWindowSectionOrIndexInItsViewer) {
    QTemporaryDir dir;
    // Without a root no page can be shown. A root with no pages fails as well and creates no
    // viewer.
    tk_HelpSetRoot(QString());
    EXPECT_FALSE(tk_HelpShow("index"));
    tk_HelpSetRoot(dir.path());
    EXPECT_FALSE(tk_HelpShow("rg_console")) << "no pages installed";
    EXPECT_EQ(tk_HelpViewerWindow(), nullptr);

    WritePage(dir, "index.html", "<html><head><title>Contents</title></head><body>"
                                 "<a href=\"rg_console.html\">Main window</a></body></html>");
    WritePage(dir, "rg_console.html",
              "<html><head><title>The main window</title></head><body><h1>Groups</h1>"
              "<h2 id=\"BID_RGCONSOLE\">Main window</h2><p>Bring a group on-line.</p>"
              "<h2><a name=\"BID_MOVE\"></a>Move</h2><p>Move a group to another node; on-line again.</p>"
              "</body></html>");
    const QUrl page = QUrl::fromLocalFile(dir.filePath("rg_console.html"));
    const QUrl index = QUrl::fromLocalFile(dir.filePath("index.html"));
    // A page name resolves to that page. An id attribute or an <a name> anchor resolves to its
    // page with the fragment. Unknown topics, topics that climb out of the root and empty topics
    // fall back to the index.
    struct Case {
        const char* topic;
        QUrl url;
        const char* fragment;
    } cases[] = {
        {"rg_console", page, ""},   {"BID_RGCONSOLE", page, "BID_RGCONSOLE"},
        {"BID_MOVE", page, "BID_MOVE"}, {"no_such_topic", index, ""},
        {"../etc/passwd", index, ""}, {"", index, ""},
    };
    for (const Case& c : cases) {
        QUrl want = c.url;
        // The fragment is set only when one is expected, so the comparison also catches a stray
        // empty fragment.
        if (*c.fragment) want.setFragment(c.fragment);
        EXPECT_EQ(tk_HelpResolve(c.topic), want) << c.topic;
    }

    // The viewer opens at the page, one window however often help is asked for.
    ASSERT_TRUE(tk_HelpShow("BID_MOVE"));
    // Lets the viewer's show and load events run before it is inspected.
    Pump();
    QWidget* viewer = tk_HelpViewerWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(tk_HelpViewerBrowser()->source().fileName(), "rg_console.html");
    // The title is the page's <title> followed by a fixed suffix.
    EXPECT_EQ(viewer->windowTitle(), "The main window - Management Console Help");
    ASSERT_TRUE(tk_HelpShow("index"));
    // A second request reuses the open viewer and moves it to the new page.
    EXPECT_EQ(tk_HelpViewerWindow(), viewer);
    EXPECT_EQ(tk_HelpViewerBrowser()->source().fileName(), "index.html");
    // Once the viewer is closed, tk_HelpViewerWindow reports none, so the next request opens a
    // fresh one.
    viewer->close();
    Pump();
    EXPECT_EQ(tk_HelpViewerWindow(), nullptr);
}

TEST_F(ToolkitTest, HelpSearchFindsPagesWithEveryWordMostOccurrencesFirst) {
    QTemporaryDir dir;
    tk_HelpSetRoot(dir.path());
    WritePage(dir, "index.html", "<html><head><title>Contents</title></head><body>On-line help.</body></html>");
    WritePage(dir, "a.html", "<html><head><title>Nodes</title></head><body>A node fails; the node "
                             "fails over its groups.</body></html>");
    WritePage(dir, "b.html", "<html><head><title>Groups</title></head><body>A group fails over to a "
                             "NODE.</body></html>");
    auto pages = [](const QList<tk_HelpHit>& hits) {
        QStringList p;
        for (const tk_HelpHit& h : hits) p << h.page;
        return p;
    };
    // Every word must occur, case ignored and also inside longer words. a.html has node twice and
    // fails twice (4), b.html has fails and NODE once each (2), so a.html comes first.
    EXPECT_EQ(pages(tk_HelpSearch("node fails")), (QStringList{"a.html", "b.html"}));
    // a.html matches "group" inside "groups" once plus node twice (3), against b.html's 2.
    EXPECT_EQ(pages(tk_HelpSearch("GROUP node")), (QStringList{"a.html", "b.html"}));
    EXPECT_EQ(pages(tk_HelpSearch("group fails node")).size(), 2);
    EXPECT_EQ(pages(tk_HelpSearch("on-line")), (QStringList{"index.html"}));
    // Only body text is searched, so a tag name such as title finds nothing.
    EXPECT_TRUE(tk_HelpSearch("title").isEmpty()) << "markup is not searched";
    // A query of only blanks finds nothing.
    EXPECT_TRUE(tk_HelpSearch("  ").isEmpty());
    // A page changed on disk is searched as it is now.
    WritePage(dir, "b.html", "<html><head><title>Groups</title></head><body>Relocation.</body></html>");
    // Pages are read from disk on each search, so rewritten text is what gets matched.
    EXPECT_EQ(pages(tk_HelpSearch("node")), (QStringList{"a.html"}));
    // A hit carries the page's <title>.
    EXPECT_EQ(tk_HelpSearch("relocation").value(0).title, "Groups");
}

TEST_F(ToolkitTest, F1InAWindowOpensTheSectionAboutIt) {
    QTemporaryDir dir;
    tk_HelpSetRoot(dir.path());
    WritePage(dir, "index.html", "<html><head><title>Contents</title></head><body></body></html>");
    WritePage(dir, "setup.html", "<html><head><title>Set-up</title></head><body>"
                                 "<h2 id=\"BID_SETUP\">View set-up</h2></body></html>");
    // The window's own id is the anchor F1 looks for.
    auto* w = new tk_Window("BID_SETUP");
    ASSERT_TRUE(w->IsLoaded());
    w->Show();
    Pump();
    QShortcut* f1 = nullptr;
    // Finds the shortcut bound to the platform's help key in the window.
    for (QShortcut* s : w->Root()->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QKeySequence::HelpContents)) f1 = s;
    ASSERT_NE(f1, nullptr);
    // Emitting activated stands in for pressing F1.
    emit f1->activated();
    Pump();
    ASSERT_NE(tk_HelpViewerBrowser(), nullptr);
    EXPECT_EQ(tk_HelpViewerBrowser()->source().fileName(), "setup.html");
    EXPECT_EQ(tk_HelpViewerBrowser()->source().fragment(), "BID_SETUP");
    tk_HelpViewerWindow()->close();
    w->Close();
    Pump();
}

TEST_F(ToolkitTest, RadioGroupWithNumericValues) {
    auto main = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    tk_RadioGroup radio(main->Field<QWidget>("FID_FILTER_RADIO_RG_CONSOLE"));
    // The values come from the radio buttons' event codes, in layout order, and the first one
    // starts selected.
    EXPECT_EQ(radio.Values(), (std::vector<int>{20012, 20013, 20014}));
    EXPECT_EQ(radio.Selected(), 20012);
    EXPECT_TRUE(radio.Select(20014));
    EXPECT_EQ(radio.Selected(), 20014);
    // An unknown value is refused and leaves the selection unchanged.
    EXPECT_FALSE(radio.Select(99));
    EXPECT_EQ(radio.Selected(), 20014);
    radio.ClearSelection();
    EXPECT_EQ(radio.Selected(), std::nullopt);
    // A group built on no widget has nothing to select.
    tk_RadioGroup none(nullptr);
    EXPECT_EQ(none.Selected(), std::nullopt);
    Pump();
    // Selecting from code posts no event to the window.
    EXPECT_TRUE(main->got.empty()) << "selection by code posts no event";
}

TEST_F(ToolkitTest, ComboRowsAndSelection) {
    QComboBox box;
    // The same steps run with a real box and with no box. The combo keeps its own rows either way.
    for (QComboBox* b : {&box, static_cast<QComboBox*>(nullptr)}) {
        tk_Combo combo(b);
        combo.Add(std::make_unique<tk_ComboRow>("All Nodes", 0));
        tk_ComboRow* n2 = combo.Add(std::make_unique<tk_ComboRow>("node2", 2));
        // The second argument inserts before that row, so node1 lands between "All Nodes" and
        // node2.
        combo.Add(std::make_unique<tk_ComboRow>("node1", 1), n2);
        EXPECT_EQ(combo.Selected(), nullptr);
        ASSERT_EQ(combo.Count(), 3);
        EXPECT_EQ(combo.At(1)->Text(), "node1");
        if (b) {
            EXPECT_EQ(b->itemText(1), "node1");
        }
        EXPECT_TRUE(combo.SelectValue(2));
        EXPECT_EQ(combo.Selected(), n2);
        EXPECT_TRUE(combo.SelectText("node1"));
        EXPECT_EQ(combo.Selected()->Value(), 1);
        EXPECT_FALSE(combo.SelectText("node9"));
        EXPECT_EQ(combo.Selected()->Value(), 1);
        EXPECT_TRUE(combo.Remove(combo.Selected()));
        EXPECT_EQ(combo.Count(), 2);
        // Removing null is refused.
        EXPECT_FALSE(combo.Remove(nullptr));
    }
}

// A batch reaches the box in one insertion, made large first when it is long; a replacing batch
// leaves the box alone (and its choice) when the rows come back the same, and replaces them when not.
TEST_F(ToolkitTest, ComboBatchesInsertOnceAndReplacingWithTheSameRowsLeavesTheBox) {
    QComboBox box;
    tk_Combo combo(&box);
    int inserted = 0, removed = 0, choices = 0;
    // These counters show how many model changes and choice changes reach the box.
    QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(box.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++choices; });
    auto fill = [&](int n, const char* prefix) {
        for (int i = 0; i < n; ++i)
            combo.Add(std::make_unique<tk_ComboRow>(QString("%1%2").arg(prefix).arg(i), i));
    };
    // Between StartBatch and EndBatch the rows are held by the combo, and EndBatch inserts them in
    // a single rowsInserted.
    combo.StartBatch();
    fill(tk_Combo::kLargeRows + 50, "rg");
    EXPECT_EQ(box.count(), 0) << "nothing reaches the box before the batch ends";
    combo.EndBatch();
    EXPECT_EQ(inserted, 1);
    ASSERT_EQ(box.count(), tk_Combo::kLargeRows + 50);
    EXPECT_EQ(box.itemText(7), "rg7");
    EXPECT_TRUE(combo.Large());
    EXPECT_EQ(combo.Selected(), nullptr);
    ASSERT_TRUE(combo.SelectText("rg42"));

    // The same rows again: the box is left as it is, the choice with it (on the new rows).
    inserted = removed = choices = 0;
    combo.StartReplace();
    EXPECT_EQ(combo.Selected(), nullptr) << "the old rows are gone while the new ones come";
    fill(tk_Combo::kLargeRows + 50, "rg");
    combo.EndBatch();
    EXPECT_EQ(inserted + removed + choices, 0);
    ASSERT_NE(combo.Selected(), nullptr);
    EXPECT_EQ(combo.Selected()->Text(), "rg42");
    EXPECT_EQ(combo.Selected(), combo.At(42));

    // Other rows: replaced at once, nothing chosen; a row added before another mid-batch goes
    // where it belongs.
    combo.StartReplace();
    fill(3, "node");
    // A row added mid-batch before At(0) goes to the front, and node3 goes last: All Nodes, node0,
    // node1, node2, node3.
    combo.Add(std::make_unique<tk_ComboRow>("All Nodes", -1), combo.At(0));
    combo.Add(std::make_unique<tk_ComboRow>("node3", 3));
    combo.EndBatch();
    // Different rows replace the old ones with a single removal, and nothing is chosen afterwards.
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(box.count(), 5);
    EXPECT_EQ(box.itemText(0), "All Nodes");
    EXPECT_EQ(box.itemText(4), "node3");
    EXPECT_EQ(combo.At(4)->Text(), "node3");
    EXPECT_EQ(combo.Selected(), nullptr);
    EXPECT_EQ(box.currentIndex(), -1);
}

// A list of every process of a large domain: its width does not come from measuring every row
// (one very long text among them does not widen the box), typing filters the rows by any part of
// their text, and leaving the field chooses the row named or shows the chosen row again.
TEST_F(ToolkitTest, LargeComboIsSizedWithoutMeasuringAndFiltersAsYouType) {
    QComboBox small, large;
    tk_Combo few(&small), many(&large);
    // Only the large combo gets all rows, so only it passes kLargeRows and becomes editable. The
    // small one stays a plain list.
    for (int i = 0; i < tk_Combo::kLargeRows + 100; ++i) {
        const QString text = QString("web/httpd%1").arg(i);
        if (i < 10) few.Add(std::make_unique<tk_ComboRow>(text, i));
        many.Add(std::make_unique<tk_ComboRow>(text, i));
    }
    // One 400-character row, which must not widen the box: its hint stays under the width of 100
    // x's.
    many.Add(std::make_unique<tk_ComboRow>(QString(400, QLatin1Char('x')), -1));
    EXPECT_FALSE(few.Large());
    EXPECT_FALSE(small.isEditable());
    ASSERT_TRUE(many.Large());
    EXPECT_LT(large.sizeHint().width(), large.fontMetrics().horizontalAdvance(QString(100, QLatin1Char('x'))));
    EXPECT_EQ(many.Selected(), nullptr);
    EXPECT_EQ(large.currentText(), "");

    int activated = -1;
    QObject::connect(&large, &QComboBox::activated, [&](int i) { activated = i; });
    large.show();
    large.setFocus();
    // The prefix is matched case-insensitively anywhere in the text, so "HTTPD25" matches
    // "web/httpd25" and the ten rows 250 to 259.
    large.completer()->setCompletionPrefix("HTTPD25"); // what typing sets
    QStringList shown;
    // setCurrentRow returns false past the last completion, which ends the loop.
    for (int i = 0; large.completer()->setCurrentRow(i); ++i)
        shown << large.completer()->currentCompletion();
    EXPECT_EQ(shown, (QStringList{"web/httpd25", "web/httpd250", "web/httpd251", "web/httpd252", "web/httpd253",
                                  "web/httpd254", "web/httpd255", "web/httpd256", "web/httpd257", "web/httpd258",
                                  "web/httpd259"}));

    // Row i has value i at index i, so naming "web/httpd42" chooses the row with value 42 and
    // emits activated with index 42.
    large.lineEdit()->setText("web/httpd42");
    emit large.lineEdit()->editingFinished();
    ASSERT_NE(many.Selected(), nullptr);
    EXPECT_EQ(many.Selected()->Value(), 42);
    EXPECT_EQ(activated, 42);

    // A text matching no row keeps the choice and puts its text back in the field.
    large.lineEdit()->setText("no such process");
    emit large.lineEdit()->editingFinished();
    EXPECT_EQ(many.Selected()->Value(), 42);
    EXPECT_EQ(large.currentText(), "web/httpd42");
    EXPECT_TRUE(many.SelectText("web/httpd7"));
    EXPECT_EQ(large.currentText(), "web/httpd7");
}

TEST_F(ToolkitTest, TextHelpersAndCursorLine) {
    auto w = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {
        {"FID_ERRLINE_RGCONSOLE", "ERROR: x"},   // line edit
        {"CURRENT_DOMAIN", "prod"},              // menu item
        {"MENUHDR_CHANGE_MCONSOLE", "&Domains"}, // menu header
        {"FID_NODE_GROUP_RG_CONSOLE", "Filter"}, // group box
    };
    // Each kind of widget in the table is written and then read back through the same window
    // calls.
    for (const Case& c : cases) {
        EXPECT_TRUE(w->SetFieldText(c.field, c.text)) << c.field;
        EXPECT_EQ(w->FieldText(c.field), c.text) << c.field;
    }
    // A list has no single text, so setting one is refused.
    EXPECT_FALSE(tk_SetText(w->FindField("FID_RG_DYNVTLIST_CONSOLE"), "x")) << "a list has no text";

    QPlainTextEdit edit;
    std::vector<int> lines;
    tk_WatchCursorLine(&edit, [&](int line) { lines.push_back(line); });
    edit.setPlainText("one\ntwo\nthree");
    QTextCursor c = edit.textCursor();
    c.movePosition(QTextCursor::Start);
    edit.setTextCursor(c);
    c.movePosition(QTextCursor::Right); // same line: no call
    edit.setTextCursor(c);
    c.movePosition(QTextCursor::Down);
    edit.setTextCursor(c);
    c.movePosition(QTextCursor::End);
    edit.setTextCursor(c);
    EXPECT_EQ(lines, (std::vector<int>{2, 3}));
}

TEST_F(ToolkitTest, NotebookReportsLostAndGotPage) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, "A");
    tabs.addTab(new QWidget, "B");
    tabs.addTab(new QWidget, "C");
    // Tab 0 is current at first. Each change reports the page left and the page entered.
    tk_Notebook nb(&tabs);
    std::vector<std::pair<int, int>> changes;
    nb.OnPageChanged([&](int lost, int got) { changes.emplace_back(lost, got); });
    EXPECT_TRUE(nb.SetCurrent(2));
    EXPECT_TRUE(nb.SetCurrent(1));
    // Index 3 is past the three tabs, so it is refused and no change is reported.
    EXPECT_FALSE(nb.SetCurrent(3));
    EXPECT_EQ(nb.Current(), 1);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}}));
}

} // namespace

