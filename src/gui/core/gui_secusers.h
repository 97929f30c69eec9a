// Console users without windows: the security manager's list row and its sentences for the codes
// the security manager answers, shared by the console and zrctl.
#pragma once

#include <cstdint>
#include <string>

#include "sec_records.h"

// The built-in user of the agents, which no list shows.
inline constexpr const char* GUI_SEC_SYSTEM_USER = "SYSTEM";
bool GUI_SecIsSystemUser(const sec_userSummary& user);

// "Read" for the rights mask 1, "Full" for any other.
const char* GUI_SecAccessWord(int32_t rights);

// The list row: a 72-character line with the domain or node name (13 columns), the user name
// (10), the access word (4) and the description (39), each cut to its field.
std::string GUI_SecUserRowText(const sec_userSummary& user);

// The sentence for an expected code of an add or modify (deleting false) or of a delete; "%s"
// stands for the user name. Null for codes that go to the generic error display.
const char* GUI_SecUserFailureText(int32_t code, bool deleting);
