// Scene files can name the racing components and their fields.
#include <gtest/gtest.h>

#include "platform/data/Reflection.h"
#include "racing/RacingTypes.h"

using namespace redline::racing;

namespace {

// Registers the racing types and looks them up by the strings that scene files use, so renaming a
// component, field or operation without its registered name breaks this test.
TEST(RacingTypes, ComponentsAndSceneFieldsAreRegistered) {
  RegisterRacingTypes();
  const rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  const rl::ComponentType* circuit = r.Find("WaypointCircuit");
  ASSERT_NE(circuit, nullptr);
  EXPECT_NE(circuit->FindField("waypointList"), nullptr);
  const rl::ComponentType* stats = r.Find("Statistics");
  ASSERT_NE(stats, nullptr);
  EXPECT_NE(stats->FindField("racerDetails"), nullptr);
  EXPECT_NE(stats->FindOperation("NewLap"), nullptr);
  // The name is added to the failure message, since the loop shares one check.
  for (const char* name : {"ProgressTracker", "RankManager", "Checkpoint", "TimeCounter", "CheckPoints"})
    EXPECT_NE(r.Find(name), nullptr) << name;
  EXPECT_NE(r.Find("TimeCounter")->FindField("Total_Lap"), nullptr);
}

}  // namespace
