// Dynamic vertical lists: sorted insertion, lookup by key, updates that move rows, selection and
// the events rows post, and a list of 10,000 rows.
#include "toolkit_fixture.h"

#include "tk_list.h"

#include <QHeaderView>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <random>

namespace {

// Rows sort by their key, like the console's name-sorted lists.
int ByKey(const tk_ListRow& a, const tk_ListRow& b) {
    return QString::compare(a.Key(), b.Key());
}

std::unique_ptr<tk_ListRow> Row(const QString& key, const QString& text = {}) {
    return std::make_unique<tk_ListRow>(text.isEmpty() ? key : text, key);
}

QStringList Keys(const tk_VtList& l) {
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << l.At(i)->Key();
    return out;
}

bool ConsistentPositions(const tk_VtList& l) {
    for (int i = 0; i < l.Count(); ++i)
        if (l.IndexOf(l.At(i)) != i) return false;
    return true;
}

TEST_F(ToolkitTest, InsertionOrder) {
    struct Case {
        const char* name;
        bool sorted;
        QStringList inserts;
        QStringList expected;
    } cases[] = {
        {"unsorted appends", false, {"c", "a", "b"}, {"c", "a", "b"}},
        {"sorted", true, {"delta", "alpha", "charlie", "bravo"}, {"alpha", "bravo", "charlie", "delta"}},
        {"sorted, equal keys keep arrival order", true, {"b", "a", "b", "a"}, {"a", "a", "b", "b"}},
        {"sorted, single", true, {"x"}, {"x"}},
    };
    for (const Case& c : cases) {
        tk_VtList list(nullptr, nullptr);
        if (c.sorted) list.SetCompare(ByKey);
        int n = 0;
        for (const QString& k : c.inserts)
            list.Add(Row(k, QString("%1#%2").arg(k).arg(n++)));
        EXPECT_EQ(Keys(list), c.expected) << c.name;
        EXPECT_TRUE(ConsistentPositions(list)) << c.name;
    }
    // Equal keys: the earlier arrival stays first.
    tk_VtList list(nullptr, nullptr);
    list.SetCompare(ByKey);
    list.Add(Row("a", "first"));
    list.Add(Row("a", "second"));
    EXPECT_EQ(list.At(0)->Text(), "first");
    EXPECT_EQ(list.FindByKey("a")->Text(), "first");
}

TEST_F(ToolkitTest, InsertBeforeRowAndMoves) {
    tk_VtList list(nullptr, nullptr);
    tk_ListRow* b = list.Add(Row("b"));
    list.Add(Row("d"));
    list.Add(Row("a"), b);
    EXPECT_EQ(Keys(list), (QStringList{"a", "b", "d"}));
    EXPECT_TRUE(list.Move(b, 2));
    EXPECT_EQ(Keys(list), (QStringList{"a", "d", "b"}));
    EXPECT_TRUE(list.Move(b, 0));
    EXPECT_EQ(Keys(list), (QStringList{"b", "a", "d"}));
    EXPECT_FALSE(list.Move(b, 3));
    EXPECT_TRUE(ConsistentPositions(list));

    // A row belongs to one list at a time; a row from elsewhere is not found here.
    tk_VtList other(nullptr, nullptr);
    std::unique_ptr<tk_ListRow> taken = list.Take(b);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(list.IndexOf(b), -1);
    EXPECT_EQ(list.FindByKey("b"), nullptr);
    tk_ListRow* moved = other.Add(std::move(taken));
    EXPECT_EQ(other.IndexOf(moved), 0);
    EXPECT_EQ(list.IndexOf(moved), -1);
    EXPECT_FALSE(list.Remove(moved));
    EXPECT_EQ(list.Take(nullptr), nullptr);
}

TEST_F(ToolkitTest, UpdatesKeepSortedListSortedAndRekey) {
    QListView view;
    tk_VtList list(&view, nullptr);
    list.SetCompare(ByKey);
    for (const char* k : {"b", "d", "f", "h"})
        list.Add(Row(k));
    tk_ListRow* d = list.FindByKey("d");
    list.Select(d);

    d->SetKey("z"); // moves to the end
    EXPECT_EQ(Keys(list), (QStringList{"b", "f", "h", "z"}));
    EXPECT_EQ(list.FindByKey("z"), d);
    EXPECT_EQ(list.FindByKey("d"), nullptr);
    EXPECT_EQ(list.Selected(), d) << "selection follows the row";
    list.SyncView(); // the view follows with the next repaint
    EXPECT_EQ(view.currentIndex().row(), 3);

    list.FindByKey("h")->SetKey("a"); // moves to the front
    EXPECT_EQ(Keys(list), (QStringList{"a", "b", "f", "z"}));
    list.FindByKey("f")->SetKey("c"); // stays in place
    EXPECT_EQ(Keys(list), (QStringList{"a", "b", "c", "z"}));
    EXPECT_TRUE(ConsistentPositions(list));
    list.SyncView();
    EXPECT_EQ(view.currentIndex().row(), 3);

    d->SetText("changed text");
    d->SetBitmap("ROUND_DULL_RED_LIGHT");
    EXPECT_EQ(list.data(list.index(3), Qt::DisplayRole).toString(), "changed text");
    EXPECT_FALSE(list.data(list.index(3), Qt::DecorationRole).value<QIcon>().isNull());

    EXPECT_TRUE(list.Remove(d));
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_FALSE(view.selectionModel()->hasSelection());
}

TEST_F(ToolkitTest, RowsPostSelectionAndDoubleClickCodes) {
    auto w = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    auto* view = w->Field<QListView>("FID_RG_DYNVTLIST_CONSOLE");
    tk_VtList list(view, w.get());
    list.SetCompare(ByKey);
    for (const char* k : {"web", "db", "mail"})
        list.Add(Row(k))->SetCodes(26007, 26008);
    list.Add(Row("quiet")); // no codes

    list.Select(list.FindByKey("web")); // by code: no event
    Pump();
    EXPECT_TRUE(w->got.empty());

    view->selectionModel()->setCurrentIndex(list.index(0),
                                            QItemSelectionModel::ClearAndSelect); // as a click does
    emit view->doubleClicked(list.index(1));
    view->selectionModel()->setCurrentIndex(list.index(2), QItemSelectionModel::ClearAndSelect);
    Pump();
    ASSERT_EQ(w->Codes(), (std::vector<int>{26007, 26008}));
    EXPECT_EQ(w->got[0].text, "db");
    EXPECT_EQ(w->got[1].text, "mail");
    EXPECT_EQ(w->got[1].source, "FID_RG_DYNVTLIST_CONSOLE");
    EXPECT_EQ(list.Selected(), list.FindByKey("quiet"));
}

TEST_F(ToolkitTest, DeletedRowLeavesListAndViewMayGoFirst) {
    auto view = std::make_unique<QListView>();
    tk_VtList list(view.get(), nullptr);
    list.SetCompare(ByKey);
    for (const char* k : {"a", "b", "c"})
        list.Add(Row(k));
    tk_ListRow* b = list.FindByKey("b");
    list.Select(b);
    delete b; // as a caller that removes and deletes a row in one go
    EXPECT_EQ(Keys(list), (QStringList{"a", "c"}));
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_EQ(list.FindByKey("b"), nullptr);
    list.SyncView();
    EXPECT_EQ(view->model()->rowCount(), 2);

    view.reset(); // the window's view is gone; the list goes on without showing
    list.Add(Row("d"));
    EXPECT_TRUE(list.Select(list.FindByKey("d")));
    list.ScrollTo(list.FindByKey("d"));
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ToolkitTest, RebuildClearsRowsAndSelection) {
    QListView view;
    tk_VtList list(&view, nullptr);
    list.Add(Row("a"));
    list.Select(list.Add(Row("b")));
    list.BeginRebuild();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), nullptr);
    list.Add(Row("b"));
    list.Add(Row("c"));
    list.EndRebuild();
    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_TRUE(list.Select(list.FindByKey("c")));
    EXPECT_EQ(view.currentIndex().row(), 1);
}

TEST_F(ToolkitTest, TenThousandRowsInsertedFoundAndUpdated) {
    QListView view;
    tk_VtList list(&view, nullptr);
    list.SetCompare(ByKey);
    constexpr int kRows = 10000;
    std::vector<int> order(kRows);
    for (int i = 0; i < kRows; ++i)
        order[i] = i;
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    auto key = [](int i) { return QString("group%1").arg(i, 5, 10, QChar('0')); };
    for (int i : order)
        list.Add(Row(key(i)))->SetBitmap("ROUND_OFF_LIGHT");
    ASSERT_EQ(list.Count(), kRows);
    list.SyncView();
    ASSERT_EQ(view.model()->rowCount(), kRows);
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(list.At(i)->Key(), key(i));

    // Status updates arrive in random order; every one finds its row and changes it in place.
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {
        tk_ListRow* r = list.FindByKey(key(i));
        ASSERT_NE(r, nullptr);
        r->SetText(key(i) + " Online");
        r->SetBitmap("ROUND_DULL_GREEN_LIGHT");
        ASSERT_EQ(list.IndexOf(r), i);
    }
    // Renames that change the order keep the list sorted.
    for (int i = 0; i < 200; ++i)
        list.FindByKey(key(i))->SetKey(QString("zz%1").arg(i, 3, 10, QChar('0')));
    for (int i = 1; i < kRows; ++i)
        ASSERT_LE(ByKey(*list.At(i - 1), *list.At(i)), 0) << i;
    EXPECT_TRUE(ConsistentPositions(list));
    EXPECT_EQ(list.At(kRows - 1)->Key(), "zz199");
    list.SyncView();
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(), key(200) + " Online");
}

} // namespace

namespace {

// A row already owned by one list is refused by another and stays whole in the first.
TEST_F(ToolkitTest, RowOfAnotherListIsRefusedAndKept) {
    tk_VtList first(nullptr, nullptr);
    tk_VtList second(nullptr, nullptr);
    tk_ListRow* row = first.Add(Row("a"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(second.Add(std::unique_ptr<tk_ListRow>(row)), nullptr);
    EXPECT_EQ(second.Count(), 0);
    ASSERT_EQ(first.Count(), 1);
    EXPECT_EQ(first.At(0), row);
    EXPECT_EQ(row->Key(), QString("a"));
}

} // namespace

namespace {

// Text and bitmap set together: one change signal when something changed, none otherwise.
TEST_F(ToolkitTest, TextAndBitmapSetTogetherSignalOnce) {
    tk_VtList list(nullptr, nullptr);
    list.SetCompare(ByKey);
    tk_ListRow* row = list.Add(Row("a", "old"));
    int changes = 0;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&] { changes++; });
    const QIcon icon;
    row->SetTextAndBitmap("new", "LIST_BUTTON_RUNNING", icon);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(row->Text(), QString("new"));
    EXPECT_EQ(row->BitmapName(), QString("LIST_BUTTON_RUNNING"));
    row->SetTextAndBitmap("new", "LIST_BUTTON_RUNNING", icon);
    EXPECT_EQ(changes, 1);
    row->SetTextAndBitmap("new", "LIST_BUTTON_STOPPED", icon);
    EXPECT_EQ(changes, 2);
}

// Many rows with one key: removing any of them keeps the index right, and lookup by key always
// returns the first in list order.
TEST_F(ToolkitTest, SameKeyRowsLeaveTheIndexInAnyOrder) {
    tk_VtList list(nullptr, nullptr);
    std::vector<tk_ListRow*> rows;
    for (int i = 0; i < 50; i++)
        rows.push_back(list.Add(Row("same", QString("r%1").arg(i))));
    list.Add(Row("other"));
    EXPECT_EQ(list.FindByKey("same"), rows[0]);
    EXPECT_TRUE(list.Remove(rows[0]));
    EXPECT_EQ(list.FindByKey("same"), rows[1]);
    EXPECT_TRUE(list.Remove(rows[25]));
    EXPECT_TRUE(list.Remove(rows[49]));
    EXPECT_EQ(list.FindByKey("same"), rows[1]);
    for (int i = 1; i < 49; i++) {
        if (i != 25) {
            EXPECT_TRUE(list.Remove(rows[size_t(i)]));
        }
    }
    EXPECT_EQ(list.FindByKey("same"), nullptr);
    ASSERT_NE(list.FindByKey("other"), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace

// ---- the list view: the rows' column positions as real columns

TEST(ListColumns, ParseTheLayoutsColumnText) {
    struct Case {
        const char* text;
        int columns; // -1: refused
    } cases[] = {
        {"", 0},          {"Name:0:15|State:16:15|Mon:32:5:c|Node:38:14:c|Started:55:15:t", 5},
        {"Name:0:15", 1}, {"Name:0:15|Overlap:10:5", -1}, // a column starting inside the previous one
        {"Name:0", -1},   {"Name:x:15", -1},
        {"Name:0:0", -1}, {"Name:0:15:q", -1}};
    for (const Case& c : cases) {
        QString error;
        const QVector<tk_ListColumn> cols = tk_ParseListColumns(c.text, &error);
        if (c.columns < 0) {
            EXPECT_TRUE(cols.isEmpty()) << c.text;
            EXPECT_FALSE(error.isEmpty()) << c.text;
        } else {
            EXPECT_EQ(cols.size(), c.columns) << c.text;
            EXPECT_TRUE(error.isEmpty()) << c.text;
        }
    }
    const QVector<tk_ListColumn> cols = tk_ParseListColumns("Mon:32:5:c|Started:55:15:t");
    EXPECT_EQ(cols[0].align, Qt::AlignHCenter);
    EXPECT_FALSE(cols[0].figures);
    EXPECT_TRUE(cols[1].figures);
    EXPECT_EQ(cols[1].start, 55);
}

TEST_F(ToolkitTest, LayoutListsShowTheirColumnsUnderAHeaderAndKeepTheRowText) {
    auto w = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    auto* view = dynamic_cast<tk_ListView*>(w->Field<QListView>("FID_RG_DYNVTLIST_CONSOLE"));
    ASSERT_NE(view, nullptr) << "layouts' lists are the toolkit's list view";
    tk_VtList list(view, w.get());
    ASSERT_EQ(list.Columns().size(), 5) << "the layout's columns property";
    ASSERT_EQ(view->Header()->count(), 5);
    EXPECT_EQ(view->Header()->model()->headerData(0, Qt::Horizontal).toString(), "Resource Group");
    EXPECT_EQ(view->Header()->model()->headerData(4, Qt::Horizontal).toString(), "Started");

    // A row laid out as the main window lays it out: the model keeps the whole text, the view
    // cuts it at the column positions.
    const QString text = QString("%1 %2 %3 %4   %5")
                             .arg("a_long_group_n*", -15)
                             .arg("Online", -15)
                             .arg("  Y  ")
                             .arg("    alpha     ")
                             .arg("Dec 12 14:30:05");
    ASSERT_EQ(text.size(), 70);
    list.Add(std::make_unique<tk_ListRow>(text, "a"));
    list.SyncView();
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(), text);
    const QStringList cells{"a_long_group_n*", "Online", "Y", "alpha", "Dec 12 14:30:05"};
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(view->CellText(text, i), cells[i]) << i;

    // Shown: the header stands over the rows at any width and scroll position.
    w->Show();
    Pump();
    EXPECT_FALSE(view->Header()->isHidden());
    EXPECT_EQ(view->Header()->geometry().left(), view->viewport()->geometry().left());
    EXPECT_EQ(view->Header()->geometry().bottom() + 1, view->viewport()->geometry().top());
    // A column resized wider than the window: the rows widen with it and scroll sideways.
    view->Header()->resizeSection(0, view->viewport()->width());
    Pump();
    EXPECT_GT(view->Header()->length(), view->viewport()->width());
    EXPECT_EQ(view->visualRect(list.index(0)).width(), view->Header()->length());
    const int before = view->Header()->length();
    view->Header()->resizeSection(0, view->Header()->sectionSize(0) + 60);
    Pump();
    EXPECT_EQ(view->Header()->length(), before + 60);
    EXPECT_EQ(view->visualRect(list.index(0)).width(), view->Header()->length());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    Pump();
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view->Header()->offset(), view->horizontalScrollBar()->value());
    EXPECT_EQ(view->ColumnAt(view->Header()->sectionViewportPosition(3) + 2), 3);

    // Without columns the view is a plain list again.
    list.SetColumns({});
    EXPECT_TRUE(view->Header()->isHidden());
    EXPECT_EQ(view->CellText(text, 0), text);
}

// ---- find as you type

#include "tk_widgets.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The keys of the rows the view shows, read through the model as the view reads it.
QStringList ViewKeys(const tk_VtList& l) {
    QStringList out;
    for (int i = 0; i < l.rowCount(); ++i)
        out << (l.ViewRow(i) ? l.ViewRow(i)->Key() : QStringLiteral("<gone>"));
    return out;
}

// Runs the event loop until the view has caught up with the rows (a shown view: within a few
// repaint intervals).
bool ViewCaughtUp(const tk_VtList& l, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (l.ViewPending() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !l.ViewPending();
}

struct FindFixture {
    std::unique_ptr<RecordingWindow> w = std::make_unique<RecordingWindow>("BID_RG_MAIN_CONSOLE");
    QListView* view = w->Field<QListView>("FID_RG_DYNVTLIST_CONSOLE");
    tk_VtList list{view, w.get()};
    FindFixture() {
        list.SetCompare(ByKey);
        for (const char* k : {"web1", "db1", "mail", "web2", "dbweb"})
            list.Add(Row(k))->SetCodes(26007, 26008);
        w->Show();
        Pump();
        w->got.clear(); // the window's own
    }
};

TEST_F(ToolkitTest, FindShowsMatchingRowsAndFollowsRowsAddedChangedAndRemoved) {
    FindFixture f;
    tk_VtList& list = f.list;
    list.SetFind("WEB"); // any case, any part of the text
    EXPECT_TRUE(list.FindActive());
    EXPECT_EQ(ViewKeys(list), (QStringList{"dbweb", "web1", "web2"})) << "shown at once, in order";
    EXPECT_EQ(list.ShownCount(), 3);
    EXPECT_EQ(list.Count(), 5) << "the list's own positions count every row";
    EXPECT_EQ(list.IndexOf(list.FindByKey("mail")), 2);
    EXPECT_EQ(f.view->model()->rowCount(), 3);

    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList shown;
    } steps[] = {
        {"a matching row is added in its sorted place",
         [&] { list.Add(Row("aweb")); },
         {"aweb", "dbweb", "web1", "web2"}},
        {"a row that does not match is added unseen",
         [&] { list.Add(Row("cache")); },
         {"aweb", "dbweb", "web1", "web2"}},
        {"a row starts matching",
         [&] { list.FindByKey("mail")->SetText("mail webmail"); },
         {"aweb", "dbweb", "mail", "web1", "web2"}},
        {"a row stops matching",
         [&] { list.FindByKey("web1")->SetText("web1 renamed"); },
         {"aweb", "dbweb", "mail", "web1", "web2"}},
        {"a row stops matching",
         [&] { list.FindByKey("web1")->SetText("w-e-b1"); },
         {"aweb", "dbweb", "mail", "web2"}},
        {"a matching row is removed",
         [&] { list.Remove(list.FindByKey("dbweb")); },
         {"aweb", "mail", "web2"}},
        {"a row that matched moves with its new key",
         [&] { list.FindByKey("aweb")->SetKey("zweb"); },
         {"mail", "web2", "zweb"}},
    };
    for (const Step& s : steps) {
        s.change();
        ASSERT_TRUE(ViewCaughtUp(list)) << s.what;
        EXPECT_EQ(ViewKeys(list), s.shown) << s.what;
        EXPECT_EQ(list.ShownCount(), s.shown.size()) << s.what;
        EXPECT_TRUE(ConsistentPositions(list)) << s.what;
        for (int i = 0; i < list.rowCount(); ++i)
            EXPECT_EQ(list.data(list.index(i), Qt::DisplayRole).toString(), list.ViewRow(i)->Text())
                << s.what;
    }
    EXPECT_EQ(list.Count(), 6);

    list.SetFind(QString());
    EXPECT_FALSE(list.FindActive());
    EXPECT_EQ(ViewKeys(list), Keys(list)) << "every row again";
}

TEST_F(ToolkitTest, FindKeepsTheSelectedRowWhileItMatches) {
    FindFixture f;
    tk_VtList& list = f.list;
    tk_ListRow* web2 = list.FindByKey("web2");
    ASSERT_TRUE(list.Select(web2));
    list.SetFind("web");
    EXPECT_EQ(list.Selected(), web2);
    EXPECT_EQ(f.view->currentIndex().row(), 2) << "the view shows it selected where it is now";
    list.SetFind("we");
    EXPECT_EQ(list.Selected(), web2);

    // A click selects by the row shown there, and the event counts the list's own position.
    f.view->selectionModel()->setCurrentIndex(list.index(0), QItemSelectionModel::ClearAndSelect);
    Pump();
    ASSERT_EQ(f.w->Codes(), (std::vector<int>{26007}));
    EXPECT_EQ(f.w->got[0].text, "dbweb");
    EXPECT_EQ(f.w->got[0].value, list.IndexOf(list.FindByKey("dbweb")));
    f.w->got.clear();

    list.Select(web2);
    web2->SetText("renamed"); // stops matching: unselected, and the owner hears nothing of it
    Pump();
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_FALSE(f.view->selectionModel()->hasSelection());
    EXPECT_TRUE(f.w->got.empty());
    EXPECT_FALSE(list.Select(web2)) << "a row the find hides is not selected";
    EXPECT_FALSE(list.Select(list.FindByKey("mail")));

    list.Select(list.FindByKey("web1"));
    list.SetFind("db"); // the selected row no longer matches
    EXPECT_EQ(list.Selected(), nullptr);
    Pump();
    EXPECT_TRUE(f.w->got.empty());
}

TEST_F(ToolkitTest, RowsComingAndGoingBetweenRepaintsCostTheViewNothing) {
    FindFixture f;
    tk_VtList& list = f.list;
    list.SetFind("web");
    QSignalSpy layouts(&list, &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    // As a storm does it: a row enters the list and leaves it again within one turn.
    for (int i = 0; i < 100; ++i) {
        list.Add(Row(QStringLiteral("web%1").arg(i + 100)));
        list.Remove(list.FindByKey(QStringLiteral("web%1").arg(i + 100)));
        tk_ListRow* r = list.FindByKey("mail");
        r->SetText("mail web");
        r->SetText("mail");
    }
    EXPECT_FALSE(list.ViewPending());
    Pump();
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(resets.count(), 0);

    // Real changes reach the view together, in one layout change.
    for (int i = 0; i < 100; ++i)
        list.Add(Row(QStringLiteral("web%1").arg(i + 100)));
    list.Remove(list.FindByKey("web1"));
    ASSERT_TRUE(ViewCaughtUp(list));
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(list.rowCount(), 102);
}

TEST_F(ToolkitTest, FindFieldTypingEscapeCtrlFAndTheCountText) {
    FindFixture f;
    QStringList counts;
    tk_FindField* field =
        tk_AddFindField(f.w.get(), &f.list, f.view, [&](const QString& text) { counts << text; });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), "Find");
    EXPECT_EQ(field->placeholderText(), "Find");
    Pump();
    EXPECT_TRUE(field->isVisible());
    EXPECT_LT(field->geometry().bottom(), f.view->geometry().top()) << "just above the list";
    EXPECT_EQ(field->parentWidget(), f.view->parentWidget());

    QTest::keyClicks(field, "Web");
    EXPECT_EQ(f.list.Find(), "Web") << "each keystroke";
    Pump();
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.back(), "3 of 5 shown");
    EXPECT_EQ(counts.size(), 1) << "one count per event-loop turn";

    f.list.Add(Row("webmail"));
    f.list.Add(Row("ftp"));
    Pump();
    EXPECT_EQ(counts.back(), "4 of 7 shown");

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(f.list.FindActive());
    Pump();
    EXPECT_EQ(counts.back(), "");
    f.list.Add(Row("more"));
    Pump();
    EXPECT_EQ(counts.back(), "") << "no counts without a find";

    // Escape in an empty field goes back to the list; Ctrl+F anywhere in the window comes back
    // with the text selected.
    QWidget* root = f.w->Root();
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    field->setText("db");
    field->setFocus();
    field->setText("");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(f.view->hasFocus());
    field->setText("db");
    QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "db");
    EXPECT_EQ(tk_FindField::CountText(12, 10000, true), "12 of 10000 shown");
}

} // namespace
