#include "racing/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

namespace Zelvo {

void WaypointCircuit::Awake() {
  if (waypointList.items.size() >= 2) CachePositionsAndDistances();
  numPoints = int(waypointList.items.size());
}

void WaypointCircuit::CachePositionsAndDistances() {
  const size_t n = waypointList.items.size();
  points.assign(n + 1, rl::Vector3(0, 0, 0));
  distances.assign(n + 1, 0.0f);
  float accumulated = 0;
  for (size_t k = 0; k <= n; ++k) {
    const rl::Transform* a = waypointList.items[k % n].get();
    const rl::Transform* b = waypointList.items[(k + 1) % n].get();
    if (a && b) {
      const rl::Vector3 pa = a->position();
      points[k] = pa;
      distances[k] = accumulated;
      accumulated += rl::Vec3::Distance(pa, b->position());
    }
  }
}

RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
  RoutePoint rp;
  rp.position = GetRoutePosition(dist);
  rp.direction = rl::Vec3::Normalized(GetRoutePosition(dist + 0.1f) - rp.position);
  return rp;
}

rl::Vector3 WaypointCircuit::GetRoutePosition(float dist) {
  // An uncached ring (fewer than two waypoints) has no route: stay at its one point, or the origin.
  if (numPoints < 2 || points.size() < size_t(numPoints) + 1 || distances.size() < size_t(numPoints) + 1) {
    return points.empty() ? rl::Vector3(0, 0, 0) : points[0];
  }
  if (Length == 0) Length = distances.back();

  // Wrap into 0…Length. A route of zero length (every waypoint in one place) or a distance that is
  // not a number has nowhere to go but the start.
  if (Length > 0 && std::isfinite(dist)) {
    dist = dist - std::floor(dist / Length) * Length;
    dist = std::clamp(dist, 0.0f, Length);
  } else {
    dist = 0;
  }

  // The distances only grow, so the first entry >= dist is the last lookup's entry or the next
  // when it is that, and is found by bisection otherwise.
  const int n = numPoints;
  auto firstNotBelow = [&](size_t k) {
    return k < distances.size() && distances[k] >= dist && (k == 0 || distances[k - 1] < dist);
  };
  size_t entry = lastEntry_;
  if (!firstNotBelow(entry) && !firstNotBelow(++entry))
    entry = size_t(std::lower_bound(distances.begin(), distances.end(), dist) - distances.begin());
  lastEntry_ = entry;
  const int point = std::min(int(entry), n);

  // point is 0…n: each neighbour wraps at most once.
  auto wrap = [n](int k) { return k >= n ? k - n : k; };
  p1n = wrap(point - 1 + n);
  p2n = wrap(point);
  p0n = wrap(point - 2 + n);
  p3n = wrap(point + 1);

  const float from = distances[size_t(p1n)];
  const float to = distances[size_t(point)];
  i = from == to ? 0.0f : std::clamp((dist - from) / (to - from), 0.0f, 1.0f);

  P0 = points[size_t(p0n)];
  P1 = points[size_t(p1n)];
  P2 = points[size_t(p2n)];
  P3 = points[size_t(p3n)];
  const float i2 = i * i, i3 = i2 * i;
  return 0.5f * (2.0f * P1 + (P2 - P0) * i + (2.0f * P0 - 5.0f * P1 + 4.0f * P2 - P3) * i2 +
                 (-P0 + 3.0f * P1 - 3.0f * P2 + P3) * i3);
}

}  // namespace Zelvo
