// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/http/url_bytes.h"

namespace quorin {
namespace {

struct EncodeCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class PercentEncodeUrlBytesTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeUrlBytesTest, EncodesOnlyHighControlAndSpaceBytes) {
    EXPECT_EQ(PercentEncodeUrlBytes(GetParam().input), GetParam().expected);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentEncodeUrlBytesTest,
    ::testing::Values(
        EncodeCase{"Empty", "", ""},
        EncodeCase{"PlainAsciiUrlUnchanged",
                   "http://www.quorin.example:8080/a/b.txt?x=1&y=~_-.!*'();:@+$,/#frag",
                   "http://www.quorin.example:8080/a/b.txt?x=1&y=~_-.!*'();:@+$,/#frag"},
        EncodeCase{"GbkQuery", "/?\xBD\xDA\xC4\xBF\xD4\xA4\xB8\xE6", "/?%BD%DA%C4%BF%D4%A4%B8%E6"},
        EncodeCase{"GbkTrailByteInAsciiRangeKept", "/\x81\x40\xFE\x7E", "/%81@%FE~"},
        EncodeCase{"ExistingEscapesKept", "/a%20b/%41%e4?q=%25", "/a%20b/%41%e4?q=%25"},
        EncodeCase{"LonePercentKept", "/100%", "/100%"}, EncodeCase{"Space", "/a b", "/a%20b"},
        EncodeCase{"ControlBytes", "/\t\r\n\x01\x1F\x7F"sv, "/%09%0D%0A%01%1F%7F"},
        EncodeCase{"ZeroByte", "a\0b"sv, "a%00b"},
        EncodeCase{"BoundaryBytes", "\x20\x21\x7E\x7F\x80\xFF"sv, "%20!~%7F%80%FF"}),
    [](const ::testing::TestParamInfo<EncodeCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace quorin
