/*
 * Reads the selected bike's stored speed and handling level once and writes them into the
 * BikeControl on the same object, if there is one.
 */
#include "racing/bike/PlayerSpeedManager.h"

#include <algorithm>

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "racing/bike/BikeControl.h"

using namespace rl;

namespace redline::racing {

void PlayerSpeedManager::Start() {
  _bikeControl = GetComponent<BikeControl>();
  PrefStore& prefs = PrefStore::Instance();
  BikeIndex = prefs.GetInt(keys::CurrentBike, 0);
  const int stored = prefs.GetInt(keys::Speed(BikeIndex), 70);
  const int handling = prefs.GetInt(keys::HandlingLevel(BikeIndex), 1);
  if (BikeControl* bike = _bikeControl.get()) {
    bike->bikeSetting.LimitForwardSpeed = float(stored);
    bike->SetSideGrip(SideGripForLevel(handling));
  }
}

float PlayerSpeedManager::SideGripForLevel(int handlingLevel) noexcept {
  // Level 1 gives 1 and level 3 gives 1.3; levels below 1 count as 1, so the factor never drops
  // under 1.
  return 1.0f + kGripPerHandlingStep * float(std::max(handlingLevel - 1, 0));
}

}  // namespace redline::racing
