// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QUrl>
#include <chrono>

#include "platform/web/hand_off.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

TEST(HandOffGate, OnlyJustAfterAPersonAndNotTwiceAtOnce) {
    using Clock = HandOffGate::Clock;
    const Clock::time_point t0{};
    struct Step {
        const char* what;
        std::optional<Clock::duration> input;  // a click at t0 + this, before the hand-off
        Clock::duration at;                    // the hand-off, at t0 + this
        bool passes;
    };
    const Step steps[] = {
        {"nobody clicked", std::nullopt, 10s, false},
        {"a click just before", 10s, 10s + 200ms, true},
        {"again at once, after another click", 11s, 11s + 100ms, false},
        {"a click long before", 11s, 14s, false},
        {"a click, the last hand-off far enough back", 14s, 14s + 1500ms, true},
        {"a click after the hand-off asked", 20s + 100ms, 20s, false},
    };
    HandOffGate gate;
    for (const Step& step : steps) {
        if (step.input) gate.input(t0 + *step.input);
        EXPECT_EQ(gate.pass(t0 + step.at), step.passes) << step.what;
    }
}

TEST(PlainMailto, KeepsTheRecipientsSubjectAndBodyOnly) {
    struct Case {
        const char* asked;
        const char* handed;
    };
    const Case cases[] = {
        {"mailto:tv@quorin.test", "mailto:tv@quorin.test"},
        {"mailto:tv@quorin.test?subject=Hi%20there&body=A%26B",
         "mailto:tv@quorin.test?subject=Hi%20there&body=A%26B"},
        {"mailto:tv@quorin.test?attach=/home/me/.ssh/id_rsa&bcc=x@evil.test&subject=s",
         "mailto:tv@quorin.test?subject=s"},
        {"mailto:?to=a@quorin.test&cc=b@quorin.test&X-Header=1",
         "mailto:?to=a@quorin.test&cc=b@quorin.test"},
        {"mailto:tv@quorin.test?Attachment=%2Fetc%2Fpasswd", "mailto:tv@quorin.test"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainMailto(QUrl(QString::fromLatin1(c.asked))).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.handed))
            << c.asked;
}

}  // namespace
}  // namespace quorin
