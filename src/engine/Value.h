#pragma once
// The platform's variant value: null, bool, 64-bit integer, double, text, list and
// dictionary. Conversions never fail: a value that has no sensible reading in the
// asked-for kind yields that kind's default (false, 0, "", empty container).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    Value(bool v);
    Value(int v);
    Value(unsigned v);
    Value(long v);
    Value(long long v);
    // Stored as a signed 64-bit integer; values above its range are clamped to it.
    Value(unsigned long v);
    Value(unsigned long long v);
    Value(float v);
    Value(double v);
    Value(const char* v);  // nullptr gives the null value
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    bool isNumber() const { return type_ == Type::INTEGER || type_ == Type::DOUBLE; }

    // Numbers read as non-zero; texts "true"/"yes"/"1" (any case) read as true.
    bool asBool() const;
    // Texts are parsed as base 10 (the whole text, else 0); doubles are truncated and
    // clamped to the target range.
    int asInt() const;
    int64_t asInt64() const;
    unsigned asUnsignedInt() const;
    double asDouble() const;
    // Numbers in their shortest round-trip decimal form, bools as "true"/"false",
    // null and containers as "".
    std::string asString() const;
    // The held container, or an empty one for every other kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();  // turns a non-vector into an empty vector first
    ValueMap& asValueMap();        // turns a non-map into an empty map first

    // Same kind and same content; containers compare deeply. An integer never equals
    // a double, so a value written as one kind reads back as the same kind.
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    void reset();
    void copyFrom(const Value& o);
    void moveFrom(Value& o) noexcept;

    Type type_ = Type::NONE;
    union {
        bool b_;
        int64_t i_;
        double d_;
    };
    std::string s_;
    std::unique_ptr<ValueVector> vec_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
