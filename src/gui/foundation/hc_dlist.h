// A doubly linked list of untyped item pointers. The list allocates and frees its members; it
// never owns the items.
#pragma once

#include <cstdint>

struct HC_DListMember {
    HC_DListMember* next = nullptr;
    HC_DListMember* prev = nullptr;
    void* item = nullptr;

    HC_DListMember() = default;
    HC_DListMember(const HC_DListMember& other) = default;
    HC_DListMember& operator=(const HC_DListMember& other) {
        if (this != &other) {
            next = other.next;
            prev = other.prev;
            item = other.item;
        }
        return *this;
    }
};

class HC_DList {
public:
    HC_DListMember* first = nullptr;
    HC_DListMember* last = nullptr;
    int32_t count = 0;

    HC_DList() = default;
    ~HC_DList() { Clear(); }
    // Members belong to exactly one list, so a list is not copied.
    HC_DList(const HC_DList&) = delete;
    HC_DList& operator=(const HC_DList&) = delete;

    // Links a new member holding item after member (null: at the front); returns it.
    HC_DListMember* AddNewMemberAfter(HC_DListMember* member, void* item);
    // Links a new member holding item before member (null: at the end); returns it.
    HC_DListMember* AddNewMemberBefore(HC_DListMember* member, void* item);
    // Unlinks and frees a member of this list (not its item).
    void RemoveMember(HC_DListMember* member);
    // Frees every member, never the items.
    void Clear();

    // Cursor walks: each sets *cursor and returns its item, or null once the cursor is null.
    void* IterFirst(HC_DListMember** cursor) const;
    void* IterNext(HC_DListMember** cursor) const;
    void* IterLast(HC_DListMember** cursor) const;
    void* IterPrev(HC_DListMember** cursor) const;

    // The first member holding exactly this pointer, or null.
    HC_DListMember* SearchForItem(const void* item) const;
};
