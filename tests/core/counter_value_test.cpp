// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "portal/handlers.h"

namespace quorin {
namespace {

struct Case {
    std::string name;
    std::string page;
    std::string value;
};

// The count follows the first "none>" and ends at the next "<". Without the marker the page
// loses its first three bytes instead. Conversion: leading blanks skipped, optional sign,
// digits up to the first non-digit, saturated to 32 bits, 0 when no number starts the text.
TEST(ExtractCounterValue, Cases) {
    const Case cases[] = {
        {"digits then markup", "<span style=\"display:none>357</span><b>x</b>", "357"},
        {"letters", "<p style=display:none>abc</p>", "0"},
        {"no marker drops three bytes", "xy 77<b>", "77"},
        {"no marker, digits at the start are lost", "12345<b>", "45"},
        {"page ends at the marker", "display:none>", "0"},
        {"less-than right after the marker", "none><", "0"},
        {"no less-than after the marker", "none>123", "0"},
        {"leading zeros", "none>007<", "7"},
        {"first marker wins", "none>1<none>2<", "1"},
        {"empty page", "", "0"},
        {"marker at the very start", "none>9<", "9"},
        {"plus sign", "none>+12<", "12"},
        {"minus sign", "none>-12<", "-12"},
        {"leading blanks", "none> \t 8<", "8"},
        {"fraction dropped", "none>3.99<", "3"},
        {"negative fraction toward zero", "none>-3.99<", "-3"},
        {"exponent not read", "none>1e3<", "1"},
        {"int32 max", "none>2147483647<", "2147483647"},
        {"beyond 32 bits saturates", "none>4294967296<", "2147483647"},
        {"far beyond 32 bits", "none>99999999999999999999999<", "2147483647"},
        {"int32 min", "none>-2147483648<", "-2147483648"},
        {"below int32 min saturates", "none>-2147483649<", "-2147483648"},
        {"digits then garbage", "none>12abc<", "12"},
        {"sign alone", "none>-<", "0"},
        {"GBK bytes after the marker", "none>\xC8\xCB<", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractCounterValue(Text(std::string_view(c.page))).bytes(), c.value) << c.name;
}

}  // namespace
}  // namespace quorin
