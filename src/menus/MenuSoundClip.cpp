#include "menus/MenuSoundClip.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Resources.h"

namespace redline::menus {

void MenuSoundClip::Awake() {
  rl::AudioSource* source = GetComponent<rl::AudioSource>();
  if (!source || clip.empty()) return;
  // A missing or unreadable file leaves the source silent (the loader logs why).
  if (auto loaded = rl::AudioClip::Load(rl::Resources::FindAsset(clip.path)))
    source->clip = std::move(loaded);
}

RL_COMPONENT(MenuSoundClip) { f.Field("clip", &MenuSoundClip::clip); }

}  // namespace redline::menus
