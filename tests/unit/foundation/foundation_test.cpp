// The foundation units: newline formats, the program-error hook, the linked list, the string
// functions and the growable string.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "hc_core.h"
#include "hc_dlist.h"
#include "hc_memdeb.h"
#include "hc_string.h"
#include "hc_stringette.h"

namespace {

// Holds every message the program-error hook delivers during a test, in order. SetUp empties it,
// so each test sees only its own messages.
std::vector<std::string> g_errors;
void collectError(const char* text) { g_errors.emplace_back(text); }

// Routes program errors into g_errors for each test and detaches the hook afterwards. A message
// raised after a test ends then goes nowhere instead of into the next test's list.
class Foundation : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        HC_g_RegisterProgramErrorCB(collectError);
    }
    void TearDown() override { HC_g_RegisterProgramErrorCB(nullptr); }

    // The message part of the only error reported, checking the "File "unit", line N: " lead.
    static std::string onlyError(const char* unit) {
        EXPECT_EQ(g_errors.size(), 1u);
        if (g_errors.size() != 1) return "";
        std::string lead = std::string("File \"") + unit + "\", line ";
        const std::string& e = g_errors[0];
        // rfind with a start of 0 can only match at position 0, so this checks that the message
        // begins with the lead.
        EXPECT_EQ(e.rfind(lead, 0), 0u) << e;
        size_t colon = e.find(": ", lead.size());
        EXPECT_NE(colon, std::string::npos) << e;
        return colon == std::string::npos ? "" : e.substr(colon + 2);
    }
};

// ---- newline formats ----

TEST_F(Foundation, NewlineFormatsConvertAndMeasure) {
    // The Windows form puts a CR before each LF that lacks one, and the Unix form drops every CR.
    // The canonical form is the Unix form with an LF added when the text does not already end in
    // one, so an empty source becomes a lone LF.
    struct Case {
        const char* src;
        const char* windows;
        const char* unix;
        const char* canonical;
    } cases[] = {
        {"", "", "", "\n"},
        {"a\r\nb\n", "a\r\nb\r\n", "a\nb\n", "a\nb\n"},
        {"abc", "abc", "abc", "abc\n"},
        {"\n", "\r\n", "\n", "\n"},
        {"a\rb", "a\rb", "ab", "ab\n"},       // every CR goes, not only those before LF
        {"a\n\r", "a\r\n\r", "a\n", "a\n\n"}, // the last character is a CR, so a LF is added
        {"\n\n", "\r\n\r\n", "\n\n", "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source \"" << c.src << "\"");
        char buf[64];
        // The length functions give the exact converted length without the terminator. Passing
        // that length as the limit must produce the whole text, and buf is large enough for every
        // case plus its NUL.
        int n = HC_NLFormat_GetWindowsFormatLen(c.src);
        EXPECT_EQ(size_t(n), std::strlen(c.windows));
        EXPECT_EQ(HC_NLFormat_CvtUnixToWindows(buf, c.src, n), n);
        EXPECT_STREQ(buf, c.windows);

        n = HC_NLFormat_GetUnixFormatLen(c.src);
        EXPECT_EQ(size_t(n), std::strlen(c.unix));
        EXPECT_EQ(HC_NLFormat_CvtWindowsToUnix(buf, c.src, n), n);
        EXPECT_STREQ(buf, c.unix);

        n = HC_NLFormat_GetCanonicalLen(c.src);
        EXPECT_EQ(size_t(n), std::strlen(c.canonical));
        EXPECT_EQ(HC_NLFormat_CvtEitherToCanonical(buf, c.src, n), n);
        EXPECT_STREQ(buf, c.canonical);
    }
    EXPECT_TRUE(g_errors.empty());
}

// The limit counts the characters written, not including the terminator. The buffer is filled with
// X first, so STREQ also proves that a NUL was written right after the last kept character.
TEST_F(Foundation, NewlineConvertersRespectMax) {
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Room for "a" and half a line end: the CR LF pair is not split.
    EXPECT_EQ(HC_NLFormat_CvtUnixToWindows(buf, "a\nb", 2), 1);
    EXPECT_STREQ(buf, "a");
    // Three characters fit a, LF and b: the CR is dropped before it takes any room, and the rest
    // of the source is cut off.
    EXPECT_EQ(HC_NLFormat_CvtWindowsToUnix(buf, "a\r\nbcd", 3), 3);
    EXPECT_STREQ(buf, "a\nb");
    // No room left for the final LF.
    EXPECT_EQ(HC_NLFormat_CvtEitherToCanonical(buf, "ab", 2), 2);
    EXPECT_STREQ(buf, "ab");
    // A zero limit still writes the terminator.
    EXPECT_EQ(HC_NLFormat_CvtEitherToCanonical(buf, "", 0), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(g_errors.empty());

    // A null destination is reported through the hook under the hc_core unit, and the call returns
    // 0.
    EXPECT_EQ(HC_NLFormat_CvtWindowsToUnix(nullptr, "a", 1), 0);
    EXPECT_EQ(onlyError("hc_core"), "dest_stringP is NULL");
}

// Printable characters are echoed as they are. CR and LF are shown as backslash escapes, with a
// line break after the LF. Other bytes appear as their unsigned decimal value in angle brackets,
// each on its own line. The whole dump sits between a plus rule and a minus rule.
TEST_F(Foundation, DumpTextShowsControlCharacters) {
    testing::internal::CaptureStdout();
    HC_NLFormat_DumpText("a b\r\n\t\xff");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "++++++++++++++++++++++++\n"
              "a b\\r\\n\n"
              "<9>\n"
              "<255>\n"
              "------------------------\n"
              "\n");
}

// ---- program-error hook ----

TEST_F(Foundation, ProgramErrorFormatsAndGoesToLatestCallback) {
    HC_g_ProgramError("something broke", "gui_unit", 42);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "File \"gui_unit\", line 42: something broke");

    // A lambda used as a plain function pointer cannot capture anything, so the text it records
    // goes into a static.
    static std::string other;
    HC_g_RegisterProgramErrorCB([](const char* t) { other = t; });
    HC_g_ProgramError("x", "u", 1);
    EXPECT_EQ(other, "File \"u\", line 1: x");
    // Registering a new callback replaces the old one, so the collector got nothing this time.
    EXPECT_EQ(g_errors.size(), 1u);

    HC_g_RegisterProgramErrorCB(nullptr);
    HC_g_ProgramError("nobody listens", "u", 2); // must simply do nothing
    EXPECT_EQ(other, "File \"u\", line 1: x");

    // A message far longer than any fixed buffer arrives whole.
    HC_g_RegisterProgramErrorCB(collectError);
    // The message is 5000 characters long and must come back whole, with the File and line lead in
    // front of it.
    std::string longMsg(5000, 'm');
    HC_g_ProgramError(longMsg.c_str(), "hc_string", 7);
    EXPECT_EQ(g_errors.back(), "File \"hc_string\", line 7: " + longMsg);
}

// ---- linked list ----

std::string forward(const HC_DList& l) {
    std::string s;
    HC_DListMember* c;
    for (void* it = l.IterFirst(&c); c; it = l.IterNext(&c)) s += it ? *static_cast<char*>(it) : '-';
    return s;
}
std::string backward(const HC_DList& l) {
    std::string s;
    HC_DListMember* c;
    for (void* it = l.IterLast(&c); c; it = l.IterPrev(&c)) s += it ? *static_cast<char*>(it) : '-';
    return s;
}

TEST_F(Foundation, DListInsertRemoveAndWalk) {
    char a = 'a', b = 'b', c = 'c', d = 'd', e = 'e';
    HC_DList l;
    EXPECT_EQ(forward(l), "");
    // The cursor starts non-null so the test proves that IterFirst on an empty list sets it to
    // null.
    HC_DListMember* cur = reinterpret_cast<HC_DListMember*>(&l); // any non-null value
    EXPECT_EQ(l.IterFirst(&cur), nullptr);
    EXPECT_EQ(cur, nullptr);

    HC_DListMember* mb = l.AddNewMemberBefore(nullptr, &b); // empty list: b
    l.AddNewMemberAfter(nullptr, &a);                        // null after: front -> a b
    l.AddNewMemberBefore(nullptr, &d);                       // null before: end -> a b d
    l.AddNewMemberAfter(mb, &c);                             // a b c d
    HC_DListMember* me = l.AddNewMemberAfter(l.last, &e);    // a b c d e
    l.AddNewMemberBefore(l.first, nullptr);                  // - a b c d e (a null item)
    EXPECT_EQ(forward(l), "-abcde");
    EXPECT_EQ(backward(l), "edcba-");
    EXPECT_EQ(l.count, 6);
    EXPECT_EQ(l.last, me);
    // SearchForItem finds a member by its item pointer. c was inserted after b's member, so its
    // prev is that member.
    EXPECT_EQ(l.SearchForItem(&c)->prev, mb);
    EXPECT_EQ(l.SearchForItem(&l), nullptr);

    struct Step {
        char* item;
        const char* after;
    } removals[] = {{nullptr, "abcde"}, {&c, "abde"}, {&e, "abd"}, {&a, "bd"}, {&d, "b"}, {&b, ""}};
    int expectCount = 5;
    for (const Step& s : removals) {
        l.RemoveMember(l.SearchForItem(s.item));
        EXPECT_EQ(forward(l), s.after);
        std::string fwd = s.after;
        // Checking the backward order after each removal proves that the prev links and the last
        // pointer were mended, not only the next links.
        EXPECT_EQ(backward(l), std::string(fwd.rbegin(), fwd.rend()));
        EXPECT_EQ(l.count, expectCount--);
    }
    EXPECT_EQ(l.first, nullptr);
    EXPECT_EQ(l.last, nullptr);
    EXPECT_TRUE(g_errors.empty());
}

// Clear and RemoveMember drop members without freeing the items they point at. The same item may
// sit in several members, and in more than one list.
TEST_F(Foundation, DListClearLeavesItemsAndRefusesForeignMembers) {
    auto* owned = new std::string("kept");
    HC_DList l, other;
    l.AddNewMemberAfter(nullptr, owned);
    l.AddNewMemberAfter(nullptr, owned);
    HC_DListMember* foreign = other.AddNewMemberAfter(nullptr, owned);
    // A member of another list is refused with an error, and neither list changes.
    l.RemoveMember(foreign);
    EXPECT_EQ(onlyError("hc_dlist"), "RemoveMember: memberP is not in this list");
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(other.count, 1);

    l.Clear();
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.first, nullptr);
    EXPECT_EQ(l.last, nullptr);
    EXPECT_EQ(*owned, "kept"); // the item outlives the list (ASan would flag a free)
    delete owned;

    // Member assignment copies item and next. Since m1.next points at m2, m2 ends up pointing at
    // itself.
    HC_DListMember m1, m2;
    m1.item = &l;
    m1.next = &m2;
    m2 = m1;
    EXPECT_EQ(m2.item, &l);
    EXPECT_EQ(m2.next, &m2);
    HC_DListMember& alias = m2;
    m2 = alias; // self-assignment leaves the member unchanged
    EXPECT_EQ(m2.next, &m2);
}

// ---- strings ----

TEST_F(Foundation, SafeCopyAndHeapStrings) {
    // SafeSTRNCPY copies at most n characters, writes a terminator after them (so dest needs n+1
    // bytes) and returns the count copied. "0123456789" with n = 4 gives "0123" and 4, and n = 0
    // gives an empty string.
    struct Case {
        const char* src;
        int n;
        int ret;
        const char* out;
    } cases[] = {
        {"0123456789", 4, 4, "0123"}, {"abc", 4, 3, "abc"}, {"abcd", 4, 4, "abcd"},
        {"", 4, 0, ""},              {"abc", 0, 0, ""},
    };
    for (const Case& c : cases) {
        char dest[16];
        std::memset(dest, 'X', sizeof dest);
        EXPECT_EQ(HC_String_SafeSTRNCPY(dest, c.src, c.n), c.ret) << c.src;
        EXPECT_STREQ(dest, c.out);
    }
    EXPECT_TRUE(g_errors.empty());

    // A null source or destination returns 0, is reported through the hook and writes nothing, as
    // the untouched "old" shows.
    char dest[4] = "old";
    struct Fault {
        char* dest;
        const char* src;
        const char* message;
    } faults[] = {{dest, nullptr, "source_stringP is NULL"}, {nullptr, "x", "dest_stringP is NULL"}};
    for (const Fault& f : faults) {
        g_errors.clear();
        EXPECT_EQ(HC_String_SafeSTRNCPY(f.dest, f.src, 3), 0);
        EXPECT_EQ(onlyError("hc_string"), f.message);
    }
    EXPECT_STREQ(dest, "old");

    g_errors.clear();
    // A null source for NewSTRCPY returns null without any report, while deleting null is
    // reported.
    EXPECT_EQ(HC_String_NewSTRCPY(nullptr), nullptr);
    char* copy = HC_String_NewSTRCPY("text");
    EXPECT_STREQ(copy, "text");
    HC_String_Delete(copy);
    EXPECT_TRUE(g_errors.empty());
    HC_String_Delete(nullptr);
    EXPECT_EQ(onlyError("hc_string"), "stringP is NULL");
}

// InsertInField writes text into a field of the given width in a pre-filled row and returns start
// plus width, the index just past the field. Centred text starts at width/2 minus length/2. Text
// longer than the field keeps its start and is cut. A field running past the end of the row, a
// negative start, or an unknown alignment writes nothing and returns 0.
TEST_F(Foundation, FieldLayoutBuildsRows) {
    char row[16];
    HC_String_InitAndFill(row, 10, ' ');
    EXPECT_STREQ(row, "          ");

    struct Case {
        int start, width;
        const char* text;
        int alignment;
        int ret;
        const char* row;
    } cases[] = {
        {0, 4, "ab", HC_String_AlignLeft, 4, "ab        "},
        {0, 4, "ab", HC_String_AlignRight, 4, "  ab      "},
        {0, 5, "ab", HC_String_AlignCentred, 5, " ab       "}, // 5/2 - 2/2 = 1
        {0, 4, "abc", HC_String_AlignCentred, 4, " abc      "}, // 4/2 - 3/2 = 1
        {2, 3, "abcdef", HC_String_AlignRight, 5, "  abc     "}, // too long: cut, at the start
        {6, 4, "wxyz", HC_String_AlignLeft, 10, "      wxyz"},   // ends exactly at the row end
        {0, 0, "a", HC_String_AlignLeft, 0, "          "},
    };
    for (const Case& c : cases) {
        HC_String_InitAndFill(row, 10, ' ');
        EXPECT_EQ(HC_String_InsertInField(row, c.start, c.width, c.text,
                                          static_cast<hc_String_InsertFieldAlignment>(c.alignment)),
                  c.ret)
            << c.text;
        EXPECT_STREQ(row, c.row) << c.text;
    }
    EXPECT_TRUE(g_errors.empty());

    // Chaining along a row.
    HC_String_InitAndFill(row, 10, '.');
    int next = HC_String_InsertInField(row, 0, 3, "ID", HC_String_AlignRight);
    next = HC_String_InsertInField(row, next + 1, 6, "name", HC_String_AlignLeft);
    EXPECT_EQ(next, 10);
    EXPECT_STREQ(row, ".ID.name..");

    struct Fault {
        int start, width, alignment;
        const char* message;
    } faults[] = {
        {7, 4, HC_String_AlignLeft, "Field spec extends beyond end of dest_stringP buffer"},
        {-1, 2, HC_String_AlignLeft, "Field spec extends beyond end of dest_stringP buffer"},
        {0, 4, 3, "Bad HC_String_FieldAlignment"},
    };
    for (const Fault& f : faults) {
        g_errors.clear();
        HC_String_InitAndFill(row, 10, ' ');
        EXPECT_EQ(HC_String_InsertInField(row, f.start, f.width, "ab",
                                          static_cast<hc_String_InsertFieldAlignment>(f.alignment)),
                  0);
        EXPECT_EQ(onlyError("hc_string"), f.message);
        EXPECT_STREQ(row, "          ");
    }
}

// ReadLine is called with the buffer first and with null to go on, and it returns one line per LF.
// A final LF yields no extra empty line and an empty buffer yields none. After the end, further
// null calls keep returning null.
TEST_F(Foundation, ReadLineSplitsInPlace) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"", {}},
        {"\n", {""}},
        {"x\ny\n\n", {"x", "y", ""}},
    };
    for (const Case& c : cases) {
        std::string buf = c.text;
        std::vector<std::string> got;
        for (char* l = HC_String_ReadLine(buf.data()); l; l = HC_String_ReadLine(nullptr)) got.push_back(l);
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(HC_String_ReadLine(nullptr), nullptr);
    }
}

// The text counts the seconds from start to the current time and is empty for zero or a start in
// the future. Day and Hour become plural above one, Min and Sec never do. A zero seconds part is
// left out, but the two spaces after the minutes stay, so 60 gives "1 Min  ".
TEST_F(Foundation, DurationText) {
    struct Case {
        long long elapsed;
        const char* text;
    } cases[] = {
        {0, ""},
        {-5, ""}, // a start in the future
        {1, "1 Sec"},
        {60, "1 Min  "},
        {3599, "59 Min  59 Sec"},
        {90061, "1 Day  1 Hour  1 Min  1 Sec"},
        {2 * 86400 + 2 * 3600 + 120, "2 Days  2 Hours  2 Min  "},
    };
    for (const Case& c : cases) {
        // Retried when the clock ticks during the call.
        for (int attempt = 0; attempt < 5; attempt++) {
            // time() is read before and after the call. If the second ticked in between, the
            // function may have seen one second more than intended, so that result is discarded
            // and the case is tried again.
            time_t before = std::time(nullptr);
            time_t start = before - time_t(c.elapsed);
            std::string got = HC_String_TimeToDuration(&start);
            if (std::time(nullptr) != before) continue;
            EXPECT_EQ(got, c.text) << c.elapsed;
            break;
        }
    }
}

// GetTimeString gives the ctime text without its trailing newline, and null means the current
// time. TZ is set to UTC so the fixed texts hold, then restored afterwards.
TEST_F(Foundation, ClockTextIsCtimeWithoutNewline) {
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        time_t t;
        const char* text;
    } cases[] = {{0, "Thu Jan  1 00:00:00 1970"},
                 {1000000000, "Sun Sep  9 01:46:40 2001"},
                 {1700000000, "Tue Nov 14 22:13:20 2023"}};
    for (const Case& c : cases) EXPECT_STREQ(HC_String_GetTimeString(&c.t), c.text);
    std::string now = HC_String_GetTimeString(nullptr);
    EXPECT_EQ(now.size(), 24u);
    EXPECT_EQ(now.find('\n'), std::string::npos);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Local times as localtime() gives them, across zones with summer time, half-hour offsets and
// the moments around a change, and a change of TZ is followed at once (no tzset() here).
TEST_F(Foundation, LocalTimeEqualsLocaltimeAndFollowsTheZone) {
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    const char* const zones[] = {"UTC", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe",
                                 "Asia/Kolkata", "UTC"};
    // 2023-03-12 07:00 UTC (New York springs forward), 2023-03-26 01:00 UTC (Berlin), 2023-10-01
    // 02:00 local (Lord Howe, half an hour), and ordinary moments.
    const time_t moments[] = {0, 1678604399, 1678604400, 1679792399, 1679792400, 1696089599,
                              1696089600, 1700000000, 2000000000};
    // The list ends with UTC again, to show that HC_LocalTime follows a change back as well as
    // away.
    for (const char* zone : zones) {
        setenv("TZ", zone, 1);
        for (time_t t : moments) {
            struct tm want{};
            // localtime_r is not required to notice a TZ change without tzset, so the reference is
            // refreshed for every moment, while HC_LocalTime gets no tzset call.
            tzset();
            ASSERT_NE(localtime_r(&t, &want), nullptr);
            struct tm got{};
            ASSERT_TRUE(HC_LocalTime(t, &got)) << zone << " " << t;
            // Every broken-down field is compared, including the offset from UTC and the
            // summer-time flag; the zone abbreviation is compared separately as a string.
            EXPECT_EQ(std::make_tuple(got.tm_year, got.tm_mon, got.tm_mday, got.tm_hour, got.tm_min, got.tm_sec,
                                      got.tm_wday, got.tm_yday, got.tm_isdst, got.tm_gmtoff),
                      std::make_tuple(want.tm_year, want.tm_mon, want.tm_mday, want.tm_hour, want.tm_min,
                                      want.tm_sec, want.tm_wday, want.tm_yday, want.tm_isdst, want.tm_gmtoff))
                << zone << " " << t;
            EXPECT_STREQ(got.tm_zone, want.tm_zone) << zone << " " << t;
        }
    }
    // A change of TZ between two conversions in the same second, without tzset().
    const time_t t = 1700000000;
    setenv("TZ", "UTC", 1);
    struct tm a{}, b{};
    ASSERT_TRUE(HC_LocalTime(t, &a));
    setenv("TZ", "Asia/Kolkata", 1);
    ASSERT_TRUE(HC_LocalTime(t, &b));
    EXPECT_EQ(a.tm_gmtoff, 0);
    EXPECT_EQ(b.tm_gmtoff, 5 * 3600 + 1800);
    // Kolkata is 330 minutes ahead of UTC, so the minute of the day moves by 330, wrapped at 1440.
    EXPECT_EQ(b.tm_hour * 60 + b.tm_min, (a.tm_hour * 60 + a.tm_min + 330) % (24 * 60));
    // With TZ unset the system default zone applies. HC_LocalTime must notice the removal, which
    // is checked against localtime_r after tzset.
    unsetenv("TZ");
    ASSERT_TRUE(HC_LocalTime(t, &a));
    tzset();
    ASSERT_NE(localtime_r(&t, &b), nullptr);
    EXPECT_EQ(a.tm_gmtoff, b.tm_gmtoff);
    char ctimeText[32];
    ASSERT_NE(asctime_r(&b, ctimeText), nullptr);
    // asctime gives the same 24 characters plus a newline, so only those 24 are compared.
    EXPECT_EQ(std::string(HC_String_GetTimeString(&t)), std::string(ctimeText, 24));
    // A null output structure is refused with false.
    EXPECT_FALSE(HC_LocalTime(t, nullptr));
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Spaces around and inside octets are allowed, and the compressed form removes them but keeps
// leading zeros. An octet has one to three digits and a value of at most 255, and a piece made
// only of spaces gets its own error. On failure err names the first bad piece. On success err is
// set to null, which is why it starts out non-null.
TEST_F(Foundation, DottedAddressValidation) {
    struct Case {
        const char* text;
        const char* error; // null: valid
        const char* compressed;
    } cases[] = {
        {"10.1.2.3", nullptr, "10.1.2.3"},
        {" 10 . 1. 2 .3 ", nullptr, "10.1.2.3"},
        {"1 0.001.2.255", nullptr, "10.001.2.255"},
        {"10.1.2", "must contain 4 octets", nullptr},
        {"10.1.2.3.4", "must contain 4 octets", nullptr},
        {"10..2.3", "must contain 4 octets", nullptr},
        {".1.2.3", "must contain 4 octets", nullptr},
        {"", "must contain 4 octets", nullptr},
        {"10.1.2.256", "octet \"256\" is greater than 255", nullptr},
        {"10.0003.2.3", "octet \"0003\" is too long", nullptr},
        {"10.1a.2.3", "contains illegal character \"a\"", nullptr},
        {"10. .2.3", "no numbers between dots", nullptr},
        {"999.1x.2.3", "octet \"999\" is greater than 255", nullptr}, // the first failing piece decides
        {"1.2.3.4     .......", "must contain 4 octets", nullptr},
    };
    for (const Case& c : cases) {
        const char* err = "stale";
        int ok = HC_String_ValidateUserFormatIPAddr(c.text, &err);
        if (c.error) {
            EXPECT_EQ(ok, 0) << c.text;
            ASSERT_NE(err, nullptr) << c.text;
            EXPECT_STREQ(err, c.error) << c.text;
        } else {
            EXPECT_EQ(ok, 1) << c.text;
            EXPECT_EQ(err, nullptr) << c.text;
            EXPECT_STREQ(HC_String_CompressUserFormatIPAddr(c.text), c.compressed);
        }
    }
    // Only the first 64 characters are looked at.
    std::string longText = "1.2.3.4" + std::string(57, ' ') + ".5";
    EXPECT_EQ(HC_String_ValidateUserFormatIPAddr(longText.c_str(), nullptr), 1);
    EXPECT_TRUE(g_errors.empty());
}

// The separator is added only when the path does not already end in it. The file name is whatever
// follows the last slash or backslash, whichever one is last, so "a/b\c.txt" gives "c.txt".
TEST_F(Foundation, FileNames) {
    struct Case {
        const char* path;
        char sep;
        const char* withSlash;
        const char* filename;
    } cases[] = {
        {"/opt/zr", '/', "/opt/zr/", "zr"},
        {"/opt/zr/", '/', "/opt/zr/", ""},
        {"C:\\zr\\bin", '\\', "C:\\zr\\bin\\", "bin"},
        {"a/b\\c.txt", '/', "a/b\\c.txt/", "c.txt"},
        {"plain", '/', "plain/", "plain"},
    };
    for (const Case& c : cases) {
        char* s = HC_String_CopyFilespecWTrailingSlash(c.path, c.sep);
        EXPECT_STREQ(s, c.withSlash);
        HC_String_Delete(s);
        char* f = HC_String_ExtractFilename(c.path);
        EXPECT_STREQ(f, c.filename);
        HC_String_Delete(f);
    }
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(HC_String_CopyFilespecWTrailingSlash("", '/'), nullptr);
    EXPECT_EQ(onlyError("hc_string"), "CopyFilespecWTrailingSlash: empty filespec");
}

// An empty string passes all three class checks. Hex digits are accepted in either case, but a 0x
// prefix is not. StripWhitespace returns the trimmed text and treats null as empty.
TEST_F(Foundation, CharacterClassesAndStripping) {
    struct Case {
        const char* text;
        int white, digit, hex;
    } cases[] = {
        {"", 1, 1, 1},          {" \t\n\r", 1, 0, 0},     {"0123456789", 0, 1, 1},
        {"09afAF", 0, 0, 1},    {"12 3", 0, 0, 0},        {"0x1F", 0, 0, 0},
        {"g", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HC_String_IsAllWhite(c.text), c.white) << c.text;
        EXPECT_EQ(HC_String_IsAllDigit(c.text), c.digit) << c.text;
        EXPECT_EQ(HC_String_IsAllHexDigit(c.text), c.hex) << c.text;
    }

    struct Strip {
        const char* text;
        const char* out;
    } strips[] = {{"  a b \n", "a b"}, {"   ", ""}, {"", ""}, {nullptr, ""}, {"\tx", "x"}, {"x", "x"}};
    for (const Strip& s : strips) EXPECT_STREQ(HC_String_StripWhitespace(s.text), s.out);
    EXPECT_TRUE(g_errors.empty());
}

// ---- growable string ----

TEST_F(Foundation, StringetteGrowsByTheAppendedLengthPlusIncrement) {
    // strcat grows the buffer only when the new length would exceed capacity minus one, the byte
    // kept for the terminator. The new capacity is the old capacity plus the appended length plus
    // the increment. Appending an int appends its decimal text, so -42 adds three characters.
    HC_Stringette s("abc", 4, 2);
    EXPECT_EQ(s.capacity, 4);
    EXPECT_EQ(s.length, 3);
    s.strcat(""); // 3 + 0 fits
    EXPECT_EQ(s.capacity, 4);
    s.strcat("d"); // 3 + 1 > 4 - 1: 4 + 1 + 2
    EXPECT_EQ(s.capacity, 7);
    s.strcat("ef"); // 4 + 2 fits in 6
    EXPECT_EQ(s.capacity, 7);
    s.strcat(-42); // 6 + 3 > 6: 7 + 3 + 2
    EXPECT_EQ(s.capacity, 12);
    EXPECT_STREQ(s.GetString(), "abcdef-42");
    EXPECT_EQ(s.length, 9);

    // An initial text longer than the requested capacity sets the capacity to its length plus one,
    // 20 + 1 here, with no increment added.
    HC_Stringette big("longer than capacity", 4, 256);
    EXPECT_EQ(big.capacity, 21);
    // A null initial text gives an empty string. The thousand appends then force many growths, and
    // the result must still match character for character.
    HC_Stringette empty(nullptr, 512, 256);
    EXPECT_EQ(empty.capacity, 512);
    EXPECT_STREQ(empty.GetString(), "");
    std::string expect;
    for (int i = 0; i < 1000; i++) {
        empty.strcat(i);
        expect += std::to_string(i);
    }
    EXPECT_EQ(empty.GetString(), expect);
    EXPECT_EQ(empty.length, int32_t(expect.size()));
}

// Enabling tracing prints a fixed notice and sets the global flag to 1.
TEST_F(Foundation, MemoryTracingSwitch) {
    testing::internal::CaptureStdout();
    MemDbg_EnableTracing();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nSystem versions of New and Delete !\n");
    EXPECT_EQ(MemDbg_TracingEnabled, 1);
}

} // namespace
