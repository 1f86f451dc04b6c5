/*
 * Pins down how the variant type converts, compares and copies. Conversions never fail: a table
 * runs values of different kinds through the getters, and what cannot be converted gives false,
 * zero or empty text, while numbers out of range clamp to the nearest limit. Equality demands the
 * same kind as well as the same content, and the later tests rely on it to show that copies are
 * deep and that moves leave null behind.
 */
#include "engine/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

TEST(ValueTest, ConversionsFallBackToDefaults) {
    struct Case {
        Value v;
        bool b;
        int i;
        int64_t i64;
        double d;
        std::string s;
    };
    // 2^40 = 1099511627776 fits in int64 but not in int, so asInt() must clamp to 2147483647 where
    // plain truncation would give 0.
    const int64_t big = int64_t{1} << 40;
    const Case cases[] = {
        {Value(), false, 0, 0, 0.0, ""},
        {Value(true), true, 1, 1, 1.0, "true"},
        {Value(false), false, 0, 0, 0.0, "false"},
        {Value(-7), true, -7, -7, -7.0, "-7"},
        {Value(big), true, std::numeric_limits<int>::max(), big, static_cast<double>(big), "1099511627776"},
        {Value(2.75), true, 2, 2, 2.75, "2.75"},
        {Value(-1e30), true, std::numeric_limits<int>::min(), std::numeric_limits<int64_t>::min(), -1e30, "-1e+30"},
        {Value(std::nan("")), true, 0, 0, std::nan(""), "nan"},
        {Value("42"), false, 42, 42, 42.0, "42"},
        {Value("TRUE"), true, 0, 0, 0.0, "TRUE"},
        {Value("4x"), false, 0, 0, 0.0, "4x"},
        {Value(""), false, 0, 0, 0.0, ""},
        {Value("99999999999999999999"), false, std::numeric_limits<int>::max(),
         std::numeric_limits<int64_t>::max(), 1e20, "99999999999999999999"},
        {Value(ValueVector{Value(1)}), false, 0, 0, 0.0, ""},
        {Value(ValueMap{{"a", Value(1)}}), false, 0, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(c.v.asBool(), c.b);
        EXPECT_EQ(c.v.asInt(), c.i);
        EXPECT_EQ(c.v.asInt64(), c.i64);
        // NaN is unequal even to itself, so EXPECT_DOUBLE_EQ would fail on a correct result.
        if (std::isnan(c.d))
            EXPECT_TRUE(std::isnan(c.v.asDouble()));
        else
            EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
        EXPECT_EQ(c.v.asString(), c.s);
    }
    // Negative numbers clamp to 0; a plain cast would wrap -3 to 4294967293.
    EXPECT_EQ(Value(-3).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(size_t{7}), Value(7));
    // 2^64 - 1 does not fit in a signed 64-bit integer and clamps to the maximum; a plain cast
    // would give -1.
    EXPECT_EQ(Value(~uint64_t{0}).asInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Value(0.1).asString(), "0.1");  // shortest form that reads back exactly
    EXPECT_EQ(Value(0.1).asString().size(), 3u);
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
}

TEST(ValueTest, EqualityIsByKindAndDeepContent) {
    EXPECT_EQ(Value(), Value::Null);
    EXPECT_NE(Value(), Value(""));
    // Numbers of different kinds are not promoted before comparing, unlike 1 == 1.0 in C++.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    ValueMap a{{"list", Value(ValueVector{Value(1), Value("x"), Value()})}, {"n", Value()}};
    ValueMap b = a;
    EXPECT_EQ(Value(a), Value(b));
    // Swaps the nested null for empty text in b alone. The values now differ just in the kind of
    // one element two levels down, which a shallow comparison, or one by text, would miss.
    b["list"].asValueVector()[2] = Value("");
    EXPECT_NE(Value(a), Value(b));
}

TEST(ValueTest, CopiesAreIndependentAndSelfAssignmentFromChildIsSafe) {
    Value outer(ValueMap{{"inner", Value(ValueMap{{"k", Value(5)}})}});
    Value copy = outer;
    // Writes through references two maps deep, so a copy that shared its inner map with outer
    // would change outer to 6 as well.
    copy.asValueMap()["inner"].asValueMap()["k"] = Value(6);
    EXPECT_EQ(outer.asValueMap().at("inner").asValueMap().at("k"), Value(5));

    // Assigning a value from inside itself must copy before the old content goes.
    outer = outer.asValueMap().at("inner");
    EXPECT_EQ(outer, Value(ValueMap{{"k", Value(5)}}));

    Value moved = std::move(copy);
    // Reading a moved-from value is deliberate: the type promises null here, more than the "valid
    // but unspecified" state of standard library types.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueMap().size(), 1u);

    Value n(5);
    n.asValueMap()["x"] = Value(1);  // a mutable map view replaces the integer
    EXPECT_EQ(n.getType(), Value::Type::MAP);
}
