// RaceLinks: how the race flow reaches the components of other subsystems (the player bike and its
// rider, the AI rider, the advertising wrapper, the analytics logger, the race sound manager and
// the sound switches) without compiling against them. Each link goes through the component
// registry by the type, field and operation names the race scenes use ("BikeControl",
// "activeControl", "SetDifficulty" ...), so the race flow builds and runs whether or not those
// subsystems are in the build, and a missing component or field simply does nothing.
//
// Plain functions, nothing to create or destroy. Used only at event points (spawn, "GO!", pause,
// finish), never every frame. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace Zelvo::links {

// The first live component of the registered type `type` on `go`, or null.
rl::Component* FindOn(const rl::GameObject& go, std::string_view type);
// The same on `go` or, failing that, on its descendants (depth first, inactive ones included).
rl::Component* FindInChildren(const rl::GameObject& go, std::string_view type);
// The first live component of the registered type anywhere in the world (shared instances such as
// the advertising wrapper, which survives scene loads), or null.
rl::Component* FindInWorld(std::string_view type);

// Field access by name; a field path may name a record field ("BikeUI.speedText"). They return
// false (and change nothing) when the component is null or has no such field of a fitting kind.
bool SetBool(rl::Component* c, std::string_view field, bool value);
bool SetInt(rl::Component* c, std::string_view field, int value);
bool GetInt(const rl::Component* c, std::string_view field, int& out);
bool GetRef(const rl::Component* c, std::string_view field, rl::SlotId& out);
bool SetRef(rl::Component* c, std::string_view field, rl::SlotId value);
// Calls a registered operation; false when there is no such component or operation.
bool Call(rl::Component* c, std::string_view operation, const rl::EventArg& arg = {});

// ---- the services the race flow uses ----

// Advertising wrapper `KavoAds` (through its shared instance).
void ShowApplovinIS();
void ShowISAds();
void ShowRewardedAd();
// Analytics logger `AnalyticsCall`: LogEvent(evntName).
void LogEvent(const std::string& name);
// Race sound manager: named one-shot sound, music start setting (MusicStart: 0 Immediate,
// 1 BeforeCountdown, 2 AfterCountdown), music start and the master volume.
void PlaySound(const std::string& name, bool sound2D);
int MusicStart();
void SetMusicStart(int value);
void StartMusic();
void SetVolume();

}  // namespace Zelvo::links
