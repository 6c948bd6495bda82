#include "garage/CharacterScript.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshRenderer.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

namespace redline::garage {

void CharacterScript::Start() {
  CurrentCharacter = rl::PrefStore::Instance().GetInt(rl::keys::CurrentCharacter, 0);
  RaceGlobalData* director = RaceGlobalData::_racesStartUp.get();
  rl::MeshRenderer* body = GetComponent<rl::MeshRenderer>();
  if (!director || !body) {
    rl::Log("CharacterScript: no race director or no rider mesh on " + gameObject().name());
    return;
  }
  // A stored index the scene has no look for keeps the model as it is (rather than reading past
  // the end of the list).
  const auto& looks = director->_CharacterMaterials;
  if (CurrentCharacter < 0 || CurrentCharacter >= int(looks.size()) || !looks[size_t(CurrentCharacter)]) {
    rl::Log("CharacterScript: no rider look " + std::to_string(CurrentCharacter) + " on " +
            gameObject().name());
    return;
  }
  body->sharedMaterial = looks[size_t(CurrentCharacter)];
}

RL_COMPONENT(CharacterScript) { f.Field("CurrentCharacter", &CharacterScript::CurrentCharacter); }

}  // namespace redline::garage
