/*
 * Checks that plist text and engine values convert into each other without loss, and that damaged
 * text yields an empty map instead of a partial one. One test writes a map to a temporary file and
 * reads it back, comparing the values, some of their kinds and the exact bytes. The others skip
 * the disk for the most part and hand text straight to the parser through two small helpers. Reads
 * and writes use absolute paths inside a temporary directory, so the search paths of the shared
 * FileUtils instance do not matter here.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "TempDir.h"
#include "engine/FileUtils.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Passes the length explicitly, so text with zero bytes inside, like the UTF-16 case below,
// reaches the parser whole.
ValueMap parse(const std::string& text) { return FileUtils::parsePlist(text.data(), text.size()); }

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

}  // namespace

TEST(PlistTest, EveryKindSurvivesAFileRoundTrip) {
    TempDir dir;
    // Each entry sits on an edge of the format. A standard XML reader turns a raw "\r\n" into
    // "\n", and XML 1.0 has no place for \x01, so "controls" survives only if the writer encodes
    // such characters. 1.7976931348623157e308 and -4.9e-324 are the largest and smallest double
    // magnitudes, which come back equal only when enough digits are written.
    const ValueMap original{
        {"null", Value()},
        {"empty", Value("")},
        {"spaces", Value("   ")},
        {"markup", Value("a<b>&c</b> \"q\" 'x'")},
        {"controls", Value("line1\r\nline2\rtab\t\x01\x1f end\n")},
        {"unicode", Value("\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xB2")},
        {"int64max", Value(std::numeric_limits<int64_t>::max())},
        {"int64min", Value(std::numeric_limits<int64_t>::min())},
        {"zero", Value(0)},
        {"real", Value(0.1)},
        {"huge", Value(1.7976931348623157e308)},
        {"tiny", Value(-4.9e-324)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"list", Value(ValueVector{Value(1), Value(), Value(""), Value(ValueVector{}),
                                   Value(ValueMap{{"deep", Value(2.5)}})})},
        {"dict", Value(ValueMap{{"", Value("empty key")}, {"inner", Value(ValueMap{})}})},
    };
    const std::string path = dir.file("round.plist");
    ASSERT_TRUE(FileUtils::writePlist(original, path));
    const ValueMap back = FileUtils::getInstance()->readPlist(path);
    EXPECT_EQ(Value(back), Value(original));
    // Null and the empty text are different values after the trip, not just equal maps.
    EXPECT_EQ(back.at("null").getType(), Value::Type::NONE);
    EXPECT_EQ(back.at("empty").getType(), Value::Type::STRING);
    // The magnitude of int64min is one more than int64max, so a reader that parses the digits
    // first and negates afterwards would overflow; the kind check also rules out a fallback to a
    // real.
    EXPECT_EQ(back.at("int64min").getType(), Value::Type::INTEGER);

    // The writer is deterministic: the same map gives the same bytes.
    EXPECT_EQ(FileUtils::getInstance()->readString(path), FileUtils::plistText(original));

    const ValueVector arr{Value("a"), Value(), Value(3)};
    ASSERT_TRUE(FileUtils::writePlistArray(arr, dir.file("arr.plist")));
    EXPECT_EQ(Value(FileUtils::getInstance()->readPlistArray(dir.file("arr.plist"))), Value(arr));
}

TEST(PlistTest, ReadsForeignButValidForms) {
    // Hand-written files: comments, CDATA, padding inside numbers, a bare dict root,
    // an Apple date and data block, a repeated key (the last wins).
    ValueMap m = parse(plist(
        "<!-- made by hand --><dict>\n"
        "  <key>n</key><integer> -12 </integer>\n"
        "  <key>r</key><real>1e3</real>\n"
        "  <key>c</key><string><![CDATA[<raw>]]></string>\n"
        "  <key>d</key><date>2020-01-01T00:00:00Z</date>\n"
        "  <key>b</key><data>\n  QUJD\n  REVG\n</data>\n"
        "  <key>n</key><integer>7</integer>\n"
        "</dict>"));
    // Six entries are read but "n" appears twice, so five keys remain and the later 7 replaces
    // -12.
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(m["n"], Value(7));
    EXPECT_EQ(m["r"], Value(1000.0));
    EXPECT_EQ(m["c"], Value("<raw>"));
    // Dates and data blocks have no kind of their own here: both arrive as text. The data block
    // stays in its base64 form and merely loses its whitespace, so the two lines "QUJD" and "REVG"
    // join into "QUJDREVG".
    EXPECT_EQ(m["d"], Value("2020-01-01T00:00:00Z"));
    EXPECT_EQ(m["b"], Value("QUJDREVG"));

    ValueMap bare = parse("<dict><key>k</key><true/></dict>");
    EXPECT_EQ(bare["k"], Value(true));
}

TEST(PlistTest, DamagedInputReadsAsEmpty) {
    // 5000 nested arrays are well-formed XML, so the case built from them must be refused for its
    // depth; a parser that recursed without a limit could run out of stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    const std::string valid = plist("<dict><key>a</key><integer>1</integer></dict>");
    const std::string cases[] = {
        "",
        "not xml at all",
        valid.substr(0, valid.size() / 2),                          // truncated write
        plist("<dict><key>a</key></dict>"),                          // key without value
        plist("<dict><integer>1</integer></dict>"),                  // value without key
        plist("<dict><key>a</key><integer>1x</integer></dict>"),
        plist("<dict><key>a</key><integer></integer></dict>"),
        plist("<dict><key>a</key><integer>99999999999999999999</integer></dict>"),
        plist("<dict><key>a</key><real>fast</real></dict>"),
        plist("<dict><key>a</key><true>yes</true></dict>"),
        plist("<dict><key>a</key><string>x<b/>y</string></dict>"),
        plist("<dict><key>a</key><blob>1</blob></dict>"),
        plist("<dict><key>a<i/></key><string/></dict>"),
        plist("<dict/><dict/>"),                                      // two roots
        plist("<array><string>a</string></array>"),                   // wrong container
        plist("<string>just text</string>"),
        plist("<dict><key>a</key>" + deep + "</dict>"),               // nesting bomb
        std::string("\xff\xfe<\0d\0i\0", 8),                          // stray UTF-16
    };
    for (const std::string& c : cases) {
        // The nesting case is about 75000 characters long, so the trace shows just the start.
        SCOPED_TRACE(c.substr(0, 80));
        EXPECT_TRUE(parse(c).empty());
    }
    EXPECT_TRUE(FileUtils::parsePlist(nullptr, 10).empty());
    EXPECT_TRUE(FileUtils::getInstance()->readPlist("/nonexistent/x.plist").empty());
    // The control: the same document that was cut in half above parses to one entry when whole, so
    // the empty results come from the damage and not from the plist wrapper.
    EXPECT_EQ(parse(valid).size(), 1u);
}
