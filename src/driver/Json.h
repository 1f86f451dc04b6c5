#pragma once
// The driver's one-line JSON answers, built and written by nlohmann-json: members keep the
// order they were written in, and strings always come out as valid UTF-8 (bytes that are
// not UTF-8 become U+FFFD).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace driver {

using Json = nlohmann::ordered_json;

// The value as one line of JSON text.
std::string jsonLine(const Json& value);

// Builds one object or array in the order the answer is written. Floats are written as
// the shortest text that reads back as the same float; non-finite values write null.
class JsonWriter {
public:
    JsonWriter& beginObject() { return open(Json::object()); }
    JsonWriter& endObject() { return close(); }
    JsonWriter& beginArray() { return open(Json::array()); }
    JsonWriter& endArray() { return close(); }
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text) { return add(std::string(text)); }
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b) { return add(b); }
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(int64_t v) { return add(v); }
    // Unsigned counts print in full (never as a negative number).
    JsonWriter& value(uint64_t v) { return add(v); }
    JsonWriter& value(double v);
    JsonWriter& value(float v);
    JsonWriter& null() { return add(nullptr); }

    // What has been written (the outermost value once it is closed).
    const Json& tree() const { return root_; }
    std::string str() const { return jsonLine(root_); }

private:
    struct Open {
        Json value;
        std::string key;  // where it goes in the object around it
    };
    JsonWriter& open(Json container);
    JsonWriter& close();
    JsonWriter& add(Json v);

    Json root_;
    std::vector<Open> open_;
    std::string key_;
};

}  // namespace driver
