// A small writer of compact JSON text.
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tovarel::cli {
namespace {

// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and bytes above 0xF4 only
    // code points past U+10FFFF. Both ranges therefore fall to the else branch and return 0.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    std::uint32_t codePoint;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, for example a lone 0xE2 as the last
    // byte.
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3Fu);
    }
    // Checks the decoded value. E0 80 80 decodes to 0, which is below 0x800, so it is overlong. ED
    // A0 80 decodes to 0xD800, a surrogate. F4 90 80 80 decodes to 0x110000, which is past the
    // Unicode range.
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

// firstInScope_ holds one flag per open object or array, true until the scope's first item is
// written. A comma goes before every later item. A value directly after its key gets no comma. At
// top level, with the stack empty, nothing is added.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!firstInScope_.empty()) {
        if (!firstInScope_.back())
            text_ += ',';
        firstInScope_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    text_ += '{';
    firstInScope_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    text_ += '}';
    closeScope();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    text_ += '[';
    firstInScope_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    text_ += ']';
    closeScope();
    return *this;
}

void JsonWriter::closeScope() {
    // An end without its begin is the caller's mistake; the text then does not parse, but the
    // writer stays sound.
    if (!firstInScope_.empty())
        firstInScope_.pop_back();
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendString(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    appendString(text);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    if (!std::isfinite(number)) {
        text_ += "null";
        return *this;
    }
    // std::to_chars follows no locale: a comma-decimal locale still gets "12.5".
    char digits[32];
    std::to_chars_result written;
    // The 1e15 bound keeps the cast to int64 in range and the integer exact.
    if (std::fabs(number) < 1e15 && number == std::trunc(number)) // "60", not "6e+01"
        written = std::to_chars(std::begin(digits), std::end(digits), static_cast<std::int64_t>(number));
    else // the shortest form that reads back as the same number
        written = std::to_chars(std::begin(digits), std::end(digits), number);
    text_.append(digits, written.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    text_ += "null";
    return *this;
}

void JsonWriter::appendString(std::string_view text) {
    text_ += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (code < 0x20) {
            switch (c) {
            case '\n': text_ += "\\n"; break;
            case '\r': text_ += "\\r"; break;
            case '\t': text_ += "\\t"; break;
            case '\b': text_ += "\\b"; break;
            case '\f': text_ += "\\f"; break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
                text_ += escaped;
            }
            }
        } else if (code < 0x80) {
            text_ += c;
        } else {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                text_ += "\\ufffd";
                ++i;
                continue;
            }
            text_.append(text.substr(i, length));
            i += length;
            continue;
        }
        ++i;
    }
    text_ += '"';
}

} // namespace tovarel::cli
