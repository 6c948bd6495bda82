// RaceUI: the race scene's interface controller (race framework, namespace Zelvo): the in-race
// texts (position, lap, times), the countdown text, the pause / fail / complete / replay panels by
// race state, the results table, the reward texts, the race message line with its queue, and the
// in-race standings. It runs the race manager's countdown routine on its own object.
//
// One per race scene, added by the scene (or a test); the newest one is `instance`. Every label
// and panel may be left unset; operations skip what is not set. Times are seconds of game time.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {
class Text;
class Image;
class Animator;
}  // namespace rl

namespace Zelvo {

class Statistics;

// One row of a racer table (starting grid, standings, results).
struct RacerInfoUI {
  rl::Handle<rl::Text> position, name, vehicleName, bestLapTime, totalTime;
};

// The in-race texts of a circuit race.
struct RacingUI {
  rl::Handle<rl::Text> rank, lap, currentLapTime, previousLapTime, bestLapTime, totalTime, countdown,
      raceInfo, finishedText;
  std::vector<RacerInfoUI> inRaceStandings;
  rl::Color playerColor{1, 1, 0, 1};
  rl::Color normalColor = rl::Color::White();
  rl::Handle<rl::Text> wrongwayText;
  rl::Handle<rl::Image> wrongwayImage;
  std::vector<rl::Handle<rl::Animator>> StartingAnimators;  // start scenery, enabled at "GO!"
};

struct Rewards {
  rl::Handle<rl::Text> rewardCurrency, rewardVehicle, rewardTrack;
};

class RaceUI : public rl::Component {
 public:
  static rl::Handle<RaceUI> instance;

  rl::Handle<Statistics> player;
  std::vector<RacerInfoUI> startingGrid;
  rl::Handle<rl::GameObject> racePanel, pausePanel;
  RacingUI racingUI;
  rl::Handle<rl::GameObject> failRacePanel;
  rl::Handle<rl::Text> failTitle, failReason;
  rl::Handle<rl::GameObject> raceCompletePanel, raceResultsPanel, driftResultsPanel;
  std::vector<RacerInfoUI> raceResults;  // first row = first place
  Rewards rewardTexts;
  rl::Handle<rl::GameObject> replayPanel;
  rl::Handle<rl::Image> progressBar;
  rl::Handle<rl::Image> screenFade;
  float fadeSpeed = 1.0f;  // alpha per second
  bool fadeOnStart = false;
  bool fadeOnExit = false;
  std::string menuScene = "Menu";
  std::vector<std::string> raceInfos;  // queued race messages

  // Every message handed to ShowRaceInfo, in order (a few per race; for tests and diagnostics).
  struct RaceInfo {
    std::string info;
    float time = 0;
    rl::Color colour;
  };
  std::vector<RaceInfo> raceInfoShown;

  // ---- lifecycle ----
  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- operations the race flow calls ----
  void StartCountDown(float time);
  void SetCountDownText(const std::string& value);
  void SetRewardText(const std::string& currency, const std::string& vehicleUnlock,
                     const std::string& trackUnlock);
  void SetFailRace(const std::string& title, const std::string& reason);
  void SetFinishedText(const std::string& word);
  void DisableRacePanelChildren();
  void UpdateUIPanels();
  void PauseResume();
  void Restart();
  void Exit();

  // ---- messages and standings ----
  // Shows `info` on the message line for `time` seconds in `colour`, or queues it while the line
  // is busy.
  void ShowRaceInfo(const std::string& info, float time, rl::Color colour);
  void CheckRaceInfoList();
  void RefreshInRaceStandings();
  void ShowInRaceStandings();
  void ResetRows();

 private:
  rl::Coroutine RaceInfoRoutine(std::string info, float time, rl::Color colour);
  rl::Coroutine FadeOut();
  rl::Coroutine FadeIn(float speed, std::string scene);
  void UpdateRaceTexts();
  void ShowResults();
  void SetText(const rl::Handle<rl::Text>& label, const std::string& value);

  std::string bestTimeKey_;  // "BestTime" + the scene's name, fixed for the scene
  std::string scratch_;      // reused for per-frame texts
};

}  // namespace Zelvo
