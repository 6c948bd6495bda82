// The chosen rider and helmet on the player's bike in every race scene: the rider model wears the
// stored rider's look from the director's list and the stored helmet, whatever bike races.
#include <string>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshRenderer.h"
#include "race/RaceGlobalData.h"

namespace wholegame {
namespace {

namespace keys = rl::keys;

// Bike, rider and helmet are the numbers stored in the prefs; rider also indexes the director's
// material list, and helmet picks the model's child, so 3 means "Helmet3".
struct Look {
  int level, bike, rider, helmet;
};

TEST(WardrobeRace, ThePlayersRiderWearsTheStoredRiderAndHelmetInEveryRaceScene) {
  // Each bike, rider and helmet number from 0 to 4 appears once. Rider and helmet differ in the
  // first four rows, so reading one key in place of the other would show.
  const Look cases[] = {{0, 0, 2, 3}, {1, 1, 4, 1}, {2, 2, 1, 4}, {3, 3, 3, 2}, {4, 4, 0, 0}};
  for (const Look& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", bike " + std::to_string(c.bike));
    rl::LogCapture log(false);
    RaceHarness h({.seed = 5});
    h.SetCareer(c.level, c.level, 0);
    // The choices must be stored before LoadLevel, so that the scene finds them when it starts.
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    prefs.SetInt(keys::CurrentBike, c.bike);
    prefs.SetInt(keys::CurrentCharacter, c.rider);
    prefs.SetInt(keys::CurrentHelmet, c.helmet);
    ASSERT_TRUE(h.LoadLevel(c.level));
    h.RunFrames(3);
    rl::GameObject* bike = h.world().FindWithTag("Player");
    ASSERT_NE(bike, nullptr);
    const rl::Transform* model = bike->transform().Find("RiderModel");
    ASSERT_NE(model, nullptr);
    const auto* body = model->gameObject().GetComponent<rl::MeshRenderer>();
    ASSERT_NE(body, nullptr);
    const auto& looks = h.director()->_CharacterMaterials;
    // Stops the test before a shorter list could be indexed out of range below.
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_EQ(body->sharedMaterial, looks[size_t(c.rider)]);
    for (int other = 0; other < 5; ++other) {
      if (other == c.rider) continue;
      // Separate materials could still look alike, so the colours are compared too.
      EXPECT_NE(looks[size_t(other)]->color, looks[size_t(c.rider)]->color);
    }
    for (int helmet = 0; helmet < 5; ++helmet) {
      const rl::Transform* lid = model->Find("Helmet" + std::to_string(helmet));
      ASSERT_NE(lid, nullptr);
      // Checks the hidden helmets as well: with 3 stored, 0, 1, 2 and 4 must be off.
      EXPECT_EQ(lid->gameObject().activeSelf(), helmet == c.helmet) << "helmet " << helmet;
    }
  }
}

TEST(WardrobeRace, AStoredRiderTheRaceHasNoLookForKeepsThePlainModel) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 5});
  h.SetCareer(0, 0, 0);
  // Valid looks run from 0 to 4, so 7 has no entry.
  rl::PrefStore::Instance().SetInt(keys::CurrentCharacter, 7);
  ASSERT_TRUE(h.LoadLevel(0));
  h.RunFrames(3);
  const rl::Transform* model = h.world().FindWithTag("Player")->transform().Find("RiderModel");
  ASSERT_NE(model, nullptr);
  const auto* body = model->gameObject().GetComponent<rl::MeshRenderer>();
  ASSERT_NE(body, nullptr);
  // Any material will do here; the log line shows that the stored number was rejected.
  EXPECT_NE(body->sharedMaterial, nullptr);
  EXPECT_TRUE(log.Contains("CharacterScript: no rider look 7 on RiderModel"));
}

}  // namespace
}  // namespace wholegame
