// Command-line tokens over arbitrary text: every token fits the text's size and the position only
// moves forward.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rc_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str(); // up to the first NUL, as a C text
    std::vector<char> token(text.size() + 1);
    int pos = 0;
    for (;;) {
        int before = pos;
        int rc = rc_GetNextToken(text.c_str(), token.data(), &pos);
        if (pos < before || size_t(pos) > text.size()) abort();
        if (strlen(token.data()) > text.size()) abort();
        if (rc == 0) {
            if (pos == before) abort(); // a token always consumes something
            continue;
        }
        if (rc == 1 && size_t(pos) < text.size() && text[size_t(pos)] == '\n') {
            ++pos; // the caller moves past a newline
            continue;
        }
        break;
    }
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    rc_CompressWhiteSpace(line.data());
    rc_StripWhiteSpace(line.data());
    return 0;
}
