/*
 * Logs through the static Analytics call and through an AnalyticsSink directly, then reads back
 * what the sink kept. The static call leaves a record only while a World holding a sink exists.
 */
#include <gtest/gtest.h>

#include "platform/ads/AnalyticsSink.h"

namespace rl::test {
namespace {

TEST(AnalyticsSink, KeepsWhatTheGameReportedAndForwardsNothing) {
  Analytics::LogEvent("App Open");  // no World: nothing happens
  World world;
  Analytics::LogEvent("App Open");  // no sink in this World: nothing happens
  AnalyticsSink& sink = world.AddSystem<AnalyticsSink>();
  Analytics::LogEvent("App Open");
  world.RunFrames(2, 0.02);
  Analytics::LogEvent("complete_lvl_1");
  Analytics::LogEvent("coins", 50);
  // Three, because the two calls made before the sink existed were not queued for it.
  ASSERT_EQ(sink.events().size(), 3u);
  EXPECT_EQ(sink.events()[0].name, "App Open");
  EXPECT_FALSE(sink.events()[0].value);
  EXPECT_EQ(sink.events()[1].frame, 2);
  EXPECT_DOUBLE_EQ(*sink.events()[2].value, 50);
  EXPECT_EQ(sink.Count("complete_lvl_1"), 1);
}

TEST(AnalyticsSink, DropsTheOldestEventsBeyondItsCapacity) {
  World world;
  AnalyticsSink& sink = world.AddSystem<AnalyticsSink>();
  sink.capacity = 3;
  // Five events into room for three: numbers 0 and 1 fall out, leaving 2 at the front.
  for (int i = 0; i < 5; ++i) sink.LogEvent("fail_lvl_" + std::to_string(i));
  ASSERT_EQ(sink.events().size(), 3u);
  EXPECT_EQ(sink.events().front().name, "fail_lvl_2");
  sink.Clear();
  EXPECT_TRUE(sink.events().empty());
}

}  // namespace
}  // namespace rl::test
