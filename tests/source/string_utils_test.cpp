/*
 * Checks text and number helpers by feeding literal inputs to them and comparing the results
 * exactly. UTF-8 decoding runs as a parameterized suite, one test per table row, while the other
 * tables are looped over inside a single test. Encoding and decoding are tied together by a round
 * trip over the nonzero 16-bit units. One test switches the process-wide locale and has to put it
 * back, since the atof reference reading follows that locale too.
 */
#include "source/string_utils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// The name becomes part of the test name, so it must be unique in the table and use letters,
// digits and underscores. The bytes are a std::string because some rows hold a NUL, which needs an
// explicit length.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string units;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesUnits) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Utf8ToWide(c.bytes), c.units);
    EXPECT_EQ(StringToWide(c.bytes), c.units);
}

// A byte that starts no valid sequence costs one U+FFFD and decoding resumes at the very next
// byte, so F0 9F 98 80 gives four replacements before the z. Valid bytes combine their low bits:
// E2 82 AC is 2<<12 | 2<<6 | 0x2C = 0x20AC. A surrogate in three-byte form passes through as one
// unit, and a NUL ends the text even inside a cut sequence.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(DecodeCase{"ascii", "A", u"A"}, DecodeCase{"two_bytes", "\xC3\xA9", u"\u00E9"},
                      DecodeCase{"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
                      DecodeCase{"four_byte_lead_each_byte_replaced", "\xF0\x9F\x98\x80z",
                                 u"\uFFFD\uFFFD\uFFFD\uFFFDz"},
                      DecodeCase{"cut_lead_at_end", "a\xE2", u"a\uFFFD"},
                      DecodeCase{"cut_three_byte_after_one", "\xE2\x82", u"\uFFFD\uFFFD"},
                      // A broken sequence never swallows the next valid character.
                      DecodeCase{"lead_then_ascii", "\xC3\x41", u"\uFFFDA"},
                      DecodeCase{"lead_then_nul_ends", std::string("\xC3\x00zz", 4), u"\uFFFD"},
                      DecodeCase{"lone_continuation", "\x80", u"\uFFFD"},
                      DecodeCase{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      DecodeCase{"overlong_three_byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      DecodeCase{"nul_ends_text", std::string("ab\0cd", 5), u"ab"},
                      DecodeCase{"surrogate_by_itself", "\xED\xA0\xBD", u"\xD83D"},
                      DecodeCase{"empty", "", u""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Utf8Decode, NeverReadsPastGivenLength) {
    // The lead byte is the last byte of the buffer: nothing after it may be touched.
    std::unique_ptr<char[]> buffer(new char[1]);
    buffer[0] = '\xE2';
    char16_t unit = 0;
    // E2 announces two more bytes, but the length allows none, so one byte is consumed and U+FFFD
    // comes out. With length 0 nothing is consumed.
    EXPECT_EQ(DecodeUtf8Char(buffer.get(), 1, unit), 1u);
    EXPECT_EQ(unit, 0xFFFD);
    EXPECT_EQ(DecodeUtf8Char(buffer.get(), 0, unit), 0u);
}

// The rows sit on the size limits: 07FF is the last unit that fits two bytes and 0800 the first
// that takes three. A lone surrogate is encoded like other three-byte units, the form the decoder
// accepts.
TEST(WideToUtf8, EncodesOneToThreeBytes) {
    struct Case {
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {u"A", "A"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\xD83D", "\xED\xA0\xBD"},
        {u"\xFFFF", "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.bytes);
        EXPECT_EQ(WideToString(c.wide), c.bytes);
        // Old content shows that the overload with an output argument replaces the string instead
        // of appending to it.
        std::string out = "old";
        WideToUtf8(c.wide, out);
        EXPECT_EQ(out, c.bytes);
    }
}

// Counting starts at 1 because a NUL would end the decoded text. The counter is wider than
// char16_t so that it can pass 0xFFFF and end the loop. DBFF is followed by DC00 here: joining
// them into one four-byte sequence would break the trip, as the decoder replaces each byte of that
// form.
TEST(WideToUtf8, EveryUnitRoundTrips) {
    std::u16string all;
    for (unsigned u = 1; u <= 0xFFFF; ++u)
        all.push_back(static_cast<char16_t>(u));
    EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

// Bytes up to 0x20 go from both ends, NUL included, while blanks inside stay. Bytes must be
// compared as unsigned: as a signed char, C3 is negative and the accented letters at the ends
// would be stripped.
TEST(TrimString, RemovesControlAndBlankBytesOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\t ab \r\n", "ab"},
        {"\xC3\xA9 x \xC3\xA9", "\xC3\xA9 x \xC3\xA9"},
        {"   \t\r\n", ""},
        {std::string("\0\x01q\x1F\x20", 5), "q"},
        {"", ""},
        {"a b", "a b"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        TrimString(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(NumberText, FormatsInTheCLocale) {
    EXPECT_EQ(IntToString(-12), "-12");
    EXPECT_EQ(FormatInt(2147483647), "2147483647");
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FloatToString(0.5f), "0.500000");
    EXPECT_EQ(FloatToString(-1.25f), "-1.250000");
    // The float nearest to 1e20 is exactly this integer. Floats are written in full with six
    // decimals, not with an exponent.
    EXPECT_EQ(FloatToString(1e20f), "100000002004087734272.000000");
    EXPECT_EQ(BoolToString(true), "true");
    EXPECT_EQ(BoolToString(false), "false");
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number, so "  -2.25xyz" gives -2.25. Text with no number at its start gives 0.
TEST(NumberText, ParsesAsAtofDoes) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"1.5", 1.5f}, {"  -2.25xyz", -2.25f}, {"+3", 3.0f}, {"1e3", 1000.0f},
        {".5", 0.5f},  {"abc", 0.0f},          {"", 0.0f},   {"--1", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToFloat(c.text), c.value) << c.text;
}

TEST(NumberText, ReadsEveryFormAtofReads) {
    // The C library's own reading, narrowed to float, is the reference: hexadecimal numbers, infinities,
    // values out of range and a second sign all read as it reads them.
    const char* const texts[] = {
        "0x10",   "0X1p3",     "-0x10",   "0x1.8p1", "0x.8",    "0x",      "0xg",    "0x-1",    "1e400",
        "-1e400", "1e-400",    "1e39",    "-1e39",   "3.4028235e38", "0x1p99999", "0x1p-99999",
        "0.0000000000000000000001e-300", "+-1",     "-+1",     "inf",     "-Infinity", "  infinityx",
        "1e",     "1e+",       ".",       "-.5e1",   "\t\n 7",  "00012",   "1.5.5",   "1e5000000000000000000",
    };
    for (const char* text : texts) {
        // atof reads a double, so 1e39 is still finite there and turns into infinity only when
        // narrowed to float.
        float expected = static_cast<float>(std::atof(text));
        EXPECT_EQ(StringToFloat(text), expected) << text;
    }
    // NaN compares unequal to itself, so these texts cannot go in the table above.
    EXPECT_TRUE(std::isnan(StringToFloat("nan")));
    EXPECT_TRUE(std::isnan(StringToFloat(" -NaN(1)")));
}

TEST(NumberText, IgnoresTheUserLocale) {
    // A locale with a decimal comma must not change how numbers are written or read.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The string is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so the skip has no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FloatToString(0.5f), "0.500000");
    EXPECT_EQ(StringToFloat("0.5"), 0.5f);
    // EXPECT failures do not leave the test, so the restore is reached even when a check above
    // fails.
    std::setlocale(LC_ALL, saved.c_str());
}

// Comparison covers the whole length: "c" does not match the entry that goes on after a NUL.
TEST(FindStringIndex, FirstEqualOrMinusOne) {
    std::vector<std::string> list = {"a", "b", "b", std::string("c\0d", 3)};
    EXPECT_EQ(FindStringIndex(list, "b"), 1);
    EXPECT_EQ(FindStringIndex(list, "c"), -1);
    EXPECT_EQ(FindStringIndex(list, std::string("c\0d", 3)), 3);
    EXPECT_EQ(FindStringIndex({}, "a"), -1);
}

TEST(DeleteAllPointers, DeletesEachOnceAndEmpties) {
    struct Counted {
        int* deaths;
        ~Counted() { ++*deaths; }
    };
    int deaths = 0;
    std::vector<Counted*> list = {new Counted{&deaths}, new Counted{&deaths}, new Counted{&deaths}};
    DeleteAllPointers(list);
    EXPECT_EQ(deaths, 3);
    EXPECT_TRUE(list.empty());
    // The list was emptied, so a second call finds no stale pointers to delete again.
    DeleteAllPointers(list);
    EXPECT_EQ(deaths, 3);
}

// Values outside the int range clamp to the nearest limit, and text without a leading number gives
// 0.
TEST(StringToInt, ReadsTheLeadingNumberAsAtoiDoes) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"42", 42},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"2, 3", 2},
                 {"", 0},
                 {"abc", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.expected) << c.text;
}

// The scan goes on after the inserted text. In "aaa" the first two letters become "b" and the
// single "a" left over cannot match "aa". Replacing "a" by "aa" ends for the same reason. An empty
// pattern leaves the text alone.
TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanningTheReplacement) {
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},     {"aaa", "aa", "b", "ba"}, {"ab", "a", "aa", "aab"},
        {"xyz", "q", "w", "xyz"},         {"", "a", "b", ""},       {"abc", "", "z", "abc"},
        {"%s and %s", "%s", "", " and "},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
    }
}

// The three ints are all 0, so only their addresses tell the entries apart. Each call removes one
// entry, which is why the second &b needs a second call and the third call returns false.
TEST(RemoveFromVector, RemovesTheFirstEqualKeepingTheOrder) {
    int a = 0, b = 0, c = 0;
    std::vector<int*> list = {&a, &b, &c, &b};
    EXPECT_TRUE(RemoveFromVector(list, &b));
    EXPECT_EQ(list, (std::vector<int*>{&a, &c, &b}));
    EXPECT_TRUE(RemoveFromVector(list, &b));
    EXPECT_FALSE(RemoveFromVector(list, &b));
    EXPECT_EQ(list, (std::vector<int*>{&a, &c}));
}

} // namespace
