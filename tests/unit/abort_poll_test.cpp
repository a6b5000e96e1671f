// The scan's abort poll: where the host raises its events, a quiet answer stands until one is
// raised or a few polls have passed; without them every poll asks the line and the keyboard.
#include "listing/abort_poll.h"

#include <gtest/gtest.h>

#include "support/door_run.h"

namespace tovran {
namespace {

using testing::DoorOnFake;

// Polls until one finds something; how many it took.
int PollsUntilNotQuiet(AbortPoll& poll, int limit) {
  for (int n = 1; n <= limit; ++n) {
    if (!poll.Quiet()) return n;
  }
  return -1;
}

TEST(AbortPollTest, AQuietAnswerStandsUntilAnEventIsRaisedOrItsPollsHavePassed) {
  DoorOnFake f;
  f.OpenLine();
  PendingEvents events;
  f.door.platform.events = &events;
  AbortPoll poll(f.door);
  EXPECT_TRUE(poll.Quiet()) << "the first poll looks and finds nothing";

  // A byte that comes without an event is found within the polls a quiet answer stands for.
  f.fake.fossil.CallerTypes("x");
  const int found = PollsUntilNotQuiet(poll, 100);
  EXPECT_GT(found, 1);
  EXPECT_LE(found, 16);
  // A look that found something is made again at the next poll.
  EXPECT_FALSE(poll.Quiet());
  f.fake.fossil.PurgeInput(0);
  EXPECT_TRUE(poll.Quiet());

  // The end of a wait, a signal: the next poll looks.
  for (std::uint32_t raised : {PendingEvents::kLookAgain, PendingEvents::kSignal}) {
    f.fake.keyboard.Type("k");
    events.Raise(raised);
    EXPECT_FALSE(poll.Quiet()) << raised;
    EXPECT_EQ(events.Peek(), 0u) << "taken by the look";
    f.fake.keyboard.ReadKey();
    EXPECT_TRUE(poll.Quiet());
  }
  f.fake.process.stopRequested = true;
  events.Raise(PendingEvents::kSignal);
  EXPECT_FALSE(poll.Quiet()) << "a stop";
}

TEST(AbortPollTest, WithoutEventsEveryPollLooks) {
  DoorOnFake f;
  f.OpenLine();
  AbortPoll poll(f.door);
  EXPECT_TRUE(poll.Quiet());
  f.fake.fossil.CallerTypes("x");
  EXPECT_FALSE(poll.Quiet());
  f.fake.fossil.PurgeInput(0);
  EXPECT_TRUE(poll.Quiet());
  f.fake.keyboard.Type("k");
  EXPECT_FALSE(poll.Quiet());
}

}  // namespace
}  // namespace tovran
