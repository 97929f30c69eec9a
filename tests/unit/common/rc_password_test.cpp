#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "rc_password.h"

namespace {

TEST(RcPassword, CharRotation) {
    struct {
        int c, shift, encoded;
    } cases[] = {
        {'A', 10, '7'}, {'b', 20, 'N'}, {' ', 10, 't'}, {'~', 10, 't'}, // blank and "~" collide
        {'*', 10, '~'}, {'+', 10, '!'}, {31, 10, 31},   {127, 10, 127}, // outside: unchanged
        {'~', 29, 'a'}, {'!', 29, 'b'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rc_NewEncryptChar(c.c, c.shift), c.encoded) << c.c << "/" << c.shift;
        int back = c.c == '~' ? ' ' : c.c;
        EXPECT_EQ(rc_NewDecryptChar(c.encoded, c.shift), back) << c.c << "/" << c.shift;
    }
    EXPECT_EQ(rc_NewDecryptChar(' ', 15), ' ');
}

// A text laid out by hand: layout "M" (r = 0, p = 3), length "%" (2), shifts "Z" (10) and "d" (20),
// characters at q = 6: "7" and "N".
TEST(RcPassword, DecodesHandWrittenLayout) {
    std::string text(224, 'x');
    text[0] = 'A';
    text[2] = 'M';
    text[3] = '%';
    text[4] = 'Z';
    text[5] = 'd';
    text[6] = '7';
    text[7] = 'N';
    char out[RC_PW_MAXLEN + 1];
    ASSERT_EQ(rc_NewDecryptPW(text.c_str(), out), 0);
    EXPECT_STREQ(out, "Ab");

    // Layout "T" (r = 7, p = 10), one character with shift 15 at q = 10 + 1 + 1 + 7 = 19.
    std::string t2(31, 'q');
    t2[2] = 'T';
    t2[10] = char(1 + 35);
    t2[11] = char(15 + 80);
    t2[19] = char(rc_NewEncryptChar('z', 15));
    ASSERT_EQ(rc_NewDecryptPW(t2.c_str(), out), 0);
    EXPECT_STREQ(out, "z");
}

TEST(RcPassword, OldFormAndMalformedTexts) {
    char out[RC_PW_MAXLEN + 1];
    ASSERT_EQ(rc_NewDecryptPW("abl~", out), 0); // 30 characters or fewer: the older form
    EXPECT_STREQ(out, "tu 2");
    char in[] = "abl~\t";
    rc_OldDecryptPW(in);
    EXPECT_STREQ(in, "tu 2\t");

    std::string badLayout(40, 'x');
    badLayout[2] = 'Z';
    EXPECT_EQ(rc_NewDecryptPW(badLayout.c_str(), out), 1);
    EXPECT_STREQ(out, "");
    std::string tooLong(40, 'x');
    tooLong[2] = 'M';
    tooLong[3] = char(30 + 35); // 30 characters cannot fit in 40
    EXPECT_EQ(rc_NewDecryptPW(tooLong.c_str(), out), 1);
    EXPECT_EQ(rc_NewDecryptPW(nullptr, out), 1);
    EXPECT_EQ(rc_NewEncryptPW(nullptr, out), 1);
}

TEST(RcPassword, RoundTripAndNoQuoteOrBackslash) {
    std::mt19937 rng(12345);
    const std::string printable = [] {
        std::string s;
        for (int c = 32; c < 126; ++c)
            s += char(c); // every printable except "~"
        return s;
    }();
    char enc[RC_PW_ENCODED_LEN + 1];
    char dec[RC_PW_MAXLEN + 1];
    for (int iter = 0; iter < 3000; ++iter) {
        size_t n = rng() % 91;
        std::string pw;
        for (size_t i = 0; i < n; ++i)
            pw += printable[rng() % printable.size()];
        ASSERT_EQ(rc_NewEncryptPW(pw.c_str(), enc), 0);
        ASSERT_EQ(strlen(enc), RC_PW_ENCODED_LEN);
        ASSERT_EQ(enc[0], 'A');
        ASSERT_GE(enc[2], 'M');
        ASSERT_LE(enc[2], 'T');
        size_t p = size_t(enc[2] - 74);
        ASSERT_EQ(enc[p], char(n + 35));
        for (size_t i = 0; i < RC_PW_ENCODED_LEN; ++i) {
            if (i == p && n == 57) continue; // the one backslash the layout cannot avoid
            ASSERT_NE(enc[i], '"') << pw << " at " << i;
            ASSERT_NE(enc[i], '\\') << pw << " at " << i;
            ASSERT_GE(enc[i], 33) << i;
            ASSERT_LE(enc[i], 126) << i;
        }
        ASSERT_EQ(rc_NewDecryptPW(enc, dec), 0);
        ASSERT_EQ(std::string(dec), pw);
    }
}

TEST(RcPassword, CutTo90AndTilde) {
    std::string pw91(91, 'k');
    pw91[89] = 'Y';
    pw91[90] = 'Z';
    char enc[RC_PW_ENCODED_LEN + 1];
    char dec[RC_PW_MAXLEN + 1];
    ASSERT_EQ(rc_NewEncryptPW(pw91.c_str(), enc), 0);
    ASSERT_EQ(rc_NewDecryptPW(enc, dec), 0);
    EXPECT_EQ(std::string(dec), pw91.substr(0, 90));

    ASSERT_EQ(rc_NewEncryptPW("a~b", enc), 0);
    ASSERT_EQ(rc_NewDecryptPW(enc, dec), 0);
    EXPECT_STREQ(dec, "a b");

    ASSERT_EQ(rc_NewEncryptPW("", enc), 0);
    ASSERT_EQ(rc_NewDecryptPW(enc, dec), 0);
    EXPECT_STREQ(dec, "");
}

} // namespace
