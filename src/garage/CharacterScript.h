// CharacterScript: the look of the stored rider on a race rider's body. One on the player's rider
// model in each bike template, created with the bike and ended with it. When it starts it reads
// "CurrentCharacter" and dresses the model's renderer (on the same object) in that rider's
// material from the race director's _CharacterMaterials, one material per rider. The director
// registers itself before the bike is spawned, so it is there when the rider starts.
//
// The rider's helmet is the model's HelmetLoader's business.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace redline::garage {

class CharacterScript : public rl::Component {
 public:
  int CurrentCharacter = 0;  // the stored rider index, read at start

  void Start() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(CharacterScript);

}  // namespace redline::garage
