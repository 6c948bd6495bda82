// Quick play's race scene as the game loads it: the bike stands on the chosen level's start facing
// along the road, whatever the frame time of the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RaceHarness.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace wholegame {
namespace {

// The road's heading at the route node nearest `at`: towards the next node, degrees.
float RoadHeadingAt(rl::Transform& route, const rl::Vector3& at) {
  const int n = route.childCount();
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (glm::length(route.GetChild(i)->position() - at) < glm::length(route.GetChild(best)->position() - at))
      best = i;
  const rl::Vector3 d = route.GetChild((best + 1) % n)->position() - route.GetChild(best)->position();
  return glm::degrees(std::atan2(d.x, d.z));
}

TEST(QuickPlayStart, TheBikeFacesAlongTheRoadOnEveryLevel) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    RaceHarness h({.seed = 3});
    rl::PrefStore::Instance().SetInt(rl::keys::selectedEnvironment, 0);
    rl::PrefStore::Instance().SetInt(rl::keys::selectedLevel, level);
    ASSERT_TRUE(h.LoadScene("Completeplayer"));
    h.RunFrames(30);
    rl::GameObject* bike = h.world().FindWithTag("Player");
    rl::GameObject* route = h.world().Find("Path");
    ASSERT_TRUE(bike && route);
    const rl::Vector3 nose = bike->transform().forward();
    const float heading = glm::degrees(std::atan2(nose.x, nose.z));
    EXPECT_LT(std::fabs(rl::Mathf::DeltaAngle(RoadHeadingAt(route->transform(), bike->transform().position()),
                                              heading)),
              15.0f);
  }
}

// The intro's fly-by over the first environment stays clear of its drifting clouds: the camera
// never comes within 20 m of a cloud's surface (it flew through one, filling the view with white).
TEST(QuickPlayStart, TheIntroFliesClearOfTheClouds) {
  RaceHarness h({.seed = 3});
  rl::PrefStore::Instance().SetInt(rl::keys::selectedEnvironment, 0);
  rl::PrefStore::Instance().SetInt(rl::keys::selectedLevel, 4);
  ASSERT_TRUE(h.LoadScene("Completeplayer"));
  h.Frame();
  rl::GameObject* camera = h.world().Find("RaceRig/RaceCameras/IntroCam");
  rl::GameObject* clouds = h.world().Find("Environments/Environment1/Clouds");
  ASSERT_TRUE(camera && clouds && clouds->activeInHierarchy());
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    const rl::Vector3 eye = camera->transform().position();
    for (int c = 0; c < clouds->transform().childCount(); ++c) {
      const rl::Transform& cloud = *clouds->transform().GetChild(c);
      // A sphere mesh scaled into an ellipsoid: how far outside it the eye is, roughly, in metres.
      const rl::Vector3 half = cloud.lossyScale() * 0.5f, d = eye - cloud.position();
      const float k = glm::length(d / half);
      closest = std::min(closest, (k - 1) * glm::length(d) / std::max(k, 1e-3f));
    }
    h.Frame();
  }
  EXPECT_GT(closest, 20.0f);
}

}  // namespace
}  // namespace wholegame
