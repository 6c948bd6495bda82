// Shared set-up for the racing tests: a world with a race manager and helpers to lay out routes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/RankManager.h"
#include "racing/WaypointCircuit.h"

namespace racing_test {

inline void ExpectVec(const rl::Vector3& actual, const rl::Vector3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class RaceWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    rl::PrefStore::Instance() = rl::PrefStore();
    // Handles carry no World identity: one kept from an earlier test's World could resolve to an
    // unrelated component of this one, so the shared instances start empty.
    Zelvo::RaceManager::instance = nullptr;
    Zelvo::RankManager::instance = nullptr;
    Zelvo::RaceUI::instance = nullptr;
    redline::race::RaceGlobalData::_racesStartUp = nullptr;
  }
  void TearDown() override { world.UnloadScene(); }

  Zelvo::RaceManager& AddRaceManager() {
    rl::GameObject& go = world.CreateObject("RaceManager");
    return go.AddComponent<Zelvo::RaceManager>();
  }

  // A circuit through the given waypoints (world positions), in order.
  Zelvo::WaypointCircuit& AddCircuit(std::initializer_list<rl::Vector3> positions) {
    rl::GameObject& route = world.CreateObject("Route");
    route.SetActive(false);  // the waypoints must be in place before the circuit caches them
    auto& circuit = route.AddComponent<Zelvo::WaypointCircuit>();
    int k = 0;
    for (const rl::Vector3& p : positions) {
      rl::GameObject& wp = world.CreateObject("Waypoint" + std::to_string(k++), &route.transform());
      wp.transform().set_position(p);
      circuit.waypointList.items.emplace_back(wp.transform());
    }
    route.SetActive(true);
    return circuit;
  }

  rl::World world;
};

}  // namespace racing_test
