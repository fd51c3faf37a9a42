/*
 * Checks how displayValue turns stored integers into text for money, rate and integer columns.
 */
#include <gtest/gtest.h>

#include "core/data/doclist.h"

namespace korvane {
namespace {

// Money and rates are ten-thousandths shown with at least two decimals: 8000 as 0.80, but 1250 as
// 0.125 and -1 as -0.0001; thousands adds separators, and a null value shows empty.
TEST(ListDisplay, AmountsAndRatesShowAtLeastTwoDecimals) {
    struct Case {
        Value value;
        ValueType type;
        bool thousands;
        std::string shown;
    };
    const Case cases[] = {
        {Value(0LL), ValueType::Money, false, "0.00"},
        {Value(12345678900LL), ValueType::Money, true, "1,234,567.89"},
        {Value(0LL), ValueType::Rate, false, "0.00"},
        {Value(8000LL), ValueType::Rate, false, "0.80"},
        {Value(1250LL), ValueType::Rate, false, "0.125"},
        {Value(15000LL), ValueType::Rate, false, "1.50"},
        {Value(20000LL), ValueType::Rate, false, "2.00"},
        {Value(-1LL), ValueType::Rate, false, "-0.0001"},
        {Value(5LL), ValueType::Int, false, "5"},
        {Value(), ValueType::Money, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayValue(c.value, c.type, c.thousands), c.shown) << c.shown;
}

} // namespace
} // namespace korvane
