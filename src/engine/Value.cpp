/*
 * Implements a tagged variant: type_ says which member holds the content, with bool, integer and
 * double sharing a union and text, vector and map in members of their own. Constructors set tag
 * and member together, copyFrom and moveFrom transfer just the active member, and reset returns to
 * null. Conversions switch on the tag, and narrowing ones go through the clamping helpers. The
 * non-const container accessors are the exception among the readers: they may change the value
 * itself.
 */
#include "engine/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// The const container accessors return references, so they need empty objects that outlive any
// caller.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

bool parseInt64(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    // strtoll sets errno only on error; a stale ERANGE from an earlier call would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The parse must end exactly at the end of the text, so "12px" fails. The output is left
    // untouched on failure.
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    *out = static_cast<int64_t>(v);
    return true;
}

bool parseDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Overflow is accepted here: "1e999" becomes infinity, which the integer conversions then
    // clamp.
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

template <typename T>
T clampDouble(double d) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // Compare in double; the upper bound of a 64-bit type is not exactly representable,
    // so anything at or beyond 2^63 takes the maximum.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (d <= lo) return std::numeric_limits<T>::min();
    if (d >= hi) return std::numeric_limits<T>::max();
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<T>(d);
}

template <typename T>
T clampInt(int64_t v) {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // The v > 0 test is needed because a negative v turns into a huge number as uint64_t; without
    // it -5 would come out as the maximum.
    if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()) && v > 0)
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace

const Value Value::Null;

Value::Value() : i_(0) {}
Value::Value(bool v) : type_(Type::BOOLEAN), b_(v) {}
Value::Value(int v) : type_(Type::INTEGER), i_(v) {}
Value::Value(unsigned v) : type_(Type::INTEGER), i_(v) {}
Value::Value(long v) : type_(Type::INTEGER), i_(v) {}
Value::Value(long long v) : type_(Type::INTEGER), i_(v) {}
Value::Value(unsigned long v) : Value(static_cast<unsigned long long>(v)) {}
Value::Value(unsigned long long v)
    : type_(Type::INTEGER),
      i_(v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(v)) {}
Value::Value(float v) : type_(Type::DOUBLE), d_(v) {}
Value::Value(double v) : type_(Type::DOUBLE), d_(v) {}
// Without this overload a string literal would convert to bool, since a pointer-to-bool conversion
// is preferred over building a std::string.
Value::Value(const char* v) : i_(0) {
    if (v) {
        type_ = Type::STRING;
        s_ = v;
    }
}
Value::Value(std::string v) : type_(Type::STRING), i_(0), s_(std::move(v)) {}
Value::Value(ValueVector v)
    : type_(Type::VECTOR), i_(0), vec_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), i_(0), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) : i_(0) { copyFrom(other); }
Value::Value(Value&& other) noexcept : i_(0) { moveFrom(other); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: other may live inside this value's own container.
        Value tmp(other);
        reset();
        moveFrom(tmp);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the content out before reset(): other may be an element of this value's own
        // container, which reset() destroys.
        Value tmp(std::move(other));
        reset();
        moveFrom(tmp);
    }
    return *this;
}

Value::~Value() = default;

void Value::reset() {
    type_ = Type::NONE;
    i_ = 0;
    s_.clear();
    vec_.reset();
    map_.reset();
}

// Expects a fresh or reset target, as members of other kinds are not cleared.
void Value::copyFrom(const Value& o) {
    type_ = o.type_;
    switch (o.type_) {
        case Type::NONE: i_ = 0; break;
        case Type::BOOLEAN: b_ = o.b_; break;
        case Type::INTEGER: i_ = o.i_; break;
        case Type::DOUBLE: d_ = o.d_; break;
        case Type::STRING: s_ = o.s_; break;
        // A deep copy: each element is copied through Value's own copy constructor. The pointer is
        // set whenever the tag says VECTOR, so it is dereferenced unchecked.
        case Type::VECTOR: vec_ = std::make_unique<ValueVector>(*o.vec_); break;
        case Type::MAP: map_ = std::make_unique<ValueMap>(*o.map_); break;
    }
}

void Value::moveFrom(Value& o) noexcept {
    type_ = o.type_;
    switch (o.type_) {
        case Type::NONE: i_ = 0; break;
        case Type::BOOLEAN: b_ = o.b_; break;
        case Type::INTEGER: i_ = o.i_; break;
        case Type::DOUBLE: d_ = o.d_; break;
        case Type::STRING: s_ = std::move(o.s_); break;
        case Type::VECTOR: vec_ = std::move(o.vec_); break;
        case Type::MAP: map_ = std::move(o.map_); break;
    }
    // The source must become null. A tag still saying VECTOR or MAP over a moved-out pointer would
    // make the accessors dereference null.
    o.reset();
}

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN: return b_;
        case Type::INTEGER: return i_ != 0;
        case Type::DOUBLE: return d_ != 0.0;
        case Type::STRING: {
            std::string l;
            // Lowercases ASCII letters by hand, so the result does not depend on the locale.
            for (char c : s_) l += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
            return l == "true" || l == "yes" || l == "1";
        }
        default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::BOOLEAN: return b_ ? 1 : 0;
        case Type::INTEGER: return i_;
        case Type::DOUBLE: return clampDouble<int64_t>(d_);
        case Type::STRING: {
            int64_t v = 0;
            // The integer parse goes first to keep all 64 bits: 9007199254740993 would lose its
            // last digit as a double. Texts like "3.7" or "1e3" fail here and give 3 and 1000 by
            // the second route.
            if (parseInt64(s_, &v)) return v;
            double d = 0;
            if (parseDouble(s_, &d)) return clampDouble<int64_t>(d);
            return 0;
        }
        default: return 0;
    }
}

int Value::asInt() const {
    if (type_ == Type::DOUBLE) return clampDouble<int>(d_);
    return clampInt<int>(asInt64());
}

unsigned Value::asUnsignedInt() const {
    if (type_ == Type::DOUBLE) return clampDouble<unsigned>(d_);
    // Negative numbers give 0 instead of wrapping round to a large value.
    return clampInt<unsigned>(asInt64());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN: return b_ ? 1.0 : 0.0;
        case Type::INTEGER: return static_cast<double>(i_);
        case Type::DOUBLE: return d_;
        case Type::STRING: {
            double d = 0;
            return parseDouble(s_, &d) ? d : 0.0;
        }
        default: return 0.0;
    }
}


std::string Value::asString() const {
    switch (type_) {
        case Type::BOOLEAN: return b_ ? "true" : "false";
        case Type::INTEGER: return std::to_string(i_);
        case Type::DOUBLE: {
            // NaN is handled before the loop, where it would never equal its re-read self.
            if (std::isnan(d_)) return "nan";
            if (std::isinf(d_)) return d_ > 0 ? "inf" : "-inf";
            char buf[40];
            // Tries ever more digits until the text reads back as the same double; 17 always
            // suffice. 0.1 stops at one digit as "0.1", and 100.0 also stops at one, as "1e+02".
            for (int prec = 1; prec <= 17; ++prec) {
                std::snprintf(buf, sizeof buf, "%.*g", prec, d_);
                if (std::strtod(buf, nullptr) == d_) break;
            }
            return buf;
        }
        case Type::STRING: return s_;
        default: return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::VECTOR ? *vec_ : kEmptyVector;
}

const ValueMap& Value::asValueMap() const { return type_ == Type::MAP ? *map_ : kEmptyMap; }

ValueVector& Value::asValueVector() {
    // The old content is discarded. The conversion also guarantees that vec_ is set before it is
    // dereferenced.
    if (type_ != Type::VECTOR) *this = Value(ValueVector());
    return *vec_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) *this = Value(ValueMap());
    return *map_;
}

bool Value::operator==(const Value& o) const {
    // Comparing tags first ensures the union is read through the member both sides hold; integer 1
    // and double 1.0 differ here.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BOOLEAN: return b_ == o.b_;
        case Type::INTEGER: return i_ == o.i_;
        // NaN equals NaN here, so that a written and re-read value compares equal.
        case Type::DOUBLE: return d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_));
        case Type::STRING: return s_ == o.s_;
        case Type::VECTOR: return *vec_ == *o.vec_;
        case Type::MAP: return *map_ == *o.map_;
    }
    return false;
}

}  // namespace engine
