// Dynamic lists: rebuild protocol, maximum items, moves, key lookup of typed rows, the rebuild
// lock with its pending flag, and list bitmaps.
#include "uiconv_fixture.h"

#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_list.h"
#include "gui_uiconv_rows.h"

#include <QListView>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds an owned row whose select and double-click codes default to 0; callers hand it to the
// list with AddDynButton, which takes the unique_ptr.
std::unique_ptr<UIConv_dynVtList_Button_c> Row(const char* text, int sel = 0, int dbl = 0) {
    return std::make_unique<UIConv_dynVtList_Button_c>(QString(text), sel, dbl);
}

// Collects the row texts in list order, so a whole ordering can be compared with one expected
// vector after sorts, drops and moves.
std::vector<std::string> Texts(const UIConv_dynVtList_c& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i)
        out.push_back(l.At(i)->Text().toStdString());
    return out;
}

std::string Selected(const UIConv_dynVtList_c& l) {
    const auto* r = l.GetSelectedButton();
    return r ? r->Text().toStdString() : "<none>";
}

// Each test gets a fresh window and a list built from its dynamic-list field. The base SetUp runs
// first, so the error log is already removed and the trace writer installed before construction
// can report anything.
class ListTest : public UiconvTest {
protected:
    void SetUp() override {
        UiconvTest::SetUp();
        win = std::make_unique<tk_Window>("BID_UICONV_TEST");
        // The third argument is the one the font check rejects at 6 in the badFont case. Here -1
        // raises no error, as the first test asserts an empty log.
        list = holder.Handle_Parent_Construct(win.get(), "FID_DYNVTLIST_UICONV", -1, 0);
    }
    void Fill(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            list->AddDynButton(Row(t));
    }
    // Members are destroyed in reverse order, so holder goes before win.
    std::unique_ptr<tk_Window> win;
    UIConv_dynVtList_RunTime_c holder;
    UIConv_dynVtList_c* list = nullptr;
};

// A field of the wrong class still yields a list object, but with a null view and a logged class
// error. Later calls such as AddDynButton keep working on the rows alone.
TEST_F(ListTest, HolderFindsTheViewAndAFieldOfTheWrongClassGivesAnUnshownList) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->View(), win->FindField("FID_DYNVTLIST_UICONV"));
    EXPECT_EQ(LoggedError(), "");

    UIConv_dynVtList_RunTime_c wrong;
    UIConv_dynVtList_c* l = wrong.Handle_Parent_Construct(win.get(), "FID_COMBO_UICONV", 3, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->View(), nullptr);
    EXPECT_NE(
        LoggedError().find("ERROR: UIConv_dynVtList_c::Pvt_CheckObjectClassType: Field \"FID_COMBO_UICONV\" "
                           "base class not set correctly."),
        std::string::npos);
    l->AddDynButton(Row("kept"));
    EXPECT_EQ(l->Count(), 1); // operations go on without a view

    UIConv_dynVtList_RunTime_c badFont;
    // Only the font index differs from the fixture's call, so the font error comes from the value
    // 6 alone.
    badFont.Handle_Parent_Construct(win.get(), "FID_DYNVTLIST_UICONV", 6, 0);
    EXPECT_NE(LoggedError().find("ERROR: Bad font_table_idx"), std::string::npos);
}

// Reselection after a rebuild matches by text, not by position. In the second case beta is the
// last of two rows. When no row carries the text, nothing is selected. Either way the remembered
// text is cleared by EndRebuild.
TEST_F(ListTest, RebuildReselectsTheRowWithTheRememberedTextOrNothing) {
    struct Case {
        std::vector<const char*> after;
        std::string selected;
    } cases[] = {
        {{"alpha", "beta", "gamma"}, "beta"},
        {{"gamma", "beta"}, "beta"},
        {{"alpha", "gamma"}, "<none>"},
        {{}, "<none>"},
    };
    for (const Case& c : cases) {
        list->StartRebuild();
        Fill({"alpha", "beta", "gamma"});
        list->EndRebuild();
        ASSERT_TRUE(list->SetSelectedButton(QString("beta")));

        // StartRebuild empties both the rows and the selection while keeping the selected text for
        // EndRebuild to match.
        list->StartRebuild();
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(Selected(*list), "<none>");
        for (const char* t : c.after)
            list->AddDynButton(Row(t));
        list->EndRebuild();
        EXPECT_EQ(Selected(*list), c.selected) << c.after.size() << " rows after";
        EXPECT_EQ(list->RememberedText(), "");
    }
}

// The compare function returns QString::compare's negative, zero or positive result. Rows added
// during a rebuild in any order come out sorted, and a later AddDynButton inserts in order,
// placing bravo between alpha and charlie.
TEST_F(ListTest, SortedListKeepsOrderThroughRebuildAndInsertion) {
    list->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    list->StartRebuild();
    Fill({"delta", "alpha", "charlie"});
    list->EndRebuild();
    list->AddDynButton(Row("bravo"));
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    // An explicit place wins over the compare function.
    list->AddDynButton(Row("zulu"), list->FindButtonInListByPos(0));
    EXPECT_EQ(list->FindStringPosInList("zulu"), 0);
}

// With a maximum of 3, the fourth add drops the first row, "one", rather than refusing "four".
// Changing the maximum on a non-empty list fails, logs, and keeps 3.
TEST_F(ListTest, MaximumItemsDropsTheFirstRowAndIsSetOnlyOnAnEmptyList) {
    ASSERT_TRUE(list->SetMaxItems(3));
    for (const char* t : {"one", "two", "three", "four"})
        list->Optimized_AddDynButtonToEnd(Row(t));
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"two", "three", "four"}));

    EXPECT_FALSE(list->SetMaxItems(10));
    EXPECT_EQ(list->MaxItems(), 3);
    EXPECT_NE(LoggedError().find("SetMaxItems: List must be empty"), std::string::npos);
}

// true moves a row toward the end and false toward the start. A row already at that end is
// refused. A move swaps with the neighbour: moving a down from a,b,c gives b,a,c. The row pointers
// a and c stay valid across moves.
TEST_F(ListTest, MovesWithinTheListStopAtTheEnds) {
    Fill({"a", "b", "c"});
    auto* a = list->FindButtonInListByPos(0);
    auto* c = list->FindButtonInListByPos(2);
    EXPECT_FALSE(list->MoveDynButtonWithinList(a, false));
    EXPECT_FALSE(list->MoveDynButtonWithinList(c, true));
    EXPECT_TRUE(list->MoveDynButtonWithinList(a, true));
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(list->MoveDynButtonWithinList(c, false));
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"b", "c", "a"}));
}

// The moved row takes the new list's codes (41 select, 42 double-click) and carries its selection
// over. The source list then selects "a". A second move of the same row fails because it is no
// longer in the source.
TEST_F(ListTest, MoveToAnotherListTakesItsCodesAndSelections) {
    // A list made directly, without a holder, with no field and only the window.
    UIConv_dynVtList_c other(nullptr, win.get());
    Fill({"a", "b", "c"});
    auto* b = list->FindButtonInListByPos(1);
    list->SetSelectedButton(b);
    ASSERT_TRUE(list->MoveDynButtonToNewList(&other, 41, 42, b));
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"a", "c"}));
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other.At(0)->SelectCode(), 41);
    EXPECT_EQ(other.At(0)->DoubleClickCode(), 42);
    EXPECT_EQ(Selected(other), "b");
    EXPECT_EQ(Selected(*list), "a");
    EXPECT_FALSE(list->MoveDynButtonToNewList(&other, 1, 2, b)); // no longer here

    // A row of one list is refused by another, and stays where it is.
    auto* there = static_cast<UIConv_dynVtList_Button_c*>(other.At(0));
    // Handing in a raw pointer to a row that another list holds is refused with nullptr and a log
    // entry, and neither list changes.
    EXPECT_EQ(list->AddDynButton(there), nullptr);
    EXPECT_NE(LoggedError().find("AddDynButton: row is already in a list"), std::string::npos);
    EXPECT_EQ(other.At(0), there);
    EXPECT_EQ(list->Count(), 2);
}

// PreAction returns the selected row's position. After removal, PostAction selects the row now at
// that position, or the one before it when the last was deleted. Deleting b at 1 gives c, deleting
// c at 2 gives b, deleting a at 0 gives b. On an empty list nothing is selected.
TEST_F(ListTest, SelectionAfterDeletingTheSelectedRowStaysNearItsPlace) {
    struct Case {
        const char* deleted;
        std::string then;
    } cases[] = {{"b", "c"}, {"c", "b"}, {"a", "b"}};
    for (const Case& c : cases) {
        list->StartRebuild();
        Fill({"a", "b", "c"});
        list->EndRebuild();
        list->SetSelectedButton(QString(c.deleted));
        const int pos = list->PreAction_OnDeletingItem();
        EXPECT_EQ(pos, list->FindStringPosInList(c.deleted));
        // The removed row comes back as a unique_ptr, so the test owns it and it is destroyed at
        // the end of the iteration.
        std::unique_ptr<UIConv_dynVtList_Button_c> gone = list->SubtractDynButton(list->GetSelectedButton());
        ASSERT_TRUE(gone);
        list->PostAction_OnDeletingItem(pos);
        EXPECT_EQ(Selected(*list), c.then) << "deleting " << c.deleted;
    }
    list->StartRebuild();
    list->EndRebuild();
    list->PostAction_OnDeletingItem(0);
    EXPECT_EQ(Selected(*list), "<none>");
}

// A node-summary row is keyed by its node name and a process row by "class/name". The bare key
// "alpha" therefore reaches only the node row. SetRecord replaces the key (beta becomes gamma)
// along with the other record fields, such as state.
TEST_F(ListTest, TypedRowsAreFoundByTheirRecordKeyAndRekeyedByANewRecord) {
    nm_nodeSummary n1{}, n2{};
    strcpy(n1.node.name, "alpha");
    strcpy(n2.node.name, "beta");
    rc_procID p{};
    strcpy(p.procClass.name, "db");
    strcpy(p.procName, "alpha");
    list->AddDynButton(new dynVtList_Button_WithNodeSummary_c("alpha row", 1, 2, n1));
    list->AddDynButton(new dynVtList_Button_WithNodeSummary_c("beta row", 1, 2, n2));
    list->AddDynButton(new dynVtList_Button_WithProcID_c("proc row", 1, 2, p));

    auto* row = static_cast<dynVtList_Button_WithNodeSummary_c*>(list->FindButtonByKey("beta"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(), "beta row");
    EXPECT_EQ(list->FindButtonByKey("db/alpha")->Text(), "proc row");
    EXPECT_EQ(list->FindButtonByKey("alpha")->Text(), "alpha row"); // a process is not the node "alpha"
    EXPECT_EQ(list->FindButtonByKey("gamma"), nullptr);

    nm_nodeSummary renamed = n2;
    strcpy(renamed.node.name, "gamma");
    renamed.state = 3;
    row->SetRecord(renamed);
    EXPECT_EQ(list->FindButtonByKey("beta"), nullptr);
    EXPECT_EQ(list->FindButtonByKey("gamma"), row);
    EXPECT_EQ(row->Record().state, 3);
}

// Keys of multi-part identifiers join the parts with '/', in field order. A plain integer gives
// its decimal text.
TEST_F(ListTest, KeysOfIdentifiersWithTwoPartsAndFullWidthNames) {
    char full[32];
    memset(full, 'x', sizeof full); // 32 characters, no NUL: the key stops at the field's end
    rc_nodeID id{};
    memcpy(id.name, full, sizeof id.name);
    EXPECT_EQ(UIConv_RecordKey(id).size(), 32);

    apm_configID cfg{};
    strcpy(cfg.proc.procClass.name, "web");
    strcpy(cfg.proc.procName, "httpd");
    strcpy(cfg.configName, "node1");
    EXPECT_EQ(UIConv_RecordKey(cfg), "web/httpd/node1");
    ipm_targetIf nic{};
    strcpy(nic.node.name, "n1");
    strcpy(nic.interface.name, "eth0");
    EXPECT_EQ(UIConv_RecordKey(nic), "n1/eth0");
    EXPECT_EQ(UIConv_RecordKey(42), "42");
}

// The guarded rebuild of a list that can be rebuilt from a nested event loop: notices arriving
// while a rebuild runs cause exactly one further rebuild.
TEST_F(ListTest, GuardedRebuildRunsOnceMoreHoweverManyNoticesArrivedMeanwhile) {
    // Each pass runs the lock protocol with 0, 1 or 3 notices arriving during the first rebuild.
    // The re-entered notices fail TakeLock but leave one pending request, so LockDoPending repeats
    // the rebuild exactly once, whatever their count. Afterwards the flag is clear and the lock is
    // free.
    for (int meanwhile : {0, 1, 3}) {
        int rebuilds = 0;
        std::function<void()> notice;
        // Inside the locked loop ValidateLock must hold; it is false only for a caller without the
        // lock.
        auto rebuildLocked = [&] {
            if (!list->ValidateLock()) return;
            ++rebuilds;
            if (rebuilds == 1)
                for (int i = 0; i < meanwhile; ++i)
                    notice(); // re-entered from a nested loop
        };
        notice = [&] {
            if (!list->TakeLock()) return;
            do
                rebuildLocked();
            while (list->LockDoPending());
            list->ReleaseLock();
        };
        notice();
        EXPECT_EQ(rebuilds, meanwhile ? 2 : 1) << meanwhile << " notices meanwhile";
        EXPECT_FALSE(list->PendingFlag());
        EXPECT_TRUE(list->TakeLock()); // free again
        list->ReleaseLock();
    }
    EXPECT_EQ(LoggedError(), "");
}

// Each lock call made without the lock is refused and logged. A TakeLock made while the lock is
// held fails and leaves a pending flag that outlives ReleaseLock. The next TakeLock reports that
// flag and fails once, and the one after succeeds.
TEST_F(ListTest, LockMisuseIsReportedAndTheListRecovers) {
    struct Case {
        std::function<bool()> call;
        bool result;
        const char* message;
    } cases[] = {
        {[&] { return list->LockDoPending(); }, false, "LockDoPending not called when lock taken."},
        {[&] { return list->ValidateLock(); }, false, "ValidateLock: Not locked."},
        {[&] {
             list->ReleaseLock();
             return false;
         },
         false, "ReleaseLock: not called when lock taken."},
    };
    for (const Case& c : cases) {
        // Removing the log before each case means the search sees only that case's message.
        std::remove("zr_error.log");
        EXPECT_EQ(c.call(), c.result);
        EXPECT_NE(LoggedError().find(c.message), std::string::npos) << c.message;
    }

    // A pending request left over after the lock was released: refused once, then usable.
    ASSERT_TRUE(list->TakeLock());
    EXPECT_FALSE(list->TakeLock());
    list->ReleaseLock();
    std::remove("zr_error.log");
    EXPECT_FALSE(list->TakeLock());
    EXPECT_NE(LoggedError().find("rebuild_pending_flag_ set incorrectly"), std::string::npos);
    EXPECT_TRUE(list->TakeLock());
    list->ReleaseLock();
}

// The static bitmaps are program-wide, so an earlier test may already have run InitAll. The
// guarded branch checks that, before InitAll, SetBitmap logs and leaves the row without a bitmap.
TEST_F(ListTest, RowBitmapsNeedInitAllAndMapToTheirResources) {
    auto* row = list->AddDynButton(Row("r"));
    if (!UIConv_StaticBitmap_InitAllDone()) {
        row->SetBitmap(&staticBitmap_LIST_BUTTON_RUNNING);
        EXPECT_NE(LoggedError().find("UIConv_StaticBitmap_InitAll not done for new_bitmapP"),
                  std::string::npos);
        EXPECT_EQ(row->GetBitmap(), nullptr);
    }
    // The second argument names the splash bitmap. A name missing from the DAT file is traced and
    // leaves only that bitmap unloaded, while the others still load.
    UIConv_StaticBitmap_InitAll("KORVEL", "NO_SUCH_SPLASH");
    EXPECT_NE(
        TraceText().find("UIConv_StaticBitmap_c::InitFromDATFile: Could not find bitmap \"NO_SUCH_SPLASH\" "
                         "in DAT file\n"),
        std::string::npos);
    EXPECT_FALSE(staticBitmap_SPLASH_BITMAP.Loaded());
    EXPECT_TRUE(staticBitmap_RG_CONSOLE_BITMAP.Loaded());

    struct Case {
        GUI_Bitmap mapped;
        const char* resource;
    } cases[] = {
        {GUI_BITMAP_RUNNING, "ROUND_DULL_GREEN_LIGHT"},
        {GUI_BITMAP_STOPPED, "ROUND_OFF_LIGHT"},
        {GUI_BITMAP_FAILED, "ROUND_DULL_RED_LIGHT"},
        {GUI_BITMAP_STOPPING, "ROUND_YELLOW_LIGHT"},
        {GUI_BITMAP_STARTING, "ROUND_STARTING_LIGHT"},
        {GUI_BITMAP_UNKNOWN, "ROUND_YELLOW_QUESTION"},
        {GUI_BITMAP_NORESPONSE, "ROUND_RED_QUESTION"},
        {GUI_BITMAP_AGENT_FAILED, "STAT_LIST_BUTTON_AGENT_FAILED"},
        {GUI_BITMAP_NULL, "ROUND_NULL"},
        {GUI_BITMAP_AVAIL_NO_TEST, "ROUND_DULL_GREEN_QUESTION"},
        {GUI_BITMAP_RULE_CUST, "STAT_LIST_BUTTON_RULE_CUST"},
        {GUI_BITMAP_RULE_WIZ, "STAT_LIST_BUTTON_RULE_WIZ"},
    };
    // Each status value maps to one named bitmap resource, and the test requires every one to be
    // loaded after InitAll.
    for (const Case& c : cases) {
        const UIConv_StaticBitmap_c* b = UIConv_ListBitmap(c.mapped);
        EXPECT_EQ(b->ResourceName(), c.resource);
        EXPECT_TRUE(b->Loaded()) << c.resource; // every list bitmap is in the bundle
    }
    // Setting a mapped bitmap gives the row that resource's name and a non-null image.
    row->SetBitmap(UIConv_ListBitmap(GUI_BITMAP_FAILED));
    EXPECT_EQ(row->BitmapName(), "ROUND_DULL_RED_LIGHT");
    EXPECT_FALSE(row->Bitmap().isNull());
}

} // namespace
