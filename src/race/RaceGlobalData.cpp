#include "race/RaceGlobalData.h"

rl::Handle<RaceGlobalData> RaceGlobalData::_racesStartUp;

void RaceGlobalData::Awake() {
  if (!_racesStartUp) _racesStartUp = this;
}
