/*
 * Builds the text rows of the user list and the failure sentences for security manager result
 * codes. The row builder fills a blank line of fixed width and places each field at its column.
 * The failure lookup picks one of two code tables by operation.
 */
#include "gui_secusers.h"

#include <cstring>
#include <iterator>

#include "hc_string.h"

namespace {

constexpr int kRowWidth = 72;

struct CodeText {
    int32_t code;
    const char* text;
};

const CodeText kAddModify[] = {
    {8006, "You do not have proper access to perform this operation."},
    {10000, "User \"%s\" already defined."},
    {10034, "User \"%s\" does not exist."},
    {10054, "Modify failed. Must always be at least one user with full access."},
};
const CodeText kDelete[] = {
    {8006, "You do not have proper access to perform this operation."},
    {10034, "User \"%s\" is not defined."},
    {10037, "Can not delete \"root\" user."},
    {10044, "Can not delete \"SYSTEM\" user."},
    {10054, "Can not delete the last user with full access."},
};

// Record fields may fill their whole width without a terminator, so the length is bounded by
// width.
std::string text(const char* s, size_t width) {
    return std::string(s, strnlen(s, width));
}

} // namespace

bool GUI_SecIsSystemUser(const sec_userSummary& u) {
    return text(u.user.user, sizeof u.user.user) == GUI_SEC_SYSTEM_USER;
}

const char* GUI_SecAccessWord(int32_t rights) {
    return rights == SEC_RIGHTS_RESTRICTED ? "Read" : "Full";
}

std::string GUI_SecUserRowText(const sec_userSummary& u) {
    char line[kRowWidth + 1];
    // Columns 13, 24, 29-31 and 71 stay blank as separators. The result is always exactly
    // kRowWidth characters.
    HC_String_InitAndFill(line, kRowWidth, ' ');
    HC_String_InsertInField(line, 0, 13, text(u.user.node.name, sizeof u.user.node.name).c_str(),
                            HC_String_AlignLeft);
    HC_String_InsertInField(line, 14, 10, text(u.user.user, sizeof u.user.user).c_str(), HC_String_AlignLeft);
    HC_String_InsertInField(line, 25, 4, GUI_SecAccessWord(u.value2), HC_String_AlignLeft);
    HC_String_InsertInField(line, 32, 39, text(u.description, sizeof u.description).c_str(),
                            HC_String_AlignLeft);
    return std::string(line, kRowWidth);
}

const char* GUI_SecUserFailureText(int32_t code, bool deleting) {
    // The same code can read differently in the two tables: 10034 is "does not exist" for add or
    // modify but "is not defined" for delete.
    const CodeText* begin = deleting ? kDelete : kAddModify;
    const size_t n = deleting ? std::size(kDelete) : std::size(kAddModify);
    for (size_t i = 0; i < n; i++)
        if (begin[i].code == code) return begin[i].text;
    return nullptr;
}
