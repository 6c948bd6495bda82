// Showroom: the menu's 3-D stage, where the chosen bike stands on a slowly turning turntable behind
// the home screen (and later behind the garage and the wardrobe). One in the menu scene, created by
// the scene and ended with it; the stage itself (floor, lights, camera) is plain scene content.
//
// A bike's look is its template's body model ("PlayerVehicles/<name>", its child "Model", the part
// a player sees), copied with no physics, rider or sound, so it only stands there. With
// `BikeModels` set (one stand object per bike index, under `BikeSetPos`; the garage shows and hides
// them as its records' models) every bike's copy is made at start, each on its own stand, and
// `ShowBike` shows that stand alone. Without them the one bike shown is copied onto `BikeSetPos`
// and `ShowBike` swaps it. At start the stored "CurrentBike" is shown. The turntable turns by
// `turnSpeed` degrees per second of game time about its own up axis.
//
//   showroom->ShowBike(2);        // the Tourer, whatever is stored
//   showroom->ShowStoredBike();   // back to the stored "CurrentBike"
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace redline::menus {

class Showroom : public rl::Component {
 public:
  std::vector<std::string> BikeNames;   // by bike index, as the race scenes' data loader has them
  std::vector<std::string> BikeTitles;  // what the name label shows for each bike (may be shorter)
  std::string ResourceFolder = "PlayerVehicles/";
  rl::Handle<rl::Transform> Turntable;                  // turns
  rl::Handle<rl::Transform> BikeSetPos;                 // where the bike stands, on the turntable
  rl::Handle<rl::Text> BikeNameText;                    // may be left unset
  std::vector<rl::Handle<rl::GameObject>> BikeModels;   // a stand per bike index; may be empty
  std::vector<rl::Handle<rl::GameObject>> RiderModels;  // by rider index; may be empty
  float turnSpeed = 12;                                 // degrees per second

  void Start() override;
  void Update() override;

  // Puts bike `index` on the stand; an index with no template shows bike 0.
  void ShowBike(int index);
  // Shows the stored "CurrentBike" (after the garage has stored a new choice).
  void ShowStoredBike();
  // Shows the stored rider alone, in the stored helmet.
  void ShowStoredRider();
  // The bike on the stand (-1 before the first ShowBike).
  int shownBike() const noexcept { return shown_; }
  // The model standing on the stand, if any.
  rl::GameObject* shownModel() const noexcept { return model_.get(); }

 private:
  int shown_ = -1;
  rl::Handle<rl::GameObject> model_;
  // A copy of bike `index`'s body model under `parent`, or null (the fault logged).
  rl::GameObject* CopyModel(int index, rl::Transform& parent);
};

RL_DECLARE_REGISTRATION(Showroom);

}  // namespace redline::menus
