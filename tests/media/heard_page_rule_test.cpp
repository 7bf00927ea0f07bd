// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/web/heard_page.h"

namespace quorin {
namespace {

// Pages: 0 the live channel, 1 the programme guide, 2 an advert with sound.
struct Case {
    const char* name;
    int shown;
    int left;
    int before;
    std::vector<int> audible;  // 1: the page plays sound
    int heard;
};

// clang-format off
const Case kCases[] = {
    // name                                          shown left before audible    heard
    {"channel in view, playing",                     0,    -1,  -1,    {1, 0, 0},  0},
    {"channel in view, not started yet",             0,    -1,  -1,    {0, 0, 0},  0},
    {"guide in view, channel left playing",          1,    0,   0,     {1, 0, 0},  0},
    {"advert in view plays over the channel left",   2,    0,   0,     {1, 0, 1},  2},
    {"guide in view, advert left playing",           1,    2,   2,     {1, 0, 1},  2},
    {"advert left playing, then it ends",            1,    2,   2,     {1, 0, 0},  2},
    {"channel left, paused: still the one acted on", 1,    0,   0,     {0, 0, 0},  0},
    {"channel left, a never-left page plays",        1,    0,   0,     {0, 0, 1},  0},
    {"window minimised, channel left playing",       -1,   0,   0,     {1, 0, 0},  0},
    {"nothing in view, nothing heard",               -1,   -1,  -1,    {0, 0, 1}, -1},
    {"left page gone (out of range)",                1,    7,   -1,    {1, 0, 0},  1},
    {"no pages",                                     -1,   -1,  -1,    {},        -1},
};
// clang-format on

TEST(PickHeardPage, Table) {
    for (const Case& c : kCases) {
        bool audible[8] = {};
        for (std::size_t i = 0; i < c.audible.size(); ++i) audible[i] = c.audible[i] != 0;
        EXPECT_EQ(PickHeardPage(c.shown, c.left, c.before,
                                std::span<const bool>(audible, c.audible.size())),
                  c.heard)
            << c.name;
    }
}

// With the window's sound on, the page heard alone is unmuted; with it off, none is.
TEST(MutedPages, Table) {
    struct MutedCase {
        const char* name;
        std::size_t pages;
        int heard;
        bool soundOff;
        std::vector<bool> muted;
    };
    const MutedCase cases[] = {
        {"sound on: all but the heard page", 3, 1, false, {true, false, true}},
        {"sound on, the first page heard", 3, 0, false, {false, true, true}},
        {"sound off: the heard page too", 3, 1, true, {true, true, true}},
        {"sound on, nothing heard", 3, -1, false, {true, true, true}},
        {"sound on, heard page gone", 2, 2, false, {true, true}},
        {"one page, sound off", 1, 0, true, {true}},
        {"one page, sound on", 1, 0, false, {false}},
        {"no pages", 0, -1, true, {}},
    };
    for (const MutedCase& c : cases)
        EXPECT_EQ(MutedPages(c.pages, c.heard, c.soundOff), c.muted) << c.name;
}

}  // namespace
}  // namespace quorin
