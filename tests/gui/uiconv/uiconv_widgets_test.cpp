// Message line, internal errors, radio groups, combos, the event buffer, the editor, tips, file
// selection, notebooks and placement.
#include "uiconv_fixture.h"

#include "gui_uiconv_combo.h"
#include "gui_uiconv_edit.h"
#include "gui_uiconv_eventbuf.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_filesel.h"
#include "gui_uiconv_notebook.h"
#include "gui_uiconv_tips.h"
#include "gui_zem_mappings.h"
#include "tk_services.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every test gets a window built from the "BID_UICONV_TEST" resource, and the widgets under test
// wrap its fields by their FID names. The unique_ptr destroys the window when the fixture ends.
class WidgetsTest : public UiconvTest {
protected:
    void SetUp() override {
        UiconvTest::SetUp();
        win = std::make_unique<tk_Window>("BID_UICONV_TEST");
    }
    std::unique_ptr<tk_Window> win;
};

TEST_F(WidgetsTest, MessageLineShowsPrefixedTextsAndClearsOnlyOnNonSystemEvents) {
    UIConv_ErrorLine_c line(win.get(), "FID_ERRLINE_UICONV");
    ASSERT_NE(line.Field(), nullptr);
    EXPECT_FALSE(line.MessageShown());

    // DisplayError adds the "ERROR: " prefix and sets MessageShown. ClearOnEvent keeps the text
    // for a system code (16050 is in the 16000–16099 band checked below). It wipes the text and
    // resets the flag for an ordinary code such as 20013.
    line.DisplayError("x");
    EXPECT_EQ(line.Text(), "ERROR: x");
    EXPECT_TRUE(line.MessageShown());
    line.ClearOnEvent(16050); // a system event keeps the message
    EXPECT_EQ(line.Text(), "ERROR: x");
    line.ClearOnEvent(20013);
    EXPECT_EQ(line.Text(), "");
    EXPECT_FALSE(line.MessageShown());

    // These cases show that the Display calls format their arguments printf-style (%s, %d). They
    // also show the prefix each kind gets: ERROR, INFO or NOTICE.
    struct Case {
        std::function<void()> show;
        const char* text;
    } cases[] = {
        {[&] { line.DisplayError("Node \"%s\" is not defined.", "n1"); },
         "ERROR: Node \"n1\" is not defined."},
        {[&] { line.DisplayError("%d items", 3); }, "ERROR: 3 items"},
        {[&] { line.DisplayError("%s on %s", "g1", "n2"); }, "ERROR: g1 on n2"},
        {[&] { line.DisplayInfo("saved"); }, "INFO: saved"},
        {[&] { line.DisplayInfo("\"%s\" saved", "r"); }, "INFO: \"r\" saved"},
        {[&] { line.DisplayNotice("Node \"n1\" failed.", true); }, "NOTICE: Node \"n1\" failed."},
    };
    for (const Case& c : cases) {
        c.show();
        EXPECT_EQ(line.Text(), c.text);
    }

    // Clear leaves a line alone that the window wrote itself (its initial resource text).
    UIConv_ErrorLine_c fresh(win.get(), "FID_ERRLINE_UICONV");
    // The text is put straight on the widget, bypassing the Display calls, so this line has no
    // message of its own recorded. Clear therefore keeps "133".
    qobject_cast<QLineEdit*>(fresh.Field())->setText("133");
    fresh.Clear();
    EXPECT_EQ(fresh.Text(), "133");
}

// Each row sits on a boundary. Codes below 10000 (including negatives) and codes 16000–16099 count
// as system events. Codes 10000–15999 and from 16100 up do not.
TEST_F(WidgetsTest, SystemEventRanges) {
    struct Case {
        int code;
        bool system;
    } cases[] = {{-11, true},   {9999, true},  {10000, false}, {15999, false},
                 {16000, true}, {16099, true}, {16100, false}, {20500, false}};
    for (const Case& c : cases)
        EXPECT_EQ(UIConv_IsSystemEvent(c.code), c.system) << c.code;
}

// Texts are rewrapped at a blank when a line is too long. 60 'a', a blank and 60 'b' make 121
// characters, and the break replaces the blank. A 100-character word followed by "xyz" has no
// blank, so it is cut after the 100th character and no character is lost. Existing newlines and an
// empty string pass through unchanged.
TEST_F(WidgetsTest, LongMessageTextsAreBrokenAtBlanksWithoutLosingText) {
    const QString word100(100, 'w');
    struct Case {
        QString in, out;
    } cases[] = {
        {"short\nlines stay", "short\nlines stay"},
        {QString(60, 'a') + " " + QString(60, 'b'), QString(60, 'a') + "\n" + QString(60, 'b')},
        {word100 + "xyz", word100 + "\nxyz"}, // no blank: cut at the width
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIConv_CheckZAF_MESSAGEString(c.in.toUtf8().constData()), c.out);
}

// A field whose widget class does not suit the wrapper, or that is missing, leaves Field() null
// and logs one error. Display calls on such a line do nothing to a widget, yet MessageShown still
// becomes true, so the flag is tracked apart from the widget.
TEST_F(WidgetsTest, FieldsOfTheWrongClassOrMissingAreReportedAndSkipped) {
    UIConv_ErrorLine_c wrong(win.get(), "FID_DYNVTLIST_UICONV");
    EXPECT_EQ(wrong.Field(), nullptr);
    EXPECT_EQ(LoggedError(),
              "File \"gui_ui_conven\", line 1590:\n   ERROR: UIConv_ErrorLine_c::Pvt_CheckObjectClassType: "
              "Field \"FID_DYNVTLIST_UICONV\" base class not set correctly.\n");
    wrong.DisplayError("ignored"); // no field: nothing happens, nothing breaks
    EXPECT_TRUE(wrong.MessageShown());

    UIConv_ErrorLine_c missing(win.get(), "FID_NO_SUCH_FIELD");
    EXPECT_EQ(missing.Field(), nullptr);
    EXPECT_NE(LoggedError().find("Bad GetField for FID_NO_SUCH_FIELD"), std::string::npos);
}

// An internal error is written to zr_error.log in the working directory as three lines: a
// timestamp, the file and line, and the indented message. The error box shows the same text
// without the timestamp and adds one to the open window count. Posting 10005 (OK) and pumping the
// event loop closes the box and restores the count.
TEST_F(WidgetsTest, InternalErrorWritesTheLogAndShowsTheWindow) {
    const int before = UIConv_OpenWindowCount();
    UiConv_INTERNAL_ERROR_Pvt_Func("GUI_ProcStateIsActive: bad procState", "gui_zem_mappings", 77);

    QFile f("zr_error.log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Timestamp: "));
    EXPECT_EQ(lines[1], "File \"gui_zem_mappings\", line 77:");
    EXPECT_EQ(lines[2], "   GUI_ProcStateIsActive: bad procState");

    auto* box = dynamic_cast<UIConv_INTERNAL_ERROR_DISPLAY_c*>(wm.FindByName("BID_GUI_INTERNAL_ERROR_BOX"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), "File \"gui_zem_mappings\", line 77:\n   GUI_ProcStateIsActive: bad procState");
    EXPECT_EQ(UIConv_OpenWindowCount(), before + 1);
    tk_PostEvent(box, 10005); // OK
    Pump();
    EXPECT_EQ(wm.FindByName("BID_GUI_INTERNAL_ERROR_BOX"), nullptr);
    EXPECT_EQ(UIConv_OpenWindowCount(), before);
}

// GUI_ProcStateIsActive rejects the state 99 and returns false. Its error travels the same
// internal-error path as a direct call: the log gets the text and the box opens. An empty trace
// output shows the fallback printing was not needed.
TEST_F(WidgetsTest, ProgramErrorsOfTheLayersBelowReachTheInternalErrorWindow) {
    EXPECT_FALSE(GUI_ProcStateIsActive(99)); // reported through the foundation's hook
    EXPECT_NE(LoggedError().find("GUI_ProcStateIsActive: bad procState"), std::string::npos);
    EXPECT_NE(wm.FindByName("BID_GUI_INTERNAL_ERROR_BOX"), nullptr);
    // The window could show the text: no fallback line on the trace output.
    EXPECT_EQ(TraceText(), "");
}

// Buttons are chosen by their id value, and 10003 means nothing is selected. An id that matches no
// button returns false, keeps the previous selection (20014) and logs the failure.
TEST_F(WidgetsTest, RadioGroupSelectsByValueAndReportsNoneAs10003) {
    UIConv_Radio_c radio(win.get(), "FID_RADIO_UICONV");
    EXPECT_EQ(radio.GetSelectedButton(), 10003);
    EXPECT_TRUE(radio.SetSelectedButton(20013));
    EXPECT_EQ(radio.GetSelectedButton(), 20013);
    EXPECT_TRUE(radio.SetSelectedButton(20014));
    EXPECT_EQ(radio.GetSelectedButton(), 20014);
    EXPECT_FALSE(radio.SetSelectedButton(99));
    EXPECT_EQ(radio.GetSelectedButton(), 20014);
    EXPECT_NE(LoggedError().find("ERROR: UIConv_Radio_c::SetSelectedButton: No match for button_id found"),
              std::string::npos);
}

// The fill helper rebuilds the combo with values 1, 2, 3… in row order. After "n2" (value 3) is
// selected, a rebuild that still contains "n2" selects it again by text. A rebuild without it
// falls back to the first row. SetSelectedButton(2) selects by value. An empty rebuild leaves no
// selection, reported as null and -1.
TEST_F(WidgetsTest, ComboRebuildReselectsTheRememberedTextElseTheFirstRow) {
    UIConv_dynCombo_c combo(win.get(), "FID_COMBO_UICONV");
    ASSERT_NE(combo.Box(), nullptr);
    auto fill = [&](std::initializer_list<const char*> texts) {
        combo.StartRebuild();
        int v = 1;
        for (const char* t : texts)
            combo.AddDynButton(new UIConv_dynCombo_Button_c(t, v++));
        combo.EndRebuild();
    };
    fill({"All Nodes", "n1", "n2"});
    EXPECT_EQ(combo.GetSelectedButton()->Text(), "All Nodes");
    ASSERT_TRUE(combo.SetSelectedButton(QString("n2")));
    EXPECT_EQ(combo.GetSelectedButtonID(), 3);
    fill({"All Nodes", "n0", "n2"});
    EXPECT_EQ(combo.GetSelectedButton()->Text(), "n2");
    EXPECT_EQ(combo.GetSelectedButtonID(), 3);
    fill({"All Nodes", "n1"});
    EXPECT_EQ(combo.GetSelectedButton()->Text(), "All Nodes");
    EXPECT_TRUE(combo.SetSelectedButton(2));
    EXPECT_EQ(combo.GetSelectedButton()->Text(), "n1");
    fill({});
    EXPECT_EQ(combo.GetSelectedButton(), nullptr);
    EXPECT_EQ(combo.GetSelectedButtonID(), -1);
}

// Init(8, 2) starts with 8 characters of capacity and keeps at most two lines, so "first" is
// dropped and the newest line comes first. Each line ends in exactly one newline, so "second\n" is
// not doubled. The total is "third\n" (6) plus "second\n" (7), which is 13. The capacity grows to
// (13 + 1) * 3 / 2 = 21, and the text is also pushed to the edit widget.
TEST_F(WidgetsTest, EventBufferKeepsNewestFirstUpToItsMaximum) {
    UIConv_eventBuffer_c buf(win.get(), "FID_EDIT_UICONV");
    buf.Init(8, 2);
    buf.AddLine("first", 3);
    buf.AddLine("second\n", 1);
    buf.AddLine("third", 4);
    buf.RefreshBuffer(UICONV_EVENT_FILTER_ALL);
    EXPECT_STREQ(buf.Text(), "third\nsecond\n");
    EXPECT_EQ(buf.TotalLength(), 13);
    EXPECT_EQ(buf.Capacity(), (13 + 1) * 3 / 2); // grown from 8
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(win->FindField("FID_EDIT_UICONV"))->toPlainText(),
              "third\nsecond\n");

    struct Case {
        const char* text;
        int severity;
    } lines[] = {{"fatal", 0}, {"error", 1}, {"warn", 2}, {"info", 3}, {"trace", 4}, {"two\n\n", 1}};
    // With room for ten lines all six are kept. The errors filter keeps severities 0–2: fatal,
    // error, warn, and "two" at severity 1. It drops info (3) and trace (4). Clear empties the
    // count, the length and the text.
    buf.Init(100, 10);
    buf.Clear();
    for (const Case& l : lines)
        buf.AddLine(l.text, l.severity);
    buf.RefreshBuffer(UICONV_EVENT_FILTER_ERRORS);
    EXPECT_STREQ(buf.Text(), "two\n\nwarn\nerror\nfatal\n"); // one trailing newline dropped, one added
    buf.RefreshBuffer(UICONV_EVENT_FILTER_ALL);
    EXPECT_STREQ(buf.Text(), "two\n\ntrace\ninfo\nwarn\nerror\nfatal\n");
    buf.Clear();
    EXPECT_EQ(buf.LineCount(), 0);
    EXPECT_EQ(buf.TotalLength(), 0);
    EXPECT_STREQ(buf.Text(), "");
}

// Line numbers start at 1, and an out-of-range line returns false without moving the cursor.
// FindString searches forward from the cursor, wraps to the top and selects the match. The
// callback fires only when the line really changes. That gives {3, 4, 2}: the failed goto and the
// failed search add nothing.
TEST_F(WidgetsTest, EditorLinesSelectionAndSearch) {
    UIConv_EditTextBuff_c ed(win.get(), "FID_EDIT_UICONV");
    std::vector<int> seen;
    ed.SetLineChangedCallback([&](int l) { seen.push_back(l); });
    ed.SetText("if a\nthen b\nelse c\nthen d");
    EXPECT_TRUE(ed.GotoLineNum(3));
    EXPECT_EQ(ed.GetCurrLineNum(), 3);
    EXPECT_FALSE(ed.GotoLineNum(9));
    EXPECT_EQ(ed.GetCurrLineNum(), 3);
    EXPECT_TRUE(ed.FindString("then")); // after the cursor: line 4
    EXPECT_EQ(ed.GetCurrLineNum(), 4);
    EXPECT_EQ(ed.GetSelection(), "then");
    EXPECT_TRUE(ed.FindString("then")); // wraps to line 2
    EXPECT_EQ(ed.GetCurrLineNum(), 2);
    EXPECT_FALSE(ed.FindString("absent")); // a failed search leaves the cursor where it was
    EXPECT_EQ(ed.GetCurrLineNum(), 2);
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 2}));
    ed.ClearText();
    EXPECT_EQ(ed.Text(), "");
}

class TipsTest : public UiconvTest {
protected:
    // Write overwrites the same tips.tip in the fixture's temporary directory on every call and
    // returns its path, so each ReadFrame sees only the latest text.
    QString Write(const char* text) {
        const QString path = dir.filePath("tips.tip");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

// A frame is the lines between "FRAME <id>" and "END_FRAME". They are kept verbatim, indentation
// included, and joined with newlines without a trailing one. A line starting with '#' is skipped.
// On failure ReadFrame returns false and puts the message in the text instead.
TEST_F(TipsTest, FramesAndTheirErrors) {
    const QString good =
        Write("# comment\nFRAME ONE\nline 1\n  line 2\nEND_FRAME\nFRAME TWO\ntwo\nEND_FRAME\n");
    struct Case {
        QString file;
        const char* frame;
        bool ok;
        QString text;
    } cases[] = {
        {good, "ONE", true, "line 1\n  line 2"},
        {good, "TWO", true, "two"},
        {good, "THREE", false, "TIPS file error: frame \"THREE\" not found."},
        {dir.filePath("missing.tip"), "ONE", false,
         "Cannot display tips, tips file was not installed correctly."},
    };
    for (const Case& c : cases) {
        QString text;
        EXPECT_EQ(UIConv_TipsBox_c::ReadFrame(c.file, c.frame, &text), c.ok) << c.frame;
        EXPECT_EQ(text, c.text);
    }
    QString text;
    EXPECT_FALSE(UIConv_TipsBox_c::ReadFrame(Write("FRAME ONE\nx\nEND_FRAME\n\nFRAME\n"), "TWO", &text));
    EXPECT_EQ(text, "TIPS file error: line 5 has bad format, is missing frameID");
    EXPECT_FALSE(UIConv_TipsBox_c::ReadFrame(Write("FRAME ONE\nno end\n"), "ONE", &text));
    EXPECT_EQ(text, "TIPS file error: bad format, END_FRAME for frame \"ONE\" not found.");
}

// The scripted responder stands in for dialogs and records the title and text of each one shown. A
// second OpenBox while the box is open returns the same box. A frame that cannot be read shows one
// error box and returns null, and the open box stays. Close takes effect after Pump.
TEST_F(TipsTest, OpenBoxShowsTheFrameOrTheErrorBox) {
    tk_ScriptedResponder script;
    tk_Responder* old = tk_SetResponder(&script);
    const QString file = Write("FRAME ONE\nhello\nEND_FRAME\n");
    UIConv_TipsBox_c* box = UIConv_TipsBox_c::OpenBox(file, "ONE");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(UIConv_TipsBox_c::BoxIsOpen());
    EXPECT_EQ(box->Text(), "hello");
    EXPECT_EQ(box->Title(), "Tips");
    EXPECT_EQ(UIConv_TipsBox_c::OpenBox(file, "ONE"), box); // one tips window

    EXPECT_EQ(UIConv_TipsBox_c::OpenBox(file, "NOPE"), nullptr);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].title, "Management Console Error");
    EXPECT_EQ(script.asked[0].text, "TIPS file error: frame \"NOPE\" not found.");
    box->Close();
    Pump();
    EXPECT_FALSE(UIConv_TipsBox_c::BoxIsOpen());
    tk_SetResponder(old);
}

// Records each notification as a pair of the box's id and the chosen file.
class Parent : public UIConv_FileSelectionParent_c {
public:
    std::vector<std::pair<int, QString>> got;
    void NotifyParentOfUserAction(int type, const QString& f) override { got.emplace_back(type, f); }
};

// The responder hands out the scripted file names in order and answers each question in order. For
// writing, the empty name draws an error that is answered OK. The existing file draws a
// confirmation: "No" asks for a name again, and "Yes" accepts it. Run then returns true and the
// parent is told once, with id 7.
TEST_F(WidgetsTest, FileSelectionChecksTheNameAndAsksBeforeOverwriting) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("rule.txt");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    tk_ScriptedResponder script;
    tk_Responder* old = tk_SetResponder(&script);
    Parent parent;

    // Writing: empty name, then the existing file refused once and accepted the second time.
    UIConv_FileSelectionBox_c save(win.get(), &parent, 7, UIConv_FileSelectionBox_c::ForWriting, "Export");
    script.files = {QString(""), existing, existing};
    script.answers = {tk_Answer::OK, tk_Answer::No, tk_Answer::Yes};
    EXPECT_TRUE(save.Run());
    ASSERT_EQ(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[0].title, "File Selection Error");
    EXPECT_EQ(script.asked[0].text, "Filename must be specified.");
    EXPECT_EQ(script.asked[1].title, "File Selection Confirm");
    EXPECT_EQ(script.asked[1].text, QString("\"%1\" exists. Do you want to write over it?").arg(existing));
    ASSERT_EQ(parent.got.size(), 1u);
    EXPECT_EQ(parent.got[0], std::make_pair(7, existing));

    // Reading: a missing file and a directory are refused; cancelling ends without a name.
    script.asked.clear();
    // For reading, a missing file and a directory are each refused with their own message. After
    // both refusals Run returns false, and the parent's list still holds only the write.
    UIConv_FileSelectionBox_c open(win.get(), &parent, 8, UIConv_FileSelectionBox_c::ForReading, "Import");
    const QString missing = dir.filePath("none.txt");
    script.files = {missing, dir.path()};
    script.answers = {tk_Answer::OK, tk_Answer::OK};
    EXPECT_FALSE(open.Run());
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[0].text, QString("Unable to open file \"%1\" for input.").arg(missing));
    EXPECT_EQ(script.asked[1].text, QString("\"%1\" is a directory, not a file.").arg(dir.path()));
    EXPECT_EQ(parent.got.size(), 1u);
    tk_SetResponder(old);
}

// Records the code of each event handed to the page, and counts how often the page loses or gains
// the selection.
class Page : public UIConv_NoteBookPage_c {
public:
    using UIConv_NoteBookPage_c::UIConv_NoteBookPage_c;
    std::vector<int> codes;
    int lost = 0, got = 0;
    int Event(const tk_Event& ev) override {
        codes.push_back(ev.code);
        return 0;
    }
    void PageLostSelection() override { ++lost; }
    void PageGotSelection() override { ++got; }
};

// Events the notebook redirects to the current page go straight to the base class. Of the rest,
// codes from 30000 up are recorded as the window's own.
class Book : public UIConv_NoteBookWin_c {
public:
    Book() : UIConv_NoteBookWin_c("BID_UICONV_TEST", "FID_NOTEBOOK_UICONV") {}
    std::vector<int> codes;
    int Event(const tk_Event& ev) override {
        if (IsEventToBeRedirectedToPage(ev)) return UIConv_NoteBookWin_c::Event(ev);
        if (ev.code >= 30000) codes.push_back(ev.code);
        return UIConv_NoteBookWin_c::Event(ev);
    }
};

// A button on page one sends 30001 to that page only. The window's button sends 30003 to the book,
// and the page does not see it. Showing page two calls PageLostSelection on page one and
// PageGotSelection on page two. A page built on a field that is not a tab gets no widget and logs
// an error.
TEST_F(WidgetsTest, NotebookHandsTheCurrentPageItsOwnEvents) {
    auto* book = new Book();
    Page one(book, "FID_PAGE1_UICONV"), two(book, "FID_PAGE2_UICONV");
    book->ShowWindow(&one);
    Pump();
    auto click = [&](const char* name) {
        book->Root()->findChild<QPushButton*>(name)->click();
        Pump();
    };
    click("BUTTON_PAGE1_UICONV");
    click("BUTTON_WINDOW_UICONV");
    EXPECT_EQ(one.codes, std::vector<int>{30001});
    EXPECT_EQ(book->codes, std::vector<int>{30003});

    book->ShowWindow(&two);
    EXPECT_EQ(one.lost, 1);
    EXPECT_EQ(two.got, 1);
    click("BUTTON_PAGE2_UICONV");
    EXPECT_EQ(two.codes, std::vector<int>{30002});

    Page notATab(book, "FID_EDIT_UICONV");
    EXPECT_EQ(notATab.Widget(), nullptr);
    EXPECT_NE(
        LoggedError().find("UIConv_NoteBookPage_c::Pvt_CheckObjectClassType: Field \"FID_EDIT_UICONV\""),
        std::string::npos);
    delete book;
}

// For display type 0 the window moves to (10, 20). For type 1 the size call's last two numbers
// become the size, 700 by 640. Type 2 is rejected: the position stays and the error is logged.
// Wait cursors nest: two sets give depth 2, and it takes two clears to get back to 0.
TEST_F(WidgetsTest, PlacementByDisplayType) {
    win->Show();
    UIConv_SetCondWindowPosition(0, win.get(), 10, 20, 300, 100);
    UIConv_SetCondWindowSize(1, win.get(), 100, 100, 700, 640);
    EXPECT_EQ(win->Root()->pos(), QPoint(10, 20));
    EXPECT_EQ(win->Root()->size(), QSize(700, 640));
    UIConv_SetCondWindowPosition(2, win.get(), 1, 1, 1, 1);
    EXPECT_EQ(win->Root()->pos(), QPoint(10, 20));
    EXPECT_NE(LoggedError().find("UIConv_SetCondWindowPosition: bad displayScreenSize"), std::string::npos);

    UIConv_WaitCursor_Set(win.get());
    UIConv_WaitCursor_Set(win.get());
    EXPECT_EQ(tk_BusyDepth(), 2);
    UIConv_WaitCursor_Clear(win.get());
    UIConv_WaitCursor_Clear(win.get());
    EXPECT_EQ(tk_BusyDepth(), 0);
}

} // namespace
