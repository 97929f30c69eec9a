/*
 * Implements the growable string: the constructor copies the initial text (empty for null) into a
 * buffer sized to fit it, each strcat appends in place and swaps in a larger buffer only when the
 * text and its NUL no longer fit, and the number overload formats the value and appends it as
 * text.
 */
#include "hc_stringette.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "hc_core.h"

namespace {
const char* const unit = "hc_stringette";
}

HC_Stringette::HC_Stringette(const char* initial, int32_t initialCapacity, int32_t grow)
    : buffer(nullptr), capacity(0), length(0), growBy(grow < 0 ? 0 : grow) {
    if (!initial) initial = "";
    size_t len = std::strlen(initial);
    if (len >= size_t(INT32_MAX)) throw std::bad_alloc();
    // Room for the text and its NUL, or more: "abc" with initialCapacity 2 gives 4 bytes, with 10
    // gives 10.
    capacity = int32_t(len) + 1 > initialCapacity ? int32_t(len) + 1 : initialCapacity;
    buffer = new char[size_t(capacity)];
    std::memcpy(buffer, initial, len + 1);
    length = int32_t(len);
}

HC_Stringette::~HC_Stringette() { delete[] buffer; }

void HC_Stringette::strcat(const char* text) {
    if (!text) {
        HC_g_ProgramError("strcat: stringP is NULL", unit, __LINE__);
        return;
    }
    size_t add = std::strlen(text);
    // One byte is always kept for the NUL: capacity 4 holding "abc" overflows on a 1-character
    // append, and then grows to 4 + 1 + growBy.
    if (size_t(length) + add > size_t(capacity) - 1) {
        size_t grown = size_t(capacity) + add + size_t(growBy);
        // The fields are 32-bit; a text that would outgrow them is refused like any failed allocation.
        if (grown > size_t(INT32_MAX)) throw std::bad_alloc();
        char* bigger = new char[grown];
        std::memcpy(bigger, buffer, size_t(length) + 1);
        delete[] buffer;
        buffer = bigger;
        capacity = int32_t(grown);
    }
    std::memcpy(buffer + length, text, add + 1);
    length += int32_t(add);
}

void HC_Stringette::strcat(int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    strcat(digits);
}
