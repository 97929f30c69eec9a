// The JSON writer of zrctl.
#include "zrctl_json.h"

#include <cstdio>

#include "gui_json.h"

// Puts the separator in before each element. Right after a key it adds nothing, because the value
// follows the colon. Before a container's first element it adds nothing and clears the flag.
// Before every later element it adds a comma. At top level, with the stack empty, it adds nothing.
// For example, beginArray, value(1), value(2) writes [1,2, and endArray then closes it.
void ZrJson::comma() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

ZrJson& ZrJson::beginObject() {
    comma();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

ZrJson& ZrJson::endObject() {
    out_ += '}';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

ZrJson& ZrJson::beginArray() {
    comma();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

ZrJson& ZrJson::endArray() {
    out_ += ']';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

ZrJson& ZrJson::key(const std::string& k) {
    comma();
    out_ += quote(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

ZrJson& ZrJson::value(const std::string& s) {
    comma();
    out_ += quote(s);
    return *this;
}

ZrJson& ZrJson::value(const char* s) {
    // A null pointer is written as JSON null rather than as a string.
    return s ? value(std::string(s)) : null();
}

ZrJson& ZrJson::value(int64_t n) {
    comma();
    out_ += std::to_string(n);
    return *this;
}

ZrJson& ZrJson::value(bool b) {
    comma();
    out_ += b ? "true" : "false";
    return *this;
}

ZrJson& ZrJson::number(const std::string& text) {
    comma();
    // The text is appended as given, so the caller must pass valid JSON number syntax.
    out_ += text;
    return *this;
}

ZrJson& ZrJson::null() {
    comma();
    out_ += "null";
    return *this;
}

// Resets all three fields so the same writer can start a new document.
void ZrJson::clear() {
    out_.clear();
    first_.clear();
    afterKey_ = false;
}

std::string ZrJson::quote(const std::string& s) {
    return GUI_JsonString(s);
}
