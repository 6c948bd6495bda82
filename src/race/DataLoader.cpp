#include "race/DataLoader.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceManager.h"

namespace Zelvo {

bool DataLoader::LevelRow(int level, LevelSettings& out) {
  if (level < 0 || level > 39) return false;
  if (level == 0)
    out = {2, 500};
  else if (level == 1)
    out = {3, 500};
  else if (level <= 3)
    out = {4, 500};
  else if (level <= 7)
    out = {5, 500};
  else if (level <= 17)
    out = {6, 600};
  else if (level <= 20)
    out = {6, 700};
  else if (level <= 27)
    out = {5, 700};
  else if (level <= 38)
    out = {6, 800};
  else
    out = {6, 1000};
  return true;
}

void DataLoader::LoadRacePreferences() {
  RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  rl::PrefStore& prefs = rl::PrefStore::Instance();

  rl::Log("Instanciating Player Bike ......;;;;;;;;;;;;;;;;;;;;;;;;");
  int bike = prefs.GetInt(rl::keys::CurrentBike, 0);
  rl::Log("Loading Player Vehicle : " + std::to_string(bike));
  // A stored bike the scene's list does not have (a catalogue that shrank, a damaged store) races
  // the first bike rather than leaving the grid without a player.
  if (bike < 0 || bike >= int(BikeNames.size())) {
    rl::Log("Stored bike " + std::to_string(bike) + " has no entry in BikeNames; racing bike 0");
    bike = 0;
  }
  race->playerCar = nullptr;
  if (!BikeNames.empty()) race->playerCar = rl::Resources::Load(ResourceFolder + BikeNames[size_t(bike)]);

  if (prefs.HasKey(rl::keys::PlayerName)) {
    const std::string name = rl::career::PlayerName(prefs, "");
    if (!name.empty()) {
      rl::Log("Loading Player Name : " + name);
      race->playerName = name;
    }
  }

  LevelSettings row{};
  if (!LevelRow(rl::career::CurrentLevel(prefs), row)) return;
  race->totalLaps = 1;
  race->totalRacers = row.totalRacers;
  race->aiDifficulty = AiDifficulty::Hard;
  race->_raceType = RaceType::Circuit;
  // The first-place reward needs a first entry; a scene without one gets it here.
  if (race->raceRewards.empty()) race->raceRewards.emplace_back();
  race->raceRewards.front().currency = row.firstPlaceReward;
}

}  // namespace Zelvo
