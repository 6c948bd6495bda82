// The rivals' bikes in a real race, as a player hears and sees them: engines that run, crash
// sounds through the race's sound manager, nitro taken on the track's nitro pads, and the wheels'
// surface effects laying skid marks into the shared ring.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/Wheels.h"

namespace {

using wholegame::HarnessOptions;
using wholegame::RaceHarness;

// What the rivals did over a race, gathered frame by frame.
struct RivalWatch {
  int rivals = 0;
  int enginesRunning = 0;  // rivals whose engine loop plays, with a clip, after "GO!"
  int nitroBurns = 0;      // frames in which a rival's nitro loop played
  float lowestReserve = 1;
  int crashSounds = 0;  // one-shot crash sounds seen (objects, counted once each)
  int wheelsOnMarkingSurface = 0;
  int wheelsSmoking = 0;  // wheel-frames with the current surface's skid particles in the air
  std::vector<rl::SlotId> seenOneShots;
};

void Watch(RaceHarness& h, RivalWatch& w) {
  for (Zelvo::Motorbike_Controller* bike : h.world().FindObjectsOfType<Zelvo::Motorbike_Controller>()) {
    w.lowestReserve = std::min(w.lowestReserve, bike->nitroCapacity);
    if (const rl::AudioSource* nitro = bike->nitroAudioSource.get();
        nitro && nitro->clip && nitro->isPlaying())
      ++w.nitroBurns;
    for (const auto& wheel : bike->wheelsComponent)
      if (wheel) {
        if (wheel->useSkidmarks) ++w.wheelsOnMarkingSurface;
        if (const rl::ParticleSystem* ps = wheel->particleToEmit.get(); ps && ps->particleCount() > 0)
          ++w.wheelsSmoking;
      }
  }
  for (rl::AudioSource* s : h.world().FindObjectsOfType<rl::AudioSource>())
    if (s->gameObject().name() == "One shot audio" && s->clip) {
      const rl::SlotId id = s->gameObject().id();
      if (std::find(w.seenOneShots.begin(), w.seenOneShots.end(), id) == w.seenOneShots.end()) {
        w.seenOneShots.push_back(id);
        ++w.crashSounds;
      }
    }
}

TEST(RivalEffects, RivalsSoundTakeNitroAndMarkTheRoadInARace) {
  RaceHarness h(HarnessOptions{.seed = 7, .frameTime = 1.0 / 30.0, .belowTrackEvery = 30});
  h.SetCareer(11, 11, 0);  // a full field of six on GameScene4, three nitro pads
  ASSERT_TRUE(h.LoadLevel(11));
  ASSERT_TRUE(h.RunToGreen(60, /*skipIntro=*/true));
  h.RunFrames(10);

  RivalWatch w;
  for (Zelvo::Motorbike_Controller* bike : h.world().FindObjectsOfType<Zelvo::Motorbike_Controller>()) {
    ++w.rivals;
    const rl::AudioSource* engine = bike->engineAudioSource.get();
    if (engine && engine->clip && engine->isPlaying() && engine->loop) ++w.enginesRunning;
  }
  EXPECT_EQ(w.rivals, 5);
  EXPECT_EQ(w.enginesRunning, w.rivals) << "a rival's engine is silent";

  h.onFrame = [&] { Watch(h, w); };
  ASSERT_TRUE(h.RunToFinish(400));
  h.onFrame = nullptr;

  EXPECT_LT(w.lowestReserve, 1.0f) << "no rival burnt nitro";
  EXPECT_GT(w.nitroBurns, 0) << "no rival's nitro was heard";
  EXPECT_GT(w.crashSounds, 0) << "no rival's hard contact was heard";
  EXPECT_GT(w.wheelsOnMarkingSurface, 0) << "no rival wheel recognised the road";
  EXPECT_GT(w.wheelsSmoking, 0) << "no rival wheel threw up smoke or dust";
  const Zelvo::Skidmark* ring = h.world().FindObjectOfType<Zelvo::Skidmark>();
  ASSERT_NE(ring, nullptr);
  EXPECT_GT(ring->markIndex, 0) << "the shared skid ring never advanced";
}

}  // namespace
