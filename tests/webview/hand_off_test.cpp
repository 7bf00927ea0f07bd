// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QUrl>
#include <chrono>
#include <optional>
#include <vector>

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

// What a person does in the page, in order, and what the gate says of each hand-off asked for.
TEST(HandOffGate, OneHandOffForEachFreshInputInSight) {
    using Clock = HandOffGate::Clock;
    enum class Act { Fresh, Repeat, LeftSight, HandOff };
    struct Event {
        Clock::duration at;
        Act act;
        bool passes = false;  // for a hand-off
    };
    struct Case {
        const char* what;
        HandOffGate gate;
        std::vector<Event> events;
    };
    // Without its pace, to show that an input allows one hand-off whatever the pace.
    const HandOffGate unpaced(HandOffGate::kAfterInput, std::chrono::milliseconds(0));
    const Case cases[] = {
        {"no input", {}, {{1s, Act::HandOff, false}}},
        {"a click just before", {}, {{1s, Act::Fresh}, {1200ms, Act::HandOff, true}}},
        {"a click too long before", {}, {{1s, Act::Fresh}, {2501ms, Act::HandOff, false}}},
        {"a held key's repeats are no new input",
         {},
         {{0s, Act::Fresh},
          {100ms, Act::HandOff, true},
          {3000ms, Act::Repeat},
          {3100ms, Act::Repeat},
          {3200ms, Act::HandOff, false}}},
        {"a repeat alone", {}, {{0s, Act::Repeat}, {100ms, Act::HandOff, false}}},
        {"one for each input",
         unpaced,
         {{0s, Act::Fresh},
          {100ms, Act::HandOff, true},
          {200ms, Act::HandOff, false},
          {300ms, Act::Fresh},
          {400ms, Act::HandOff, true}}},
        {"one every kBetween, however many clicks",
         {},
         {{0s, Act::Fresh},
          {100ms, Act::HandOff, true},
          {2000ms, Act::Fresh},
          {2100ms, Act::HandOff, false},
          {3000ms, Act::Fresh},
          {3100ms, Act::HandOff, true}}},
        {"a hand-off refused leaves the input for the next",
         {},
         {{0s, Act::Fresh},
          {100ms, Act::HandOff, true},
          {2900ms, Act::Fresh},
          {3000ms, Act::HandOff, false},
          {3100ms, Act::HandOff, true}}},
        {"a click, then the page out of sight",
         {},
         {{0s, Act::Fresh}, {50ms, Act::LeftSight}, {100ms, Act::HandOff, false}}},
        {"a click once it is back in sight",
         {},
         {{0s, Act::Fresh},
          {50ms, Act::LeftSight},
          {500ms, Act::Fresh},
          {600ms, Act::HandOff, true}}},
    };
    const Clock::time_point t0{};
    for (const Case& c : cases) {
        HandOffGate gate = c.gate;
        for (const Event& event : c.events) {
            const Clock::time_point now = t0 + event.at;
            switch (event.act) {
                case Act::Fresh:
                    gate.input(now, HandOffGate::Input::Fresh);
                    break;
                case Act::Repeat:
                    gate.input(now, HandOffGate::Input::Repeat);
                    break;
                case Act::LeftSight:
                    gate.leftSight();
                    break;
                case Act::HandOff:
                    EXPECT_EQ(gate.pass(now), event.passes)
                        << c.what << ": the hand-off at "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(event.at).count()
                        << " ms";
                    break;
            }
        }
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
