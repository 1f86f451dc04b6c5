#pragma once
// A small writer for the driver's one-line JSON answers. Strings are written as
// valid UTF-8 JSON whatever bytes they hold: invalid sequences become U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace driver {

// Appends the JSON string literal for text (quotes included) to out.
void appendJsonString(std::string& out, std::string_view text);
// Shortest text that reads back as the same float; non-finite values write null.
void appendJsonNumber(std::string& out, double value);

// Builds one object or array in place. Keys are written as given (callers pass
// plain ASCII names); values go through the escaping above.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(int64_t v);
    // Unsigned counts print in full (never as a negative number).
    JsonWriter& value(uint64_t v);
    JsonWriter& value(double v);
    JsonWriter& value(float v);
    JsonWriter& null();
    // Inserts already formed JSON text as one value.
    JsonWriter& raw(std::string_view json);

    const std::string& str() const { return out_; }

private:
    void separate();

    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

}  // namespace driver
