// The JSON text of the command line's reports.
#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tovarel::cli {
namespace {

TEST(JsonWriterTest, NestedObjectsAndArraysGetTheirCommas) {
    JsonWriter json;
    json.beginObject()
        .key("a").value(std::int64_t{1})
        .key("list").beginArray().value("x").beginObject().key("k").null().endObject().value(true).endArray()
        .key("empty").beginArray().endArray()
        .endObject();
    EXPECT_EQ(json.text(), R"({"a":1,"list":["x",{"k":null},true],"empty":[]})");
}

TEST(JsonWriterTest, StringsAreEscaped) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"quote\" back\\slash", R"("quote\" back\\slash")"},
        {"line\nfeed\ttab", R"("line\nfeed\ttab")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f", R"("\u001f")"},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""}, // valid UTF-8 stays
        {"bad\xff\xfe", R"("bad\ufffd\ufffd")"},                    // file names may hold any bytes
        {"\xc3", R"("\ufffd")"},                                     // cut sequence
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},                 // surrogate
    };
    for (const auto& c : cases) {
        JsonWriter json;
        json.value(c.in);
        EXPECT_EQ(json.text(), c.out);
    }
}

TEST(JsonWriterTest, NumbersInTheirShortestExactForm) {
    const struct {
        double in;
        const char* out;
    } cases[] = {{60.0, "60"},   {12.5, "12.5"}, {29.96875, "29.96875"}, {0.0, "0"},
                 {-3.0, "-3"},   {0.1, "0.1"},   {1e20, "1e+20"},         {1.0 / 3, "0.3333333333333333"}};
    // The C library's number formatting follows the locale; JSON's never does.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const auto& c : cases) {
        JsonWriter json;
        json.value(c.in);
        EXPECT_EQ(json.text(), c.out) << (commaLocale ? "in a comma-decimal locale" : "");
    }
    std::setlocale(LC_ALL, before.c_str());
}

// An end without its begin is a mistake of the caller's: the writer must not fail on it.
TEST(JsonWriterTest, UnbalancedEndsLeaveTheWriterSound) {
    JsonWriter json;
    json.endObject().endArray().beginArray().value(true).endArray();
    EXPECT_EQ(json.text(), "}][true]");
}

} // namespace
} // namespace tovarel::cli
