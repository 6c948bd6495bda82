/*
 * Keeps a world-space label on a racer, showing its rank, name and distance from the player.
 * Initialize attaches the label to target and looks up both racers' objects; Update does nothing
 * until that has supplied a player. The texts are rewritten only while the label qualifies to be
 * shown.
 */
#include "race/RacerName.h"

#include <charconv>

#include "platform/core/World.h"
#include "platform/ui/WorldText.h"
#include "race/RaceManager.h"
#include "racing/Statistics.h"

namespace Zelvo {

void RacerName::Initialize() {
  if (!target) return;
  rl::Transform& t = transform();
  t.set_position(target->localPosition() + positionOffset);
  const rl::Vector3 own = t.eulerAngles();
  t.set_eulerAngles({own.x, target->eulerAngles().y, own.z});
  t.SetParent(target.get(), true);
  target_stats = target->gameObject().GetComponent<Statistics>();
  if (rl::GameObject* p = world().FindWithTag("Player")) player = p->handle();
}

float RacerName::GetDistanceFromPlayer() const {
  if (!player) return 0;
  return rl::Vec3::Distance(transform().position(), player->transform().position());
}

bool RacerName::IsPlayerAhead() const {
  if (!player || !target) return false;
  // A negative z in the player's own space puts the target behind the player.
  return player->transform().InverseTransformPoint(target->position()).z < 0;
}

void RacerName::Display() {
  const Statistics* stats = target_stats.get();
  if (!stats) return;
  char buf[24];
  if (rl::WorldText* pos = racerPosition.get()) {
    const auto end = std::to_chars(buf, buf + sizeof buf, stats->rank).ptr;
    pos->text.assign(buf, end);
  }
  if (rl::WorldText* name = racerName.get(); name && name->text != stats->racerDetails.racerName)
    name->text = stats->racerDetails.racerName;
  if (rl::WorldText* distance = racerDistance.get()) {
    // The cast drops the fraction, so 12.8 reads "12M"; one byte of the buffer is held back for
    // the M.
    auto end = std::to_chars(buf, buf + sizeof buf - 1, long(GetDistanceFromPlayer())).ptr;
    *end++ = 'M';
    distance->text.assign(buf, end);
  }
}

void RacerName::Update() {
  if (!player || !target) return;
  const Statistics* playerStats = player->GetComponent<Statistics>();
  if (!playerStats) return;
  const Statistics* stats = target_stats.get();
  const bool near = GetDistanceFromPlayer() <= visibleDistance && !IsPlayerAhead();
  bool show = near;
  // Rank 1 is first, so a player in rank 3 sees only rank 2.
  if (displayMode == DisplayMode::OnlyRankAhead) show = near && stats && stats->rank == playerStats->rank - 1;
  if (show) Display();
  const bool racing = RaceManager::instance && RaceManager::instance->_raceState == RaceState::Racing;
  ShowChildren(racing && show);
}

// Toggles the children, not this object, so Update can keep running and show them again.
void RacerName::ShowChildren(bool on) {
  for (rl::Transform* child : transform().children())
    if (child->gameObject().activeSelf() != on) child->gameObject().SetActive(on);
}

}  // namespace Zelvo
