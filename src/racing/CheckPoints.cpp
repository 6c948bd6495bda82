/*
 * Turns trigger entries into progress round a ring of gates: Update keeps the gate at Index
 * switched on, while HandleTrigger switches it off and moves Index along.
 */
#include "racing/CheckPoints.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include "platform/physics/Collider.h"

namespace redline::racing {

void CheckPoints::Start() {
  if (!CheckPointsArray.empty()) return;
  for (rl::GameObject* gate : world().FindGameObjectsWithTag("CheckPoint"))
    CheckPointsArray.push_back(gate->handle());
}

void CheckPoints::Update() {
  // Only the due gate is switched on; gates the scene leaves active stay so.
  if (Index >= 0 && Index < int(CheckPointsArray.size()))
    if (rl::GameObject* gate = CheckPointsArray[size_t(Index)].get()) gate->SetActive(true);
}

void CheckPoints::OnTriggerEnter(rl::Collider& other) { HandleTrigger(other.gameObject()); }

void CheckPoints::HandleTrigger(rl::GameObject& other) {
  rl::Log("Collider trigered");
  if (!other.CompareTag("CheckPoint")) return;
  rl::Log("Player pass checkPoint");
  const int count = int(CheckPointsArray.size());
  // This must precede the increment, while Index still names the gate to hide.
  if (Index >= 0 && Index < count)
    if (rl::GameObject* gate = CheckPointsArray[size_t(Index)].get()) gate->SetActive(false);
  Index += 1;
  // With three gates, Index 2 becomes 3 and wraps to 0; an empty ring also returns to 0, though
  // Count still rises.
  if (Index > count - 1) Index = 0;
  Count += 1;
  rl::Log("Count:" + std::to_string(Count));
}

}  // namespace redline::racing
