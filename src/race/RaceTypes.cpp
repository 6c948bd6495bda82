/*
 * Binds the string names of the race types' enumerators, fields and operations to their C++
 * members, so that data can reach them by name. Each RL_ENUM, RL_RECORD or RL_COMPONENT block
 * describes one type, and RegisterRaceTypes at the end hands the blocks' register functions the
 * same registry, enumerations first, then records, then components. Nothing here runs race logic:
 * the blocks only store names, member pointers and a few constraints such as ranges and required
 * references. The last step gives Statistics a function for the active scene's name, which RaceUI
 * also uses to build its best-time key.
 */
#include "race/RaceTypes.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"
#include "race/CameraManager.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "race/RacerName.h"
#include "race/RacerPointer.h"
#include "racing/Statistics.h"

namespace Zelvo {

// The quoted name is what data uses and the enumerator is what code compares, so renaming one side
// alone still compiles but changes what existing data can match. RaceUI tests one of these values
// itself: SpeedTrap adds a speed to the names in the standings.
RL_ENUM(RaceType) {
  e.Value("Circuit", RaceType::Circuit);
  e.Value("LapKnockout", RaceType::LapKnockout);
  e.Value("TimeTrial", RaceType::TimeTrial);
  e.Value("SpeedTrap", RaceType::SpeedTrap);
  e.Value("Checkpoints", RaceType::Checkpoints);
  e.Value("Elimination", RaceType::Elimination);
  e.Value("Drift", RaceType::Drift);
}

// RaceUI::UpdateUIPanels turns these states into panels: Paused, KnockedOut, Complete and Replay
// each show one, while StartingGrid shows none of them. A new state needs a decision there, as it
// would otherwise hide the race panel and show nothing in its place.
RL_ENUM(RaceState) {
  e.Value("StartingGrid", RaceState::StartingGrid);
  e.Value("Racing", RaceState::Racing);
  e.Value("Paused", RaceState::Paused);
  e.Value("Complete", RaceState::Complete);
  e.Value("KnockedOut", RaceState::KnockedOut);
  e.Value("Replay", RaceState::Replay);
}

RL_ENUM(PlayerSpawnPosition) {
  e.Value("Randomized", PlayerSpawnPosition::Randomized);
  e.Value("Selected", PlayerSpawnPosition::Selected);
}

RL_ENUM(TimerType) {
  e.Value("CountUp", TimerType::CountUp);
  e.Value("CountDown", TimerType::CountDown);
}

RL_ENUM(AISpawnType) {
  e.Value("Randomized", AISpawnType::Randomized);
  e.Value("Order", AISpawnType::Order);
}

// The string "Meduim" is spelled like its enumerator. It is the registered key, so data has to use
// exactly this spelling to select the value.
RL_ENUM(AiDifficulty) {
  e.Value("Custom", AiDifficulty::Custom);
  e.Value("Easy", AiDifficulty::Easy);
  e.Value("Meduim", AiDifficulty::Meduim);
  e.Value("Hard", AiDifficulty::Hard);
}

RL_ENUM(DisplayMode) {
  e.Value("OnlyRankAhead", DisplayMode::OnlyRankAhead);
  e.Value("AlwaysDisplay", DisplayMode::AlwaysDisplay);
}

// The reward values themselves. The labels that display them form a separate record, Rewards,
// further down.
RL_RECORD(RaceRewards) {
  f.Field("currency", &RaceRewards::currency);
  f.Field("vehicleUnlock", &RaceRewards::vehicleUnlock);
  f.Field("trackUnlock", &RaceRewards::trackUnlock);
}

// One table line, shared by three lists: RaceUI's startingGrid and raceResults and RacingUI's
// inRaceStandings. Labels may stay unset, since RaceUI checks each handle before writing. The
// position label has a second role: its parent object is what RaceUI switches on and off to show
// or hide the row, so a row without it is filled but never toggled.
RL_RECORD(RacerInfoUI) {
  f.Field("position", &RacerInfoUI::position);
  f.Field("name", &RacerInfoUI::name);
  f.Field("vehicleName", &RacerInfoUI::vehicleName);
  f.Field("bestLapTime", &RacerInfoUI::bestLapTime);
  f.Field("totalTime", &RacerInfoUI::totalTime);
}

// Labels and colours for the display during the race. RaceUI tests each handle before use, so a
// scene can leave out those it has no place for.
RL_RECORD(RacingUI) {
  f.Field("rank", &RacingUI::rank);
  f.Field("lap", &RacingUI::lap);
  f.Field("currentLapTime", &RacingUI::currentLapTime);
  f.Field("previousLapTime", &RacingUI::previousLapTime);
  f.Field("bestLapTime", &RacingUI::bestLapTime);
  f.Field("totalTime", &RacingUI::totalTime);
  f.Field("countdown", &RacingUI::countdown);
  f.Field("raceInfo", &RacingUI::raceInfo);
  f.Field("finishedText", &RacingUI::finishedText);
  // The number of rows caps the table: with 5 rows and 8 racers, RaceUI fills the first 5 ranks.
  f.Field("inRaceStandings", &RacingUI::inRaceStandings);
  f.Field("playerColor", &RacingUI::playerColor);
  f.Field("normalColor", &RacingUI::normalColor);
  f.Field("wrongwayText", &RacingUI::wrongwayText);
  f.Field("wrongwayImage", &RacingUI::wrongwayImage);
  // RaceUI enables at most the first six entries, when the countdown text becomes "GO!". Entries
  // may be unset, and a seventh one would be ignored.
  f.Field("StartingAnimators", &RacingUI::StartingAnimators);
}

// The text labels that RaceUI::SetRewardText writes, not the reward values, which RaceRewards
// holds.
RL_RECORD(Rewards) {
  f.Field("rewardCurrency", &Rewards::rewardCurrency);
  f.Field("rewardVehicle", &Rewards::rewardVehicle);
  f.Field("rewardTrack", &Rewards::rewardTrack);
}

// Settings and live race state are registered side by side: totalLaps and countdownFrom next to
// _raceState, raceStarted and raceCompleted. The live ones are therefore reachable by name as
// well, so a value set in data becomes the state the component begins with.
RL_COMPONENT(RaceManager) {
  f.Field("aiDifficulty", &RaceManager::aiDifficulty);
  f.Field("_raceType", &RaceManager::_raceType);
  f.Field("_raceState", &RaceManager::_raceState);
  f.Field("_playerSpawnPosition", &RaceManager::_playerSpawnPosition);
  f.Field("_aiSpawnType", &RaceManager::_aiSpawnType);
  f.Field("timerType", &RaceManager::timerType);
  // Zero laps lies outside the declared range. RaceUI prints this value as the second number of
  // its lap text, for example "Lap 2/3".
  f.Field("totalLaps", &RaceManager::totalLaps).Range(1, 1000);
  // The ranking keeps a table of 100 racers.
  f.Field("totalRacers", &RaceManager::totalRacers).Range(1, 100);
  f.Field("playerStartRank", &RaceManager::playerStartRank);
  f.Field("countdownFrom", &RaceManager::countdownFrom);
  f.Field("currentCountdownTime", &RaceManager::currentCountdownTime);
  f.Field("raceDistance", &RaceManager::raceDistance);
  f.Field("countdownDelay", &RaceManager::countdownDelay);
  f.Field("countdownTimer", &RaceManager::countdownTimer);
  f.Field("initialCheckpointTime", &RaceManager::initialCheckpointTime);
  f.Field("driftTimeLimit", &RaceManager::driftTimeLimit);
  f.Field("eliminationTime", &RaceManager::eliminationTime);
  f.Field("eliminationCounter", &RaceManager::eliminationCounter);
  f.Field("ghostAlpha", &RaceManager::ghostAlpha);
  f.Field("goldDriftPoints", &RaceManager::goldDriftPoints);
  f.Field("silverDriftPoints", &RaceManager::silverDriftPoints);
  f.Field("bronzeDriftPoints", &RaceManager::bronzeDriftPoints);
  // The route every racer follows: a race without one never finishes.
  f.Field("pathContainer", &RaceManager::pathContainer).Required();
  // The containers from here on are not marked Required, unlike pathContainer above, so a scene
  // may leave them unset.
  f.Field("spawnpointContainer", &RaceManager::spawnpointContainer);
  f.Field("checkpointContainer", &RaceManager::checkpointContainer);
  f.Field("timeTrialStartPoint", &RaceManager::timeTrialStartPoint);
  f.Field("playerCar", &RaceManager::playerCar);
  f.Field("playerPointer", &RaceManager::playerPointer);
  f.Field("opponentPointer", &RaceManager::opponentPointer);
  f.Field("racerName", &RaceManager::racerName);
  f.Field("activeGhostCar", &RaceManager::activeGhostCar);
  f.Field("opponentCars", &RaceManager::opponentCars);
  f.Field("spawnpoints", &RaceManager::spawnpoints);
  // Holds the RaceRewards record, which is why that record is registered ahead of this component.
  f.Field("raceRewards", &RaceManager::raceRewards);
  f.Field("opponentNamesList", &RaceManager::opponentNamesList);
  f.Field("eliminationList", &RaceManager::eliminationList);
  f.Field("playerName", &RaceManager::playerName);
  f.Field("ghostShader", &RaceManager::ghostShader);
  f.Field("ghostMaterial", &RaceManager::ghostMaterial);
  f.Field("startCountdown", &RaceManager::startCountdown);
  f.Field("continueAfterFinish", &RaceManager::continueAfterFinish);
  f.Field("showRacerNames", &RaceManager::showRacerNames);
  f.Field("showRacerPointers", &RaceManager::showRacerPointers);
  f.Field("showRaceInfoMessages", &RaceManager::showRaceInfoMessages);
  f.Field("forceWrongwayRespawn", &RaceManager::forceWrongwayRespawn);
  f.Field("raceStarted", &RaceManager::raceStarted);
  f.Field("raceCompleted", &RaceManager::raceCompleted);
  f.Field("loadRacePreferences", &RaceManager::loadRacePreferences);
  f.Field("allowDuplicateRacers", &RaceManager::allowDuplicateRacers);
  f.Field("assignAiRacerNames", &RaceManager::assignAiRacerNames);
  f.Field("assignPlayerName", &RaceManager::assignPlayerName);
  f.Field("enableGhostVehicle", &RaceManager::enableGhostVehicle);
  f.Field("useGhostMaterial", &RaceManager::useGhostMaterial);
  f.Field("enableReplay", &RaceManager::enableReplay);
  f.Field("autoStartReplay", &RaceManager::autoStartReplay);
  f.Field("showStartingGrid", &RaceManager::showStartingGrid);
  f.Field("timeTrialAutoDrive", &RaceManager::timeTrialAutoDrive);
  f.Field("penalties", &RaceManager::penalties);
  f.Field("timeLimit", &RaceManager::timeLimit);
  // Operations are bound by name as the fields are, so renaming a method here also means updating
  // the data that calls it.
  f.Operation("SpawnRacers", &RaceManager::SpawnRacers);
  f.Operation("SetRacerPreferences", &RaceManager::SetRacerPreferences);
  f.Operation("ConfigureNodes", &RaceManager::ConfigureNodes);
  f.Operation("LoadRacerNames", &RaceManager::LoadRacerNames);
  f.Operation("StartRace", &RaceManager::StartRace);
  f.Operation("SwitchRaceState", &RaceManager::SwitchRaceState);
  // RaceUI::PauseResume calls this both to pause and to resume, and RaceUI's Restart and Exit go
  // through it when the state is Paused.
  f.Operation("PauseRace", &RaceManager::PauseRace);
  f.Operation("EndRace", &RaceManager::EndRace);
  f.Operation("CalculateRaceRewards", &RaceManager::CalculateRaceRewards);
  f.Operation("DisableRacerInput", &RaceManager::DisableRacerInput);
}

RL_COMPONENT(DataLoader) {
  f.Field("ResourceFolder", &DataLoader::ResourceFolder);
  f.Field("BikeNames", &DataLoader::BikeNames);
  f.Operation("LoadRacePreferences", &DataLoader::LoadRacePreferences);
}

// Apart from the nested records and the fade and scene settings, these are mostly references to
// panels and labels. RaceUI null-checks the panels and labels it uses, so a scene without, say, a
// replay panel still runs the rest.
RL_COMPONENT(RaceUI) {
  f.Field("player", &RaceUI::player);
  f.Field("startingGrid", &RaceUI::startingGrid);
  f.Field("racePanel", &RaceUI::racePanel);
  f.Field("pausePanel", &RaceUI::pausePanel);
  f.Field("racingUI", &RaceUI::racingUI);
  f.Field("failRacePanel", &RaceUI::failRacePanel);
  f.Field("failTitle", &RaceUI::failTitle);
  f.Field("failReason", &RaceUI::failReason);
  f.Field("raceCompletePanel", &RaceUI::raceCompletePanel);
  f.Field("raceResultsPanel", &RaceUI::raceResultsPanel);
  f.Field("driftResultsPanel", &RaceUI::driftResultsPanel);
  // The list length limits the results table: 6 rows with 8 racers show the first 6 ranks. Rows
  // beyond the number of racers stay hidden.
  f.Field("raceResults", &RaceUI::raceResults);
  f.Field("rewardTexts", &RaceUI::rewardTexts);
  f.Field("replayPanel", &RaceUI::replayPanel);
  f.Field("progressBar", &RaceUI::progressBar);
  f.Field("screenFade", &RaceUI::screenFade);
  // Alpha change per second for the opening fade; leaving the scene uses twice this speed. At 0.5
  // the opening fade takes about 2 seconds and the closing one about 1. It has to be above zero,
  // because both fades loop until alpha reaches its end value.
  f.Field("fadeSpeed", &RaceUI::fadeSpeed);
  f.Field("fadeOnStart", &RaceUI::fadeOnStart);
  f.Field("fadeOnExit", &RaceUI::fadeOnExit);
  // The scene name that Exit passes to SceneManager::LoadScene.
  f.Field("menuScene", &RaceUI::menuScene);
  // Messages waiting for the raceInfo label to become free. RaceUI adds to the back and also takes
  // from the back, so the newest one is shown first.
  f.Field("raceInfos", &RaceUI::raceInfos);
  f.Operation("StartCountDown", &RaceUI::StartCountDown);
  f.Operation("SetCountDownText", &RaceUI::SetCountDownText);
  f.Operation("SetFinishedText", &RaceUI::SetFinishedText);
  f.Operation("DisableRacePanelChildren", &RaceUI::DisableRacePanelChildren);
  f.Operation("UpdateUIPanels", &RaceUI::UpdateUIPanels);
  f.Operation("RefreshInRaceStandings", &RaceUI::RefreshInRaceStandings);
  f.Operation("ShowInRaceStandings", &RaceUI::ShowInRaceStandings);
  f.Operation("CheckRaceInfoList", &RaceUI::CheckRaceInfoList);
  // PauseResume, Restart and Exit take no arguments, which suits a button. Restart and Exit deal
  // with a paused race themselves, so PauseResume need not be called before them.
  f.Operation("PauseResume", &RaceUI::PauseResume);
  f.Operation("Restart", &RaceUI::Restart);
  f.Operation("Exit", &RaceUI::Exit);
}

RL_COMPONENT(RacerName) {
  f.Field("displayMode", &RacerName::displayMode);
  f.Field("target", &RacerName::target);
  f.Field("target_stats", &RacerName::target_stats);
  f.Field("racerPosition", &RacerName::racerPosition);
  f.Field("racerName", &RacerName::racerName);
  f.Field("racerDistance", &RacerName::racerDistance);
  f.Field("positionOffset", &RacerName::positionOffset);
  f.Field("visibleDistance", &RacerName::visibleDistance);
  f.Field("player", &RacerName::player);
  f.Operation("Initialize", &RacerName::Initialize);
  f.Operation("Display", &RacerName::Display);
}

// Registers fields only: there is no operation to call on this component by name.
RL_COMPONENT(RacerPointer) {
  f.Field("target", &RacerPointer::target);
  f.Field("height", &RacerPointer::height);
  f.Field("wantedHeight", &RacerPointer::wantedHeight);
}

// Two operations below are registered as "SwicthBetweenReplayCameras" and "SetAudioListerParent".
// Those spellings are the lookup keys, so callers in data must repeat them letter for letter.
RL_COMPONENT(CameraManager) {
  f.Field("cameraList", &CameraManager::cameraList);
  f.Field("audioListener", &CameraManager::audioListener);
  f.Field("startingGridCamera", &CameraManager::startingGridCamera);
  f.Field("playerCamera", &CameraManager::playerCamera);
  f.Field("cinematicCamera", &CameraManager::cinematicCamera);
  f.Field("minimapCamera", &CameraManager::minimapCamera);
  f.Operation("ActivatePlayerCamera", &CameraManager::ActivatePlayerCamera);
  f.Operation("ActivateStartingGridCamera", &CameraManager::ActivateStartingGridCamera);
  f.Operation("ActivateCinematicCamera", &CameraManager::ActivateCinematicCamera);
  f.Operation("SwicthBetweenReplayCameras", &CameraManager::SwicthBetweenReplayCameras);
  f.Operation("SetAudioListerParent", &CameraManager::SetAudioListerParent);
}

}  // namespace Zelvo

namespace redline::race {

// This component lives in redline::race, unlike the Zelvo types above, so its block has to stay
// inside this namespace for the unqualified name to resolve.
RL_COMPONENT(RaceGlobalData) {
  // The director configures and watches the scene's race: without a race manager nothing starts.
  f.NeedsInScene("RaceManager");
  f.Field("RaceUIPnl", &RaceGlobalData::RaceUIPnl);
  f.Field("_raceUI", &RaceGlobalData::_raceUI);
  f.Field("CinmaticEffecctCam", &RaceGlobalData::CinmaticEffecctCam);
  f.Field("PlayerCam", &RaceGlobalData::PlayerCam);
  f.Field("cam1", &RaceGlobalData::cam1);
  f.Field("cam2", &RaceGlobalData::cam2);
  f.Field("cam3", &RaceGlobalData::cam3);
  f.Field("CurrentLevel", &RaceGlobalData::CurrentLevel);
  f.Field("TotalLevels", &RaceGlobalData::TotalLevels);
  // Refers gives the component type as a string, and no header for BikeAnimation is included here.
  // The compiler therefore cannot check the name: if that type is renamed, this string has to be
  // changed by hand. The same goes for "SoundManager" and "BikeControl" below.
  f.Field("_bikeanaimation", &RaceGlobalData::_bikeanaimation).Refers("BikeAnimation");
  f.Field("NextButton", &RaceGlobalData::NextButton);
  f.Field("MissionFail", &RaceGlobalData::MissionFail);
  f.Field("MissionComplete", &RaceGlobalData::MissionComplete);
  f.Field("_CharacterMaterials", &RaceGlobalData::_CharacterMaterials);
  f.Field("DoubleRewardButtonl", &RaceGlobalData::DoubleRewardButtonl);
  // Differs from totalReward further down only in the case of the first letter. They are two
  // members with two keys, so check which one is meant before editing either.
  f.Field("TotalReward", &RaceGlobalData::TotalReward);
  f.Field("LeftButton", &RaceGlobalData::LeftButton);
  f.Field("RightButton", &RaceGlobalData::RightButton);
  f.Field("ButtonsBreak", &RaceGlobalData::ButtonsBreak);
  f.Field("GyroBreak", &RaceGlobalData::GyroBreak);
  f.Field("ButtonControle", &RaceGlobalData::ButtonControle);
  f.Field("GyroControl", &RaceGlobalData::GyroControl);
  f.Field("sound1", &RaceGlobalData::sound1).Refers("SoundManager");
  f.Field("Sound2", &RaceGlobalData::Sound2).Refers("SoundManager");
  f.Field("CutSceneSound", &RaceGlobalData::CutSceneSound);
  f.Field("cutsceneImage", &RaceGlobalData::cutsceneImage);
  f.Field("CutsceneCamera", &RaceGlobalData::CutsceneCamera);
  f.Field("skipButton", &RaceGlobalData::skipButton);
  f.Field("CutSceneObjects", &RaceGlobalData::CutSceneObjects);
  f.Field("totalReward", &RaceGlobalData::totalReward);
  f.Field("gameplay", &RaceGlobalData::gameplay);
  f.Field("RaceReward", &RaceGlobalData::RaceReward);
  f.Field("Particals", &RaceGlobalData::Particals);
  f.Field("SignBoardImage", &RaceGlobalData::SignBoardImage);
  f.Field("RedImg", &RaceGlobalData::RedImg);
  f.Field("YellowImg", &RaceGlobalData::YellowImg);
  f.Field("GreenImg", &RaceGlobalData::GreenImg);
  f.Field("TotalCoins", &RaceGlobalData::TotalCoins);
  f.Field("BikePlayer", &RaceGlobalData::BikePlayer).Refers("BikeControl");
  f.Operation("CheckControls", &RaceGlobalData::CheckControls);
  f.Operation("ChangetoButtons", &RaceGlobalData::ChangetoButtons);
  f.Operation("ChangeToTilt", &RaceGlobalData::ChangeToTilt);
  f.Operation("PlayCutscene", &RaceGlobalData::PlayCutscene);
  f.Operation("GamePlayAfterCutscene", &RaceGlobalData::GamePlayAfterCutscene);
  // RaceUI::SetRewardText calls this directly once the reward labels are written, so it runs
  // without any button being pressed.
  f.Operation("PlayerWon", &RaceGlobalData::PlayerWon);
  f.Operation("startCinamaticEffect", &RaceGlobalData::startCinamaticEffect);
  f.Operation("RaceCompleted", &RaceGlobalData::RaceCompleted);
  f.Operation("RewardedAdButtonClicked", &RaceGlobalData::RewardedAdButtonClicked);
  f.Operation("GiveReward", &RaceGlobalData::GiveReward);
  f.Operation("RaceRewardFailToShow", &RaceGlobalData::RaceRewardFailToShow);
  // RaceUI registers a Restart too. Names belong to their component, so the two do not clash, but
  // a button must be bound to the intended one.
  f.Operation("Restart", &RaceGlobalData::Restart);
  f.Operation("NextLevel", &RaceGlobalData::NextLevel);
  f.Operation("Home", &RaceGlobalData::Home);
}

namespace {
// Wraps the scene query in a plain function so that its address can be stored in Statistics. The
// scene is looked up on each call, so the result follows scene changes instead of keeping the name
// from start-up.
std::string ActiveSceneName() { return rl::SceneManager::GetActiveScene().name; }
}  // namespace

// The order goes from enumerations through records to components, so the enumerations and records
// a component holds come before it: RacerInfoUI before RacingUI, and both before RaceUI. Keep new
// types in that order. A new block has no effect until its register call is added here. The
// using-directive is needed because the blocks other than RaceGlobalData's sit in Zelvo.
void RegisterRaceTypes(rl::TypeRegistry& registry) {
  using namespace Zelvo;
  RegisterRaceType(registry);
  RegisterRaceState(registry);
  RegisterPlayerSpawnPosition(registry);
  RegisterTimerType(registry);
  RegisterAISpawnType(registry);
  RegisterAiDifficulty(registry);
  RegisterDisplayMode(registry);
  RegisterRaceRewards(registry);
  RegisterRacerInfoUI(registry);
  RegisterRacingUI(registry);
  RegisterRewards(registry);
  RegisterRaceManager(registry);
  RegisterDataLoader(registry);
  RegisterRaceUI(registry);
  RegisterRacerName(registry);
  RegisterRacerPointer(registry);
  RegisterCameraManager(registry);
  RegisterRaceGlobalData(registry);
  // Best laps are stored per track under the active scene's name.
  Statistics::activeSceneName = &ActiveSceneName;
}

}  // namespace redline::race
