/*
 * Builds a JSON tree from nested calls: an opened container waits on a stack with its key until it
 * is closed, then joins its parent through the same add step as a plain value.
 */
#include "driver/Json.h"

#include <charconv>
#include <cmath>

namespace driver {

std::string jsonLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

JsonWriter& JsonWriter::key(std::string_view name) {
    key_ = std::string(name);
    return *this;
}

JsonWriter& JsonWriter::open(Json container) {
    open_.push_back(Open{std::move(container), std::move(key_)});
    key_.clear();
    return *this;
}

// The saved key goes back into key_ first, so add files the finished container under its own name;
// with nothing open, the call changes nothing.
JsonWriter& JsonWriter::close() {
    if (open_.empty()) return *this;
    Open done = std::move(open_.back());
    open_.pop_back();
    key_ = std::move(done.key);
    return add(std::move(done.value));
}

JsonWriter& JsonWriter::add(Json v) {
    if (open_.empty()) {
        root_ = std::move(v);
    } else if (open_.back().value.is_array()) {
        open_.back().value.push_back(std::move(v));
    } else {
        open_.back().value[key_] = std::move(v);
    }
    key_.clear();
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    if (!std::isfinite(v)) return null();
    return add(v == 0.0 ? 0.0 : v);  // no "-0"
}

JsonWriter& JsonWriter::value(float v) {
    if (!std::isfinite(v)) return null();
    if (v == 0.f) return add(0.0);
    // The double nearest the float's shortest text, which the library writes as that text.
    char text[32];
    // For 0.1f the text is "0.1", read back as the double 0.1; a plain cast would print
    // 0.10000000149011612.
    const auto written = std::to_chars(text, text + sizeof text, v);
    double shortest = v;
    std::from_chars(text, written.ptr, shortest);
    return add(shortest);
}

}  // namespace driver
