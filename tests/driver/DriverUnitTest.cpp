// The driver's answer writer and option parsing, without a process.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "DriverProcess.h"
#include "driver/Json.h"
#include "driver/Options.h"

using drivertest::Json;
using drivertest::parseJson;

namespace {

// Goes through the same Json value and line writer that answers use. The result keeps its
// surrounding quotes and has no line end, since the cases compare it byte for byte.
std::string quoted(const std::string& text) { return driver::jsonLine(driver::Json(text)); }

}  // namespace

// Each case is checked in both directions: the exact bytes the writer produces, then what the
// tests' own parser makes of them. Well-formed text comes back equal to the input, while broken
// text comes back with its replacements, as those bytes can't be recovered.
TEST(DriverJson, StringsAreEscapedAndAlwaysValidUtf8) {
    struct Case {
        std::string in;
        std::string written;
        // Kept apart from the input because it differs from it wherever bytes were replaced.
        std::string readBack;
    };
    // The NUL case passes a length of 5, as a plain literal would end at the NUL and lose the x.
    // Literals are split before a "b" because a hex escape takes every hex digit that follows, and
    // b is one.
    const Case cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\"", "line\nnext\ttab\r"},
        {std::string("nul\0x", 5), "\"nul\\u0000x\"", std::string("nul\0x", 5)},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\"", "\x01\x1f\x7f"},
        // Real UTF-8 passes through untouched: 2, 3 and 4 byte forms.
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"",
         "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        // Broken input becomes U+FFFD: one per bad byte for a lone continuation, an overlong
        // '/', a UTF-16 surrogate in UTF-8 form and a byte past U+10FFFF; one for a sequence
        // cut off at the end.
        {"a\x80" "b", "\"a\xEF\xBF\xBD" "b\"", "a\xEF\xBF\xBD" "b"},
        {"\xE4\xB8", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF5\x80\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string w = quoted(c.in);
        EXPECT_EQ(w, c.written);
        Json j;
        // Fatal, because the text comparison below means nothing if the written line does not
        // parse.
        ASSERT_TRUE(parseJson(w, &j)) << w;
        EXPECT_EQ(j.str, c.readBack);
    }
}

TEST(DriverJson, WriterNestsAndFormatsNumbers) {
    driver::JsonWriter w;
    w.beginObject();
    w.key("n").value(3);
    // A float is written with digits enough for a float; widened to double first, it would show as
    // 0.10000000149011612.
    w.key("f").value(0.1f);
    w.key("d").value(1.0 / 3.0);
    // Negative zero loses its sign but keeps its fraction part, giving 0.0.
    w.key("neg0").value(-0.0f);
    // JSON has no infinity, so null takes its place.
    w.key("inf").value(1.0 / 0.0);
    // This is 2^53 + 1, which a double can't hold: written by way of one it would end in 992.
    w.key("big").value(static_cast<int64_t>(9007199254740993LL));
    w.key("top").value(static_cast<uint64_t>(18446744073709551615ULL));
    // Values and nested containers chain, and the writer places the commas itself, also after an
    // empty object or array.
    w.key("list").beginArray().value(true).null().beginObject().endObject().beginArray().endArray().endArray();
    w.key("s").value("x");
    w.endObject();
    EXPECT_EQ(w.str(),
              "{\"n\":3,\"f\":0.1,\"d\":0.3333333333333333,\"neg0\":0.0,\"inf\":null,"
              "\"big\":9007199254740993,\"top\":18446744073709551615,\"list\":[true,null,{},[]],\"s\":\"x\"}");
}

TEST(DriverJson, TheTestsReaderFailsOnAFieldTheAnswerLacks) {
    static Json answer;  // the failure checks below may only name static values
    ASSERT_TRUE(parseJson("{\"ok\":true,\"score\":3,\"tray\":null}", &answer));
    EXPECT_EQ(answer["score"].num, 3);
    EXPECT_TRUE(answer["tray"].isNull());
    // The macro catches the expected failure and passes only if exactly one nonfatal failure
    // occurs whose message contains this text.
    EXPECT_NONFATAL_FAILURE(answer["scor"], "no field \"scor\"");
    EXPECT_NONFATAL_FAILURE(answer["tray"]["nums"], "not an object");
    // A complete value followed by more text is refused, as is a cut-off literal below.
    EXPECT_FALSE(parseJson("{\"ok\":true} {}", &answer));
    EXPECT_FALSE(parseJson("{\"ok\":tru}", &answer));
}

TEST(DriverOptions, GoodAndBadCommandLines) {
    driver::Options o;
    std::string err;
    ASSERT_TRUE(driver::parseOptions({"--data-dir", "/tmp/x", "--frame", "720x1280", "--urandom",
                                      "0,4294967295,7", "--start", "game", "--no-java", "--video-ready",
                                      "--lang", "zh-TW", "--strict", "--backend", "headless", "--scale", "0.5",
                                      "--frames", "30"},
                                     &o, &err))
        << err;
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.frameWidth, 720);
    EXPECT_EQ(o.frameHeight, 1280);
    EXPECT_TRUE(o.urandomGiven);
    // 4294967295 is the largest 32-bit value and is accepted; the refused list below holds the
    // next one up.
    EXPECT_EQ(o.urandom, (std::vector<uint32_t>{0u, 4294967295u, 7u}));
    EXPECT_TRUE(o.startGame && o.noJava && o.videoReady && o.strict && !o.sdlBackend);
    EXPECT_EQ(o.lang, "zh-TW");
    EXPECT_EQ(o.windowScale, 0.5f);
    EXPECT_EQ(o.quitAfterFrames, 30);
    // A fresh object, so that the start flag set by the first command line can't show up here.
    driver::Options course;
    ASSERT_TRUE(driver::parseOptions({"--start", "course"}, &course, &err)) << err;
    EXPECT_TRUE(course.startCourse && !course.startGame && !course.startDemo);

    // Covers a missing value, malformed or out-of-range numbers, empty values, unknown choices, an
    // unknown option and a bare word.
    const std::vector<std::vector<std::string>> bad = {
        {"--frame"},
        {"--frame", "1080"},
        {"--frame", "0x1920"},
        {"--frame", "1080x-5"},
        {"--frame", "10x20x30"},
        {"--urandom", "4294967296"},
        {"--urandom", "1,,2"},
        {"--urandom", "-1"},
        {"--urandom", ""},
        {"--start", "home"},
        {"--backend", "gl"},
        {"--data-dir", ""},
        {"--scale", "0"},
        {"--scale", "2x"},
        {"--frames", "-3"},
        {"--bogus"},
        {"drive"},
    };
    for (const auto& args : bad) {
        driver::Options keep;
        // A marker that none of the sizes in the list would produce: if "10x20x30" were stored
        // before its tail was refused, the width would read 10 instead of 11.
        keep.frameWidth = 11;
        EXPECT_FALSE(driver::parseOptions(args, &keep, &err)) << args[0];
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(keep.frameWidth, 11) << "a refused command line changes nothing";
    }
}
