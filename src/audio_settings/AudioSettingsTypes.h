// RegisterAudioSettingsTypes: registers the audio and settings components (the race sound manager
// as "Zelvo.SoundManager", the switch widget as "SoundManager", SoundXYZ, BackGroundSound,
// Setting_Manager, SteeringMarks, RamChecker, QualitySetting, Posthandler) with their records and
// enumerations.
// Call once at start-up, before any scene loads.
#pragma once

#include "platform/data/Reflection.h"

namespace redline::audio_settings {

void RegisterAudioSettingsTypes(rl::TypeRegistry& registry);

}  // namespace redline::audio_settings
