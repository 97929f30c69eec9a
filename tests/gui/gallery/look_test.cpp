// The look rules on small windows offscreen: each rule finds its fault, and passes the window
// once the fault is mended the way the console mends it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "console_fixture.h"
#include "gui_access.h"
#include "gui_gallery.h"
#include "gui_look.h"
#include "tk_list.h"
#include "tk_listview.h"
#include "tk_resources.h"

namespace {

// A state light of the bundle (a drawing, sharp at any size).
QIcon GreenLight() {
    return tk_Bitmap(QStringLiteral("ROUND_DULL_GREEN_LIGHT"));
}

// A window holding one list of the given rows (text, with a state bitmap or not).
struct ListWindow {
    // The top-level widget owns the layout, the title and the view once they are added, so only
    // the list needs an owner of its own.
    QWidget window;
    QLabel* title = nullptr;
    tk_ListView* view = nullptr;
    // Held by pointer so that the destructor can release it before the window deletes the view it
    // was built on.
    std::unique_ptr<tk_VtList> list;

    ListWindow(const QString& columns, const QStringList& rows, bool bitmaps = false) {
        auto* lay = new QVBoxLayout(&window);
        title = new QLabel(QStringLiteral("All Nodes In Domain"));
        lay->addWidget(title);
        view = new tk_ListView;
        lay->addWidget(view);
        list = std::make_unique<tk_VtList>(view, nullptr);
        // With no columns given, the list keeps its own. In the cases here each column is
        // "name:start:width" over the row's characters. For example, with
        // "Node:0:6|Type:6:9|Note:15:10", the row "alpha WWWWWWWWWnote" gives "alpha " to Node,
        // the nine W's to Type and "note" to Note.
        if (!columns.isEmpty()) list->SetColumns(tk_ParseListColumns(columns));
        for (const QString& r : rows) {
            // The row's text doubles as its key.
            auto* row = list->Add(std::make_unique<tk_ListRow>(r, r));
            if (bitmaps) row->SetBitmap(QStringLiteral("LIGHT"), GreenLight());
        }
        // 420x300 keeps the window well under the 1024x768 bound of the size rule, so only a case
        // that resizes it trips that rule.
        window.resize(420, 300);
        window.show();
        consoletest::waitFor([&] { return window.isVisible(); });
        // Lets layout and painting finish before any rule looks at sizes or painted icons.
        GUI_Gallery::Settle(50);
    }
    ~ListWindow() { list.reset(); }
};

// The rules that found something, each once ("font", "icon", ...).
QStringList Rules(QWidget* w) {
    QStringList out;
    for (const QString& p : GUI_LookProblems(w)) {
        // Each problem begins with its rule and a colon, as in "keys: BID_TEST: ...", so the text
        // before the first colon names the rule. Keeping each rule once lets a case expect exactly
        // one rule even when several widgets break it.
        const QString rule = p.section(':', 0, 0);
        if (!out.contains(rule)) out << rule;
    }
    return out;
}

// Monospaced, bold and 16 points: the font the font rule must flag on a list or on a title above
// it.
QFont OldRowFont() {
    QFont f(QStringLiteral("courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(16);
    f.setBold(true);
    return f;
}

// Paints a row's bitmap three rows tall, as the list painter once did with no icon size set.
class GiantIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const QIcon icon = i.data(Qt::DecorationRole).value<QIcon>();
        // A square three rows tall, centred on the row, so it spills one row above and one row
        // below.
        const int h = o.rect.height() * 3;
        icon.paint(p, QRect(o.rect.x(), o.rect.center().y() - h / 2, h, h));
    }
};

class LookRules : public ::testing::Test {
protected:
    void SetUp() override {
        consoletest::app();
        // tk_Bitmap draws from the open bundle, so GreenLight only works after this; TearDown
        // closes the bundle again.
        ASSERT_TRUE(tk_OpenResourceFile(QStringLiteral(ZR_TEST_BUNDLE)));
        ASSERT_FALSE(GreenLight().isNull());
    }
    void TearDown() override { tk_CloseResourceFiles(); }
};

// A list with state bitmaps and no icon size set once painted each bitmap across the rows.
TEST_F(LookRules, TheToolkitListPassesEveryRule) {
    // "alpha" plus seven spaces fills the 12 characters of Node, so "Up" and "No Response" start
    // the State column.
    ListWindow w(QStringLiteral("Node:0:12|State:12:12"),
                 {QStringLiteral("alpha       Up"), QStringLiteral("bravo       No Response")}, true);
    // Columns set a second time, through the same call a layout property uses, must still pass.
    w.list->SetColumns(w.list->Columns()); // as a layout's columns property gives them
    EXPECT_EQ(GUI_LookProblems(&w.window).join('\n').toStdString(), "");
}

TEST_F(LookRules, EachRuleFindsItsFault) {
    struct Case {
        const char* fault;
        const char* rule;
        std::function<void(ListWindow&)> breakIt;
        QString columns;
        QStringList rows;
        bool bitmaps = false;
    };
    const QStringList plain{QStringLiteral("alpha"), QStringLiteral("bravo")};
    const Case cases[] = {
        {"a list in the old row font",
         "font",
         [](ListWindow& w) { w.view->setFont(OldRowFont()); },
         {},
         plain},
        {"a title above a list in the old font", "font",
         [](ListWindow& w) { w.title->setFont(OldRowFont()); }, QStringLiteral("Node:0:12"), plain},
        {"a bitmap taller than its row",
         "icon",
         [](ListWindow& w) { w.view->setItemDelegate(new GiantIconDelegate(w.view)); },
         {},
         plain,
         true},
        {"rows in character columns without a header",
         "header",
         [](ListWindow&) {},
         {},
         {QStringLiteral("alpha       Primary"), QStringLiteral("bravo       Secondary")}},
        {"a state word wider than its column",
         "words",
         [](ListWindow&) {},
         QStringLiteral("Node:0:6|Type:6:9|Note:15:10"),
         {QStringLiteral("alpha WWWWWWWWWnote")}},
        {"a vocabulary word wider than its column",
         "words",
         [](ListWindow& w) {
             // Gives column 1 the words it may show, then squeezes it to 20 pixels, which is
             // narrower than "Unassigned". "State:6:3" holds just "Up " of the row.
             w.view->SetColumnWords(1, {QStringLiteral("Unassigned")});
             w.view->Header()->resizeSection(1, 20);
         },
         QStringLiteral("Alias:0:6|State:6:3|Note:9:10"),
         {QStringLiteral("alpha Up note")}},
        {"a window over 1024x768", "size", [](ListWindow& w) { w.window.resize(1100, 600); }, {}, plain},
    };
    // Each case builds a fresh window, so no fault carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ListWindow w(c.columns, c.rows, c.bitmaps);
        c.breakIt(w);
        // The change made by breakIt has to be laid out and painted before the rules see it.
        GUI_Gallery::Settle(50);
        EXPECT_EQ(Rules(&w.window), QStringList{QLatin1String(c.rule)})
            << GUI_LookProblems(&w.window).join('\n').toStdString();
    }
}

TEST_F(LookRules, ColumnsFitTheirVocabulary) {
    // The nine-character Type column holds nine W's, too wide for its width, so only "words"
    // fires.
    ListWindow w(QStringLiteral("Node:0:6|Type:6:9|Note:15:10"), {QStringLiteral("alpha WWWWWWWWWnote")});
    ASSERT_EQ(Rules(&w.window), QStringList{QStringLiteral("words")});
    // A vocabulary that includes the widest word is enough to clear the fault.
    ASSERT_TRUE(w.view->SetColumnWords(1, {QStringLiteral("Primary"), QStringLiteral("WWWWWWWWW")}));
    EXPECT_EQ(GUI_LookProblems(&w.window).join('\n').toStdString(), "");
}

TEST_F(LookRules, MnemonicsClashInAWindowAndInAMenu) {
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* bar = new QMenuBar;
    lay->setMenuBar(bar);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(QStringLiteral("&Refresh"));
    // Within Domain, "&Change Domain" and "Se&curity Manager" both take C.
    QMenu* domain = bar->addMenu(QStringLiteral("&Domain"));
    domain->addAction(QStringLiteral("&Change Domain"));
    QAction* security = domain->addAction(QStringLiteral("Se&curity Manager"));
    // Its V clashes with the menu bar's "&View", because the bar's titles and the window's
    // controls share the Alt keys.
    auto* radio = new QRadioButton(QStringLiteral("A&vailable Nodes"));
    lay->addWidget(radio);
    window.show();
    consoletest::waitFor([&] { return window.isVisible(); });

    const QStringList problems = GUI_LookProblems(&window);
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems[0].contains("A&vailable Nodes") || problems[1].contains("A&vailable Nodes"));
    EXPECT_TRUE(problems.join('\n').contains("Se&curity Manager"));

    // A and S are free in their scopes, so both clashes go.
    radio->setText(QStringLiteral("Av&ailable Nodes"));
    security->setText(QStringLiteral("&Security Manager"));
    EXPECT_EQ(GUI_LookProblems(&window).join('\n').toStdString(), "");
    // Items of different menus, and hidden ones, do not clash.
    view->addAction(QStringLiteral("&Security"));
    // Hidden, this item does not clash with "&Refresh Domain" beside it. "&Security" in View does
    // not clash with Domain's "&Security Manager", since they sit in different menus.
    domain->addAction(QStringLiteral("&Refresh"))->setVisible(false);
    domain->addAction(QStringLiteral("&Refresh Domain"));
    EXPECT_EQ(GUI_LookProblems(&window).join('\n').toStdString(), "");
}

// The accessibility rules on a small window: an unnamed field, a list row whose state only its
// bitmap shows, a Tab key that goes back up and one that goes back left are each found once;
// named, worded and reordered, the window passes.
TEST_F(LookRules, AccessRulesFindTheirFaults) {
    QWidget window;
    // The window's object name heads each access problem, as the expected texts show.
    window.setObjectName(QStringLiteral("BID_TEST"));
    auto* grid = new QGridLayout(&window);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("FID_NAME"));
    auto* value = new QLineEdit;
    value->setObjectName(QStringLiteral("FID_VALUE"));
    // Only the second field is named, so the name rule fires once.
    value->setAccessibleName(QStringLiteral("Value"));
    grid->addWidget(name, 0, 0);
    grid->addWidget(value, 0, 1);
    auto* view = new tk_ListView;
    view->setObjectName(QStringLiteral("FID_LIST"));
    view->setAccessibleName(QStringLiteral("Nodes"));
    grid->addWidget(view, 1, 0, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("BUTTON_OK"));
    grid->addWidget(ok, 2, 1);
    // A tool bar: "Start" also in a menu (the same event code), "Stop" with a shortcut, "Fail"
    // reachable by neither.
    auto* bar = new QToolBar;
    grid->addWidget(bar, 3, 0, 1, 2);
    auto* menu = new QMenu(&window);
    // The event code ties a tool-bar action to a menu item: the tool bar's "Start" counts as
    // reachable through the menu's "&Start" with the same code 1.
    auto command = [](QAction* a, int code) { a->setProperty("eventCode", code); };
    command(menu->addAction(QStringLiteral("&Start")), 1);
    command(bar->addAction(QStringLiteral("Start")), 1);
    QAction* stop = bar->addAction(QStringLiteral("Stop"));
    // A shortcut makes "Stop" reachable without any menu item.
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QAction* fail = bar->addAction(QStringLiteral("Fail"));
    fail->setObjectName(QStringLiteral("ACT_FAIL"));
    // Code 3 has no menu item and "Fail" has no shortcut, so the keys rule fires on it.
    command(fail, 3);
    tk_VtList list(view, nullptr);
    auto* row = list.Add(std::make_unique<tk_ListRow>(QStringLiteral("alpha"), QStringLiteral("alpha")));
    // A bitmap with no state word is what the state rule reports.
    row->SetBitmap(QStringLiteral("LIGHT"), GreenLight());
    // Tab: value, name (back left), OK, list (back up).
    QWidget::setTabOrder(value, name);
    QWidget::setTabOrder(name, ok);
    QWidget::setTabOrder(ok, view);
    window.resize(420, 300);
    window.show();
    consoletest::waitFor([&] { return window.isVisible(); });
    GUI_Gallery::Settle(50);

    const QStringList found = GUI_AccessProblems(&window);
    const QString all = found.join('\n');
    // One problem each: keys, name, state and the two tab steps.
    EXPECT_EQ(found.size(), 5) << all.toStdString();
    EXPECT_TRUE(all.contains("keys: BID_TEST: QAction ACT_FAIL: no shortcut and in no menu")) << all.toStdString();
    EXPECT_TRUE(all.contains("name: BID_TEST: QLineEdit FID_NAME: no accessible name")) << all.toStdString();
    EXPECT_TRUE(all.contains("state: BID_TEST: QListView FID_LIST: row 0 (\"alpha\")")) << all.toStdString();
    EXPECT_TRUE(all.contains("tab: BID_TEST: QLineEdit FID_VALUE -> QLineEdit FID_NAME: jumps back left"))
        << all.toStdString();
    EXPECT_TRUE(all.contains("tab: BID_TEST: QPushButton BUTTON_OK -> QListView FID_LIST: jumps back up"))
        << all.toStdString();

    name->setAccessibleName(QStringLiteral("Name"));
    row->SetStateWord(QStringLiteral("Running"));
    // Tab now follows grid order: name, value, list, then OK.
    QWidget::setTabOrder(name, value);
    QWidget::setTabOrder(value, view);
    QWidget::setTabOrder(view, ok);
    fail->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(GUI_AccessProblems(&window).join('\n').toStdString(), "");
}

} // namespace
