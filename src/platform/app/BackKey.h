// BackKey: the desktop's Escape key as a phone's back key. When Escape goes down, the topmost
// visible, enabled back control of the screen is pressed through the UI's own pointer dispatch,
// as a finger would press it (its sound plays, its bound calls run).
//
// A System added once (InstallBackKey) before the first frame; it lives as long as the World.
// Which controls are back controls is the game's to say (InstallBackKey's rules): a button
// whose click calls one of the listed back operations (with the listed true/false argument,
// where one is given) and nothing else but listed neutral ones (a click sound), or one whose
// object is named as a back or close button ("BackButton", "HelmetBack", "Close": the word Back
// or Close not followed by a lower-case letter; an advertisement's Close is one). A SAVE button
// that also closes its panel is not a back control. A control counts as visible when a press at its
// centre reaches it (not covered, on screen, on an active canvas). With several, the one drawn
// last (topmost) is pressed; with none, Escape does nothing.
//
//   rl::InstallBackKey(world, {{"MainMenu12", "OpenPreviousScreenScreen"}, {"RaceUI", "PauseResume"},
//                              {"PlayerProfileManager", "OpenProfile", false},
//                              {"SoundXYZ", "PlayButtonSound", {}, true}});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace rl {

class Button;

struct BackOperation {
  std::string component;  // registered type name
  std::string operation;
  std::optional<bool> arg;  // only a call with this argument counts (OpenProfile(false))
  bool neutral = false;     // goes with a back call without making the button one (a sound)
};

class BackKey final : public System {
 public:
  explicit BackKey(std::vector<BackOperation> operations);
  void OnFrameBegin() override;

  // The back control a press of Escape would press now, or null.
  Button* BackControl() const;

 private:
  bool IsBack(const Button& b) const;
  std::vector<BackOperation> operations_;
};

// Adds the BackKey system (once) with the game's back operations.
BackKey& InstallBackKey(World& world, std::vector<BackOperation> operations);

}  // namespace rl
