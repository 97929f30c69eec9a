// The reversible encoding that definitions use to carry passwords. It hides a password from a casual
// glance; it is not encryption.
#pragma once

#include <cstddef>

inline constexpr size_t RC_PW_MAXLEN = 90;       // longest password kept
inline constexpr size_t RC_PW_ENCODED_LEN = 224; // length of an encoded text

// Encodes password (cut to 90 characters) into output, which must hold RC_PW_ENCODED_LEN + 1 bytes.
// The result never contains a double quote or backslash, except for the length character of a
// password of exactly 57 characters. Returns 0, or 1 when an argument is null.
int rc_NewEncryptPW(const char* password, char* output);

// Decodes an encoded text into output, which must hold RC_PW_MAXLEN + 1 bytes. A text of 31
// characters or more is read in the layout rc_NewEncryptPW writes; a shorter one in the older form.
// Returns 0, or 1 (empty output) when the text does not fit the layout or an argument is null.
int rc_NewDecryptPW(const char* encoded, char* output);

// One character of the rotation over the printable codes, with shift s.
int rc_NewEncryptChar(int c, int shift);
int rc_NewDecryptChar(int c, int shift);

// Decodes the older form in place.
void rc_OldDecryptPW(char* text);
