// Dynamic vertical lists of button rows: the rebuild protocol that keeps the selection, moves,
// a maximum item count, lookup of a row by its record key through the toolkit list's index, and
// the rebuild lock with its pending flag that guards lists rebuilt from nested event loops.
#pragma once

#include <QAbstractItemView> // tk_list.h needs the complete type

#include "tk_list.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

class tk_Window;
class UIConv_StaticBitmap_c;

// A list row: text, selection and double-click event codes, font index and state bitmap. The key
// is what status notices look the row up by (the name of the record the row shows).
class UIConv_dynVtList_Button_c : public tk_ListRow {
public:
    UIConv_dynVtList_Button_c(const QString& text, int selCode = 0, int dblCode = 0, int fontIndex = -1,
                              const UIConv_StaticBitmap_c* bitmap = nullptr, const QString& key = {});

    // Shows a loaded static bitmap; one that InitAll has not reached is an internal error
    // ("UIConv_StaticBitmap_InitAll not done for new_bitmapP") and the bitmap stays as it was.
    void SetBitmap(const UIConv_StaticBitmap_c* bitmap);
    // Text and bitmap with one redisplay, none when neither changed; the bitmap as SetBitmap.
    void SetTextAndBitmap(const QString& text, const UIConv_StaticBitmap_c* bitmap);
    const UIConv_StaticBitmap_c* GetBitmap() const { return bitmap_; }
    // The word set for the row, else its static bitmap's.
    QString StateWord() const override;
    // 0..5; -1 means 3. Another value is an internal error and the font stays.
    void SetFontIndex(int fontIndex);

private:
    const UIConv_StaticBitmap_c* bitmap_ = nullptr;
};

class UIConv_dynVtList_c : public tk_VtList {
public:
    // view may be null (missing field): the list keeps its rows without showing them.
    UIConv_dynVtList_c(QAbstractItemView* view, tk_Window* owner);

    // Rebuild: StartRebuild remembers the selected row's text and empties the list; EndRebuild
    // reselects the first row with exactly that text (or clears the selection) and redisplays.
    void StartRebuild();
    UIConv_dynVtList_Button_c* AddDynButton(std::unique_ptr<UIConv_dynVtList_Button_c> row,
                                            const UIConv_dynVtList_Button_c* before = nullptr);
    UIConv_dynVtList_Button_c* AddDynButton(UIConv_dynVtList_Button_c* row,
                                            const UIConv_dynVtList_Button_c* before = nullptr);
    void EndRebuild();
    // Removes the row and hands it back (the caller deletes it); forgets the remembered text.
    std::unique_ptr<UIConv_dynVtList_Button_c> SubtractDynButton(UIConv_dynVtList_Button_c* row);

    // One place down (after its successor) or up; false at the end it would move past.
    bool MoveDynButtonWithinList(UIConv_dynVtList_Button_c* row, bool down);
    // Moves the row into other with other's event codes, selects it there, then selects the first
    // row left here (or nothing).
    bool MoveDynButtonToNewList(UIConv_dynVtList_c* other, int selCode, int dblCode,
                                UIConv_dynVtList_Button_c* row);

    // Only on an empty list ("SetMaxItems: List must be empty" otherwise); 0 = unlimited.
    bool SetMaxItems(int maxItems);
    int MaxItems() const { return maxItems_; }
    // Appends; when a maximum is set and reached, the first row is removed and deleted first.
    UIConv_dynVtList_Button_c* Optimized_AddDynButtonToEnd(std::unique_ptr<UIConv_dynVtList_Button_c> row);

    void ScrollToBottom(); // selects the last row
    UIConv_dynVtList_Button_c* FindButtonInListByPos(int pos) const;
    int FindStringPosInList(const QString& text) const; // -1 when absent
    UIConv_dynVtList_Button_c* FindButtonByKey(const QString& key) const;
    bool SetSelectedButton(const QString& text);
    bool SetSelectedButton(UIConv_dynVtList_Button_c* row, bool scroll = true);
    UIConv_dynVtList_Button_c* GetSelectedButton() const;
    void ClearSelectedButton();
    void KeepSelectedButtonVisible();
    // Around deleting the selected row: Pre returns its position (-1 when none); Post selects the
    // row now at that position, else the last row.
    int PreAction_OnDeletingItem();
    void PostAction_OnDeletingItem(int pos);
    void RedisplayIfShown();

    // Rebuild lock (a re-entrancy guard for rebuilds that can run nested event loops).
    bool TakeLock();
    bool LockDoPending();
    bool ValidateLock();
    void ReleaseLock();
    bool PendingFlag() const { return pending_; }

    const QString& RememberedText() const { return remembered_; }

private:
    QString remembered_;
    int maxItems_ = 0;
    bool locked_ = false;
    bool pending_ = false;
};

// The words a mapping gives for the codes from..to, each once: the vocabulary of the list
// column that shows them (tk_VtList::SetColumnWords).
QStringList UIConv_MappedWords(const char* (*map)(int32_t), int32_t from, int32_t to);

// Pixels the list needs to show its columns whole (their sections in the UI font, the frame and
// scroll bar); 0 for a list without columns.
int UIConv_ListWidth(const tk_VtList* list);
// The width of a window around such lists: theirs plus margin, within [minWidth, 1024] so that
// it fits the smallest screen the console is used on.
int UIConv_WindowWidthForLists(std::initializer_list<const tk_VtList*> lists, int margin, int minWidth);

// A window's holder of its list field.
class UIConv_dynVtList_RunTime_c {
public:
    // Finds the list field (a QAbstractItemView), sets its row font (0..5, -1 means 3; another
    // value: "ERROR: Bad font_table_idx") and, with flag set, alternating row colours.
    UIConv_dynVtList_c* Handle_Parent_Construct(tk_Window* window, const char* fieldName, int fontIndex,
                                                int flag, const char* file = __builtin_FILE(),
                                                unsigned line = __builtin_LINE());
    void Handle_Parent_S_CREATE(); // the window's create event: show the selection
    // Null before Handle_Parent_Construct; afterwards a list even when the field is missing.
    UIConv_dynVtList_c* List() const { return list_.get(); }
    UIConv_dynVtList_c* operator->() const { return list_.get(); }

private:
    std::unique_ptr<UIConv_dynVtList_c> list_;
};
