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
    EXPECT_EQ(view.currentIndex().row(), 3);

    list.FindByKey("h")->SetKey("a"); // moves to the front
    EXPECT_EQ(Keys(list), (QStringList{"a", "b", "f", "z"}));
    list.FindByKey("f")->SetKey("c"); // stays in place
    EXPECT_EQ(Keys(list), (QStringList{"a", "b", "c", "z"}));
    EXPECT_TRUE(ConsistentPositions(list));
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
