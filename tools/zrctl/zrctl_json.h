// A small streaming JSON writer: objects, arrays, strings, numbers and booleans, with the commas
// and escapes placed for the caller. Output is compact (one line per document).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZrJson {
public:
    ZrJson& beginObject();
    ZrJson& endObject();
    ZrJson& beginArray();
    ZrJson& endArray();
    // The key of the next value inside an object.
    ZrJson& key(const std::string& k);
    ZrJson& value(const std::string& s);
    ZrJson& value(const char* s);
    ZrJson& value(int64_t n);
    ZrJson& value(int32_t n) { return value(int64_t(n)); }
    ZrJson& value(bool b);
    ZrJson& null();
    // A number already written as JSON text (a decimal fraction, for example).
    ZrJson& number(const std::string& text);
    // key(k).value(v) in one call.
    template <class T> ZrJson& field(const std::string& k, const T& v) { return key(k).value(v); }

    const std::string& str() const { return out_; }
    void clear();

    // The text as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are
    // written as \u00XX so that the document stays valid.
    static std::string quote(const std::string& s);

private:
    void comma();
    std::string out_;
    std::vector<bool> first_; // per open container: no element written yet
    bool afterKey_ = false;
};
