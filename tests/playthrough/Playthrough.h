// The play-through's scripts, shared by the play-through test and the kill test. A race is waited
// for by what the screen shows at its end, however long the built-in rider takes (a lap of a
// longer circuit in a window, on a loaded machine, can take two minutes).
#pragma once

namespace playthrough {

// Coins: 500 welcome + 550 for level 1 (reward and win bonus) + 550 for level 2 on the restart =
// 1600; four upgrades of the Streetfighter at 300 leave 400; the quick-play Streetfighter at 100
// leaves 300.
inline const char* const kFirstGame = R"(wait-scene MainMenu
# the profile: an avatar and a name, then the welcome coins
tap "CHANGE AVATAR"
expect-text "CHOOSE YOUR AVATAR"
tap 578 380
expect-pref CurrentAvataar 2
tap "Type your name"
type "Rider One"
tap "SAVE"
expect-pref PlayerName "Rider One"
tap "CLAIM 500"
expect-pref TotalCoins 500
# career level 1, won; the results' NEXT RACE
tap "PLAY"
tap "1"
tap "RACE"
wait-scene GameScene1
wait-text "YOU WON!" 300
expect-pref UnlockedLevel 1
expect-pref TotalCoins 1050
wait-text "NEXT RACE"
tap "NEXT RACE"
# level 2 lost: the built-in rider takes the bends at a crawl
wait-scene GameScene2
wait 3
set-field Roadster Autopilot.cornerGrip 0.05
wait-text "RACE OVER" 600
expect-no-text "NEXT RACE"
expect-pref UnlockedLevel 1
expect-pref TotalCoins 1050
# RESTART (a fresh race, ridden as usual), won, HOME
tap "RESTART"
wait-text "Advertisement"
tap "X"
wait-scene GameScene2
wait-text "YOU WON!" 300
expect-pref UnlockedLevel 2
expect-pref TotalCoins 1600
wait 4
tap "X"
tap "HOME"
wait-scene MainMenu
key Escape
expect-text "YOUR BIKE"
expect-text "1600"
# the garage: refused, unlocked with a video, upgraded, selected
wait 2.5
tap "GARAGE"
expect-text "Advertisement"
tap "X"
tap "STREETFIGHTER"
tap "UNLOCK"
expect-text "NOT ENOUGH COINS"
tap "OK"
tap "FREE WITH A VIDEO"
expect-pref LockStatus1 1
expect-pref TotalCoins 1600
expect-text "UnLocked"
tap "UPGRADE"
tap 1138 268
tap 1138 364
tap 1138 460
tap 1138 556
expect-pref SpeedLevel1 2
expect-pref BreakingLevel1 2
expect-pref HandlingLevel1 2
expect-pref TorqueLvel1 2
expect-pref Speed1 154
expect-pref TotalCoins 400
tap "DONE"
wait 2.5
tap "SELECT"
expect-pref CurrentBike 1
expect-text "Advertisement"
tap "X"
expect-text "CHOOSE RIDER"
wait 2.5
tap "BACK"
tap "X"
expect-text "CHOOSE HELMET"
tap "BACK"
expect-text "YOUR BIKE"
# settings: the music switch (the second ON) off, tilt steering
tap "SETTINGS"
expect-text "STEERING"
tap 311 398
expect-pref MusicSetting 0
expect-pref SoundSetting 1
tap "TILT"
expect-pref ControlsType 1
tap "BACK"
expect-text "YOUR BIKE"
# a race on the new bike: its upgraded top speed and tilt steering; left by the pause's HOME
tap "PLAY"
tap "3"
tap "RACE"
wait-scene GameScene3
wait 1
tap "SKIP"
wait 10
expect-field Streetfighter BikeControl.bikeSetting.LimitForwardSpeed 154
expect-field Streetfighter BikeControl.BikeControlMode 1
tap "II"
expect-text "PAUSED"
expect-text "Advertisement"
tap "X"
tap "HOME"
wait-scene MainMenu
wait 0.5
key Escape
expect-text "YOUR BIKE"
# quick play and back: a bike bought there is paid from the same wallet
tap "QUICK PLAY"
expect-text "Name and picture"
tap "GARAGE"
tap "STREETFIGHTER"
tap "BUY 100"
expect-pref QuickPlayBikeUnlock1 1
expect-pref TotalCoins 300
tap "SELECT"
expect-pref selectedBike 1
tap "BACK"
expect-text "YOUR BIKE"
expect-text "300"
expect-no-text "400"
# quick play's race on the bike chosen there, left by the pause's MAIN MENU
tap "QUICK PLAY"
tap "RACE"
tap "HARBOUR RING"
tap "NEXT"
tap "LEVEL 1"
tap "NEXT"
tap "BUTTONS"
expect-pref Control 1
tap "RACE"
wait-scene Completeplayer
tap "SKIP"
wait-text "GAS"
wait 5
tap "II"
expect-text "QUICK PLAY PAUSED"
tap "MAIN MENU"
wait-scene MainMenu
wait 0.5
key Escape
expect-text "YOUR BIKE"
expect-pref TotalCoins 300
tap "EXIT"
)";

// The second start: no profile or welcome card, the same coins, name, board, garage and settings.
inline const char* const kSecondGame = R"(wait-scene MainMenu
wait 0.5
expect-no-text "RIDER PROFILE"
expect-no-text "CLAIM 500"
expect-text "Rider One"
expect-text "300"
expect-pref TotalCoins 300
expect-pref CurrentAvataar 2
expect-pref PlayerName "Rider One"
expect-pref UnlockedLevel 2
expect-pref LockStatus1 1
expect-pref CurrentBike 1
expect-pref Speed1 154
expect-pref SpeedLevel1 2
expect-pref TorqueLvel1 2
expect-pref MusicSetting 0
expect-pref ControlsType 1
expect-pref QuickPlayBikeUnlock1 1
expect-pref selectedBike 1
expect-text "STREETFIGHTER"
tap "PLAY"
expect-text "In Progress"
tap "BACK"
tap "SETTINGS"
expect-text "OFF"
tap "BACK"
tap "GARAGE"
tap "X"
expect-text "UnLocked"
expect-text "154Km/h"
)";

}  // namespace playthrough
