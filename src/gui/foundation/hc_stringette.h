// A growable, always NUL-terminated string that owns its buffer.
#pragma once

#include <cstdint>

class HC_Stringette {
public:
    // The capacity is the larger of the initial text's length + 1 and initialCapacity; each growth
    // adds the appended length plus growBy.
    HC_Stringette(const char* initial, int32_t initialCapacity, int32_t growBy);
    ~HC_Stringette();
    HC_Stringette(const HC_Stringette&) = delete;
    HC_Stringette& operator=(const HC_Stringette&) = delete;

    void strcat(const char* text);
    void strcat(int32_t number); // "%d"

    // The text; valid until the next strcat or destruction.
    const char* GetString() const { return buffer; }

    char* buffer;
    int32_t capacity;
    int32_t length;
    int32_t growBy;
};
