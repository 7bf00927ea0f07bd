// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/text.h"

namespace quorin {
namespace {

// The core's literals are GBK bytes; this fails if the build ever stops compiling them so.
TEST(Text, LiteralsAreGbk) {
    const Text notice = "公告：";
    EXPECT_EQ(notice.bytes(), std::string_view("\xB9\xAB\xB8\xE6\xA3\xBA"));
    EXPECT_EQ(Text("—").bytes(), std::string_view("\xA1\xAA"));
}

TEST(Text, BytesEndAtTheFirstZeroByte) {
    struct Case {
        Bytes bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {Bytes(), ""},          {Bytes("abc"), "abc"},           {Bytes("ab\0cd", 5), "ab"},
        {Bytes("\0cd", 3), ""}, {Bytes("line\r\n"), "line\r\n"},
    };
    for (const Case& c : cases) {
        const Text text = BytesToText(c.bytes);
        EXPECT_EQ(text.bytes(), c.text) << "bytes of size " << c.bytes.size();
        EXPECT_EQ(text.bytes().find('\0'), std::string_view::npos);
    }
}

TEST(Text, ConcatenationKeepsBytes) {
    EXPECT_EQ((Text("42") + "人与您同在").bytes(),
              std::string_view("42\xC8\xCB\xD3\xEB\xC4\xFA\xCD\xAC\xD4\xDA"));
}

}  // namespace
}  // namespace quorin
