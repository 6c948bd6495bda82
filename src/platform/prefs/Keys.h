// Keys: the name of every PrefStore entry the game uses, spelled once. Fixed keys are string
// constants; keys for one item of a catalogue are a prefix plus the item's index in decimal
// (`keys::Speed(3)` is "Speed3", `keys::TorqueLvel(12)` is "TorqueLvel12"); keys for a race track
// are a prefix plus the track's scene name (`keys::BestTimeFloat("GameScene2")`).
// Plain values, nothing to create or destroy. The odd spellings ("TorqueLvel", "Breaking",
// "CurrentAvataar", "playername" beside "PlayerName") are the game's own and must stay as they are.
//
// Kinds and meanings are noted beside each key; the reader's default belongs to the reader.
#pragma once

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace rl::keys {

// A key per catalogue item: prefix + index (from 0, decimal, no leading zeros, no separator).
struct IndexedKey {
  std::string_view prefix;
  std::string operator()(int index) const {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string key;
    key.reserve(prefix.size() + static_cast<std::size_t>(end - digits));
    key.append(prefix).append(digits, end);
    return key;
  }
};

// A key per race track: prefix + the scene name of the track ("GameScene1" …), no separator.
struct TrackKey {
  std::string_view prefix;
  std::string operator()(std::string_view scene) const {
    std::string key;
    key.reserve(prefix.size() + scene.size());
    key.append(prefix).append(scene);
    return key;
  }
};

// Career and wallet.
inline constexpr std::string_view TotalCoins = "TotalCoins";              // int: the coin total
inline constexpr std::string_view UnlockedLevel = "UnlockedLevel";        // int: career frontier
inline constexpr std::string_view CurrentLevel = "CurrentLevel";          // int: level to race, 0…39
inline constexpr std::string_view FirstInstall = "FirstInstall";          // string: "NO" after first menu
inline constexpr std::string_view PlayerName = "PlayerName";              // string: profile name
inline constexpr std::string_view CurrentAvataar = "CurrentAvataar";      // int: avatar picture
inline constexpr std::string_view SignUpRewardOwed = "SignUpRewardOwed";  // int: 1 = not yet claimed

// Garage; the index is the bike's place in the garage catalogue.
inline constexpr std::string_view CurrentBike = "CurrentBike";                  // int: bike that races
inline constexpr std::string_view CurrentSelectedBike = "CurrentSelectedBike";  // int: garage opens on it
inline constexpr IndexedKey Speed{"Speed"};                                     // int: speed value (Km/h)
inline constexpr IndexedKey Breaking{"Breaking"};                               // int: braking value
inline constexpr IndexedKey Handling{"Handling"};                               // int: handling value
inline constexpr IndexedKey Torque{"Torque"};                                   // int: torque value
inline constexpr IndexedKey SpeedLevel{"SpeedLevel"};        // int: upgrade level, 1 = never upgraded
inline constexpr IndexedKey BreakingLevel{"BreakingLevel"};  // int: upgrade level
inline constexpr IndexedKey HandlingLevel{"HandlingLevel"};  // int: upgrade level
inline constexpr IndexedKey TorqueLvel{"TorqueLvel"};        // int: upgrade level (no e in "Lvel")
inline constexpr IndexedKey LockStatus{"LockStatus"};        // int: 1 = owned (unlocked)

// Wardrobe; the index is the rider's or helmet's place in its catalogue.
inline constexpr std::string_view CurrentCharacter = "CurrentCharacter";  // int: rider that races
inline constexpr IndexedKey CharacterLock{"CharacterLock"};               // int: 1 = owned
inline constexpr std::string_view CurrentHelmet = "CurrentHelmet";        // int: helmet worn
inline constexpr IndexedKey HelmetLock{"HelmetLock"};                     // int: 1 = owned

// Settings.
inline constexpr std::string_view SoundSetting = "SoundSetting";  // int: 1 = effects on
inline constexpr std::string_view MusicSetting = "MusicSetting";  // int: 1 = music on
inline constexpr std::string_view QualityLevel = "QualityLevel";  // int: 0 = undecided, 1…4 tier
inline constexpr std::string_view ControlsType = "ControlsType";  // int: 0 = buttons, 1 = tilt
inline constexpr std::string_view MasterVolume = "MasterVolume";  // real: listener volume

// Quick-play menu flow.
inline constexpr std::string_view selectedBike = "selectedBike";                // int
inline constexpr std::string_view selectedEnvironment = "selectedEnvironment";  // int
inline constexpr std::string_view selectedLevel = "selectedLevel";              // int
inline constexpr std::string_view Control = "Control";                          // int: 1 = buttons, 2 = tilt
inline constexpr std::string_view playername = "playername";                    // string: not "PlayerName"
inline constexpr IndexedKey QuickPlayBikeUnlock{"QuickPlayBikeUnlock"};         // int: 1 = bought
inline constexpr IndexedKey QuickPlayBikeLevel{"QuickPlayBikeLevel"};  // int: applied upgrades, 0…3

// Race records.
inline constexpr std::string_view BestTime = "BestTime";   // real: best time, no track suffix
inline constexpr TrackKey BestTimeFloat{"BestTimeFloat"};  // real: best lap on a track, seconds
inline constexpr TrackKey BestTimeText{BestTime};          // string: the same lap as text

// Race reward markers: a vehicle's or track's name from a level's reward list, used unchanged as
// the key (int: 1 once granted).
inline std::string RewardMarker(std::string_view name) { return std::string(name); }

// Every fixed key above, for tools and checks.
inline constexpr std::array kFixed{
    TotalCoins,     UnlockedLevel,    CurrentLevel,        FirstInstall,        PlayerName,
    CurrentAvataar, SignUpRewardOwed, CurrentBike,         CurrentSelectedBike, CurrentCharacter,
    CurrentHelmet,  SoundSetting,     MusicSetting,        QualityLevel,        ControlsType,
    MasterVolume,   selectedBike,     selectedEnvironment, selectedLevel,       Control,
    playername,     BestTime,
};

// Every prefix above.
inline constexpr std::array kPrefixes{
    Speed.prefix,
    Breaking.prefix,
    Handling.prefix,
    Torque.prefix,
    SpeedLevel.prefix,
    BreakingLevel.prefix,
    HandlingLevel.prefix,
    TorqueLvel.prefix,
    LockStatus.prefix,
    CharacterLock.prefix,
    HelmetLock.prefix,
    BestTimeFloat.prefix,
    BestTimeText.prefix,
    QuickPlayBikeUnlock.prefix,
    QuickPlayBikeLevel.prefix,
};

// Names held back for the racing framework's own menus: no key of the game may take them.
inline constexpr std::array kReserved{
    std::string_view("GraphicLevel"),
    std::string_view("SelectedVehicle"),
    std::string_view("AutoAcceleration"),
    std::string_view("MobileControlType"),
    std::string_view("RaceType"),
    std::string_view("AiDifficulty"),
    std::string_view("PlayerVehicle"),
    std::string_view("Opponents"),
    std::string_view("Laps"),
};
// Reserved families: these prefixes followed by a vehicle's name, and any name + "Unlocked".
inline constexpr std::array kReservedPrefixes{
    std::string_view("BodyColor"),
    std::string_view("VehicleRim"),
    std::string_view("CurrentBodyColor"),
    std::string_view("CurrentRim"),
};
inline constexpr std::string_view kReservedSuffix = "Unlocked";

// True when `key` is one of the reserved names or families.
constexpr bool IsReserved(std::string_view key) {
  for (std::string_view r : kReserved)
    if (key == r) return true;
  for (std::string_view p : kReservedPrefixes)
    if (key.size() > p.size() && key.substr(0, p.size()) == p) return true;
  return key.size() > kReservedSuffix.size() &&
         key.substr(key.size() - kReservedSuffix.size()) == kReservedSuffix;
}

}  // namespace rl::keys
