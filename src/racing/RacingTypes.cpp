/*
 * Describes the racing types to the type registry by name, so that data can set their fields and
 * bind their operations. Each macro block yields a Register function in its own namespace, and
 * RegisterRacingTypes calls them all on the one registry. State that the components work out
 * during a race, such as lap, rank or progressDistance, is left out of the lists.
 */
#include "racing/RacingTypes.h"

#include "platform/data/Reflection.h"
#include "racing/CheckPoints.h"
#include "racing/Checkpoint.h"
#include "racing/ProgressTracker.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"
#include "racing/TimeCounter.h"
#include "racing/WaypointCircuit.h"

namespace Zelvo {

RL_ENUM(CheckpointType) {
  e.Value("Speedtrap", CheckpointType::Speedtrap);
  e.Value("TimeCheckpoint", CheckpointType::TimeCheckpoint);
}

RL_RECORD(RoutePoint) {
  f.Field("position", &RoutePoint::position);
  f.Field("direction", &RoutePoint::direction);
}

RL_RECORD(WaypointList) {
  f.Field("circuit", &WaypointList::circuit);
  f.Field("items", &WaypointList::items);
}

RL_RECORD(RacerDetails) {
  f.Field("racerName", &RacerDetails::racerName);
  f.Field("vehicleName", &RacerDetails::vehicleName);
}

RL_COMPONENT(WaypointCircuit) {
  f.Field("waypointList", &WaypointCircuit::waypointList);
  f.Field("showPath", &WaypointCircuit::showPath);
  f.Field("pathSmoothness", &WaypointCircuit::pathSmoothness);
  f.Field("pathColor", &WaypointCircuit::pathColor);
}

// Offsets are in metres and factors in seconds: with the defaults at 20 m/s, the marker sits 20 +
// 0.1 * 20 = 22 m ahead and takes its heading from 20 + 0.5 * 20 = 30 m ahead.
RL_COMPONENT(ProgressTracker) {
  f.Field("lookAheadForTargetOffset", &ProgressTracker::lookAheadForTargetOffset);
  f.Field("lookAheadForTargetFactor", &ProgressTracker::lookAheadForTargetFactor);
  f.Field("lookAheadForSpeedOffset", &ProgressTracker::lookAheadForSpeedOffset);
  f.Field("lookAheadForSpeedFactor", &ProgressTracker::lookAheadForSpeedFactor);
}

RL_COMPONENT(Statistics) {
  f.Field("racerDetails", &Statistics::racerDetails);
  f.Field("registerDistance", &Statistics::registerDistance);
  // Statistics::Start forces this to true in a TimeTrial; other race types keep the value set
  // here.
  f.Field("infiniteLaps", &Statistics::infiniteLaps);
  // Bound directly, NewLap skips the node and distance tests that HandleTrigger makes first, but
  // still ignores a finished or knocked-out racer.
  f.Operation("NewLap", &Statistics::NewLap);
  f.Operation("FinishRace", &Statistics::FinishRace);
  f.Operation("CheckForBestTime", &Statistics::CheckForBestTime);
  f.Operation("AIMode", &Statistics::AIMode);
}

RL_COMPONENT(RankManager) {
  f.Operation("RefreshRacerCount", &RankManager::RefreshRacerCount);
  f.Operation("SetCarRank", &RankManager::SetCarRank);
}

RL_COMPONENT(Checkpoint) {
  f.Field("checkpointType", &Checkpoint::checkpointType);
  f.Field("timeToAdd", &Checkpoint::timeToAdd);
}

}  // namespace Zelvo

namespace redline::racing {

RL_COMPONENT(TimeCounter) {
  f.Field("timeLeft", &TimeCounter::timeLeft);
  f.Field("BesttimeText", &TimeCounter::BesttimeText);
  f.Field("TotalLapText", &TimeCounter::TotalLapText);
  f.Field("Total_Lap", &TimeCounter::Total_Lap);
  f.Field("text", &TimeCounter::text);
}

// Index and Count stay unlisted because they change with each pass.
RL_COMPONENT(CheckPoints) { f.Field("CheckPointsArray", &CheckPoints::CheckPointsArray); }

void RegisterRacingTypes() {
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  Zelvo::RegisterCheckpointType(r);
  Zelvo::RegisterRoutePoint(r);
  Zelvo::RegisterRacerDetails(r);
  Zelvo::RegisterWaypointCircuit(r);  // before WaypointList, whose field refers to it
  Zelvo::RegisterWaypointList(r);
  Zelvo::RegisterProgressTracker(r);
  // Follows RacerDetails, the record its racerDetails field holds.
  Zelvo::RegisterStatistics(r);
  Zelvo::RegisterRankManager(r);
  Zelvo::RegisterCheckpoint(r);
  RegisterTimeCounter(r);
  RegisterCheckPoints(r);
}

}  // namespace redline::racing
