#include "race/RaceUI.h"

#include "platform/core/Log.h"

namespace Zelvo {

rl::Handle<RaceUI> RaceUI::instance;

void RaceUI::Awake() { instance = this; }

void RaceUI::ShowRaceInfo(const std::string& info, float time, rl::Color colour) {
  raceInfoShown.push_back({info, time, colour});
  rl::Log(info);
}

}  // namespace Zelvo
