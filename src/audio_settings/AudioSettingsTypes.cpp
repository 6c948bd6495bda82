/*
 * Registers the audio and settings types in dependency order, drawing on two namespaces: the race
 * sound manager and its helper types come from Zelvo, the rest from this one.
 */
#include "audio_settings/AudioSettingsTypes.h"

#include "audio_settings/BackGroundSound.h"
#include "audio_settings/Posthandler.h"
#include "audio_settings/QualitySetting.h"
#include "audio_settings/RaceSoundManager.h"
#include "audio_settings/RamChecker.h"
#include "audio_settings/Setting_Manager.h"
#include "audio_settings/SoundManager.h"
#include "audio_settings/SoundXYZ.h"
#include "audio_settings/SteeringMarks.h"

namespace redline::audio_settings {

void RegisterAudioSettingsTypes(rl::TypeRegistry& registry) {
  // Enumerations and records before the components whose fields use them.
  Zelvo::RegisterMusicStart(registry);
  Zelvo::RegisterPlayMode(registry);
  Zelvo::RegisterDefaultSounds(registry);
  Zelvo::RegisterAdditionalGameSounds(registry);
  // Its fields musicStart, playMode, defaultSounds and additionalGameSounds use the four types
  // registered just above, so those calls must stay ahead of this one.
  Zelvo::RegisterRaceSoundManager(registry);
  RegisterSoundManager(registry);
  RegisterSoundXYZ(registry);
  RegisterBackGroundSound(registry);
  RegisterSetting_Manager(registry);
  RegisterSteeringMarks(registry);
  RegisterRamChecker(registry);
  RegisterQualitySetting(registry);
  RegisterPosthandler(registry);
}

}  // namespace redline::audio_settings
