/*
 * Links and unlinks the list's members and walks them with a caller-held cursor. first, last and
 * count are updated together by every insert and remove, and a member's null prev or next marks it
 * as the list's first or last. Members are allocated here with new and freed here; items are only
 * stored and compared, never freed.
 */
#include "hc_dlist.h"

#include "hc_core.h"

namespace {
const char* const unit = "hc_dlist";

// Lets the walks return null once the cursor runs off either end.
void* itemOf(const HC_DListMember* m) { return m ? m->item : nullptr; }
} // namespace

HC_DListMember* HC_DList::AddNewMemberAfter(HC_DListMember* member, void* item) {
    auto* m = new HC_DListMember;
    m->item = item;
    // A null anchor inserts at the front; on an empty list the new member is also the last.
    if (!member) {
        m->next = first;
        if (first)
            first->prev = m;
        else
            last = m;
        first = m;
    } else {
        m->prev = member;
        m->next = member->next;
        if (member->next)
            member->next->prev = m;
        else
            last = m;
        member->next = m;
    }
    count++;
    return m;
}

HC_DListMember* HC_DList::AddNewMemberBefore(HC_DListMember* member, void* item) {
    auto* m = new HC_DListMember;
    m->item = item;
    // Mirror of the insert after: a null anchor appends, and on an empty list the new member
    // becomes both ends.
    if (!member) {
        m->prev = last;
        if (last)
            last->next = m;
        else
            first = m;
        last = m;
    } else {
        m->next = member;
        m->prev = member->prev;
        if (member->prev)
            member->prev->next = m;
        else
            first = m;
        member->prev = m;
    }
    count++;
    return m;
}

void HC_DList::RemoveMember(HC_DListMember* member) {
    if (!member) {
        HC_g_ProgramError("RemoveMember: memberP is NULL", unit, __LINE__);
        return;
    }
    // A member whose ends disagree with this list's ends belongs to another list (or was freed);
    // unlinking it would corrupt both lists.
    if ((!member->prev && first != member) || (!member->next && last != member)) {
        HC_g_ProgramError("RemoveMember: memberP is not in this list", unit, __LINE__);
        return;
    }
    if (member->prev)
        member->prev->next = member->next;
    else
        first = member->next;
    if (member->next)
        member->next->prev = member->prev;
    else
        last = member->prev;
    count--;
    delete member;
}

void HC_DList::Clear() {
    HC_DListMember* m = first;
    // The next pointer is read before delete, because the member is gone afterwards.
    while (m) {
        HC_DListMember* next = m->next;
        delete m;
        m = next;
    }
    first = last = nullptr;
    count = 0;
}

void* HC_DList::IterFirst(HC_DListMember** cursor) const {
    *cursor = first;
    return itemOf(*cursor);
}

// A null cursor stays null, so calling IterNext after the end keeps returning null instead of
// restarting.
void* HC_DList::IterNext(HC_DListMember** cursor) const {
    *cursor = *cursor ? (*cursor)->next : nullptr;
    return itemOf(*cursor);
}

void* HC_DList::IterLast(HC_DListMember** cursor) const {
    *cursor = last;
    return itemOf(*cursor);
}

void* HC_DList::IterPrev(HC_DListMember** cursor) const {
    *cursor = *cursor ? (*cursor)->prev : nullptr;
    return itemOf(*cursor);
}

HC_DListMember* HC_DList::SearchForItem(const void* item) const {
    // Pointers are compared, never contents; with a duplicate item the member nearest the front is
    // returned.
    for (HC_DListMember* m = first; m; m = m->next)
        if (m->item == item) return m;
    return nullptr;
}
