/*
 * Reads the selected bike's index, then the speed stored under that index, and writes it into the
 * BikeControl on the same object.
 */
#include "racing/bike/PlayerSpeedManager.h"

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "racing/bike/BikeControl.h"

using namespace rl;

void PlayerSpeedManager::Start() {
  _bikeControl = GetComponent<BikeControl>();
  PrefStore& prefs = PrefStore::Instance();
  BikeIndex = prefs.GetInt(keys::CurrentBike, 0);
  const int stored = prefs.GetInt(keys::Speed(BikeIndex), 70);
  if (BikeControl* bike = _bikeControl.get()) bike->bikeSetting.LimitForwardSpeed = float(stored);
}
