/*
 * Fills the registry that scene files are read against by handing it to the subsystems'
 * registration functions in turn. The platform's types go in first and the game's follow. The last
 * step is not registration: it stores a function pointer in a static of BikeControl, so the bike
 * asks for the current state of the sound switch through that pointer instead of holding a copy of
 * it.
 */
#include "game/GameTypes.h"

#include "ads/AdsTypes.h"
#include "audio_settings/AudioSettingsTypes.h"
#include "audio_settings/SoundXYZ.h"
#include "content/ContentTypes.h"
#include "game/PlatformTypes.h"
#include "garage/GarageTypes.h"
#include "menus/MenuTypes.h"
#include "menus/QuickPlayTypes.h"
#include "platform/data/Reflection.h"
#include "presentation/PresentationTypes.h"
#include "progress/ProgressTypes.h"
#include "race/RaceTypes.h"
#include "racing/RacingTypes.h"
#include "racing/bike/BikeControl.h"
#include "racing/bike/BikeTypes.h"
#include "racing/opponents/OpponentTypes.h"

using namespace redline::race;

using namespace redline::presentation;

using namespace redline::racing;

using namespace redline::garage;

using namespace redline::menus;

using namespace redline::progress;

using namespace redline::ads;

using namespace redline::audio_settings;

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry) {
  // Engine types first: the game's records and components refer to them.
  RegisterPlatformTypes(registry);
  // Unlike its neighbours, this call takes no registry, so passing another registry to this
  // function does not redirect it.
  RegisterRacingTypes();
  RegisterOpponentTypes(registry);
  RegisterBikeTypes(registry);
  RegisterPresentationTypes(registry);
  RegisterAudioSettingsTypes(registry);
  RegisterAdsTypes(registry);
  RegisterMenuTypes(registry);
  RegisterQuickPlayTypes(registry);
  RegisterProgressTypes(registry);
  RegisterGarageTypes(registry);
  RegisterRaceTypes(registry);
  RegisterContentTypes(registry);
  // The player's bike stays silent while the sound switch is off.
  BikeControl::soundMuted = &SoundXYZ::IsSoundMuted;
}

}  // namespace redline
