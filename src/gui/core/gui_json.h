// JSON text shared by the console's command record and zrctl.
#pragma once

#include <string>

// The text as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are written as
// \u00XX so that the document stays valid.
std::string GUI_JsonString(const std::string& s);
