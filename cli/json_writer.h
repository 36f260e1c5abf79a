// A small writer of compact JSON text, for the command line's machine-readable reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel::cli {

// Builds one JSON value in a string: objects and arrays nest; commas and escaping are handled.
// Strings are taken as UTF-8; bytes that are not valid UTF-8 (file names may hold any bytes)
// become U+FFFD so the output always parses.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& null();

    const std::string& text() const { return text_; }

private:
    void separate();
    void closeScope();
    void appendString(std::string_view text);

    std::string text_;
    std::vector<bool> firstInScope_;
    bool afterKey_ = false;
};

} // namespace tovarel::cli
