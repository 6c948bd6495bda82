#include "content/TrackLayout.h"

#include <algorithm>
#include <cmath>

namespace redline::content {

namespace {

constexpr int kGridSlots = 6;
constexpr float kGridRearDistance = 8.0f;  // metres past the line to the last slot
constexpr float kGridSpacing = 6.5f;       // metres between a slot and the next one back
constexpr float kGantryAhead = 8.0f;       // metres from the pole to the start gantry

Placement At(const CircuitPath& path, float distance, float lateral, float lift, rl::Vector3 size) {
  const PathSample& s = path.At(distance);
  Placement p;
  p.position = path.PositionAt(distance) + s.right * lateral + rl::Vector3(0, lift, 0);
  p.rotation = RouteRotation(s);
  p.size = size;
  p.distance = rl::Mathf::Repeat(distance, path.length());
  return p;
}

CameraPlan LookFrom(const rl::Vector3& eye, const rl::Vector3& target, float fov) {
  CameraPlan c;
  c.position = eye;
  c.rotation = rl::Quat::LookRotation(target - eye, rl::Vec3::up);
  c.fieldOfView = fov;
  return c;
}

struct Corner {
  size_t entry = 0, apex = 0, exit = 0;
  float radius = 1e5f;
};

// Stretches of road tighter than 90 m radius, each with its tightest point.
std::vector<Corner> FindCorners(const CircuitPath& path) {
  const auto& s = path.samples();
  const size_t n = s.size();
  auto tight = [&](size_t i) { return std::abs(s[i % n].curvature) > 1.0f / 90.0f; };
  // Start the scan on open road so no corner is split across the lap's end.
  size_t start = 0;
  while (start < n && tight(start)) ++start;
  std::vector<Corner> out;
  for (size_t k = 0; k < n;) {
    size_t i = (start + k) % n;
    if (!tight(i)) {
      ++k;
      continue;
    }
    Corner c;
    c.entry = i;
    size_t j = k;
    while (j < n && tight((start + j) % n)) {
      size_t idx = (start + j) % n;
      float r = 1.0f / std::abs(s[idx].curvature);
      if (r < c.radius) {
        c.radius = r;
        c.apex = idx;
      }
      ++j;
    }
    c.exit = (start + j) % n;
    out.push_back(c);
    k = j;
  }
  return out;
}

}  // namespace

rl::Quaternion RouteRotation(const PathSample& s) {
  return rl::Quat::LookRotation(rl::Vector3(s.forward.x, 0, s.forward.z), rl::Vec3::up);
}

TrackLayoutPlan PlanLayout(const CircuitDefinition& def, const CircuitPath& path) {
  TrackLayoutPlan plan;
  const auto& samples = path.samples();
  if (samples.empty()) return plan;
  const float L = path.length();
  const float sp = path.spacing();
  const PathSample& s0 = samples.front();
  const float w0 = s0.width;

  // Route ring: evenly spaced, lifted to rider height so the progress marker rides on it.
  const int nodes = std::max(16, int(std::lround(L / 20.0f)));
  for (int i = 0; i < nodes; ++i)
    plan.waypoints.push_back(At(path, L * float(i) / float(nodes), 0, 0.5f, {1, 1, 1}));

  // Two columns, staggered, just past the line; pole on the left and furthest ahead. A racer's lap
  // counter ticks on every crossing of the line, so the field starts past it and its first crossing
  // ends lap 1; the last row stays clear of the line's trigger.
  for (int i = 0; i < kGridSlots; ++i) {
    float lateral = (i % 2 == 0 ? -1.0f : 1.0f) * w0 * 0.22f;
    plan.gridSlots.push_back(
        At(path, kGridRearDistance + kGridSpacing * float(kGridSlots - 1 - i), lateral, 0.0f, {1, 1, 1}));
  }
  const float poleDistance = plan.gridSlots.front().distance;
  plan.finishLine = At(path, 0, 0, 2.5f, {w0 + 2 * def.kerbWidth + 2, 5, 2});
  // The start lights hang ahead of the pole, facing back down the grid.
  plan.gantry = At(path, poleDistance + kGantryAhead, 0, 0, {w0 + 2 * def.kerbWidth + 1.5f, 7, 1});

  // Speed traps on the straightest stretch of each third of the lap.
  const float thirds[3][2] = {{0.12f, 0.40f}, {0.42f, 0.70f}, {0.72f, 0.93f}};
  for (const auto& t : thirds) {
    size_t best = 0;
    float bestR = -1;
    for (size_t i = size_t(t[0] * float(samples.size())); i < size_t(t[1] * float(samples.size())); ++i) {
      float r = path.MinRadiusAhead((i + samples.size() - size_t(40 / sp)) % samples.size(), 80);
      if (r > bestR) {
        bestR = r;
        best = i;
      }
    }
    const PathSample& s = samples[best];
    plan.checkpoints.push_back(At(path, s.distance, 0, 2.5f, {s.width + 2 * def.kerbWidth + 2, 5, 2}));
  }

  // Brake zones before the slowest corners; nitro pads on the straights out of them.
  std::vector<Corner> corners = FindCorners(path);
  std::vector<Corner> slow = corners;
  std::sort(slow.begin(), slow.end(), [](const Corner& a, const Corner& b) {
    return a.radius != b.radius ? a.radius < b.radius : a.entry < b.entry;
  });
  if (slow.size() > 4) slow.resize(4);
  std::sort(slow.begin(), slow.end(), [](const Corner& a, const Corner& b) { return a.entry < b.entry; });
  for (const Corner& c : slow) {
    if (c.radius > 60) continue;
    const PathSample& entry = samples[c.entry];
    BrakeZonePlan z;
    static_cast<Placement&>(z) =
        At(path, entry.distance - 40.0f, 0, 2.0f, {entry.width + 2 * def.kerbWidth, 4, 60});
    z.cornerRadius = c.radius;
    z.targetSpeed = std::round(CornerSpeedKmh(c.radius));
    plan.brakeZones.push_back(z);
  }
  int side = 1;
  for (const Corner& c : slow) {
    const float exitD = samples[c.exit].distance + 30.0f;
    size_t idx = size_t(std::lround(rl::Mathf::Repeat(exitD, L) / sp)) % samples.size();
    if (path.MinRadiusAhead(idx, 80) < 90) continue;
    const PathSample& s = samples[idx];
    // Keep pads clear of the line and of the grid past it.
    if (s.distance > L - 30 || s.distance < poleDistance + kGantryAhead + 20) continue;
    plan.nitroPads.push_back(At(path, s.distance, side * s.width * 0.22f, 0.05f, {3, 1, 6}));
    side = -side;
  }

  // Grandstands along the outside of the start straight, facing the road.
  const float standOffset = w0 * 0.5f + def.kerbWidth + s0.runOffRight + 9.0f;
  // One before the line, one beside the grid.
  const float gridMidDistance = 0.5f * (plan.gridSlots.front().distance + plan.gridSlots.back().distance);
  for (float d : {-26.0f, gridMidDistance}) {
    Placement g = At(path, d, standOffset, 0, {36, 8, 10});
    g.rotation = RouteRotation(path.At(d)) * rl::Quat::AngleAxis(90, rl::Vec3::up);
    plan.grandstands.push_back(g);
  }

  // Bounding box for the minimap and the fly-by.
  rl::Vector3 mn = s0.position, mx = s0.position;
  for (const PathSample& s : samples) {
    mn = glm::min(mn, s.position);
    mx = glm::max(mx, s.position);
  }
  plan.centre = (mn + mx) * 0.5f;
  plan.extent = std::max(mx.x - mn.x, mx.z - mn.z) * 0.5f + 40;

  const rl::Vector3 f = rl::Vector3(s0.forward.x, 0, s0.forward.z), r = s0.right;
  const rl::Vector3 pole = plan.gridSlots.front().position;
  plan.mainCamera =
      LookFrom(pole - f * 6.0f + rl::Vector3(0, 2.4f, 0), pole + f * 12.0f + rl::Vector3(0, 0.8f, 0), 60);
  const rl::Vector3 gridMid = (plan.gridSlots.front().position + plan.gridSlots.back().position) * 0.5f;
  plan.startCamera = LookFrom(gridMid - r * (w0 * 0.5f + 6) + f * 20.0f + rl::Vector3(0, 4, 0), gridMid, 55);
  plan.endCamera = LookFrom(s0.position + f * 30.0f + r * (w0 * 0.5f + 4) + rl::Vector3(0, 6, 0),
                            s0.position + rl::Vector3(0, 1, 0), 50);
  CameraPlan mini;
  mini.fieldOfView = 60;
  mini.position = plan.centre + rl::Vector3(0, plan.extent / std::tan(30 * rl::Mathf::Deg2Rad), 0);
  mini.rotation = rl::Quat::Euler(90, 0, 0);
  plan.minimapCamera = mini;
  // Fly-by: high over the circuit, down past the stands, onto the grid.
  plan.introShots.push_back(
      LookFrom(plan.centre + rl::Vector3(-plan.extent * 0.8f, plan.extent * 0.6f, -plan.extent * 0.8f),
               plan.centre, 55));
  plan.introShots.push_back(
      LookFrom(s0.position + f * 120.0f + r * 40.0f + rl::Vector3(0, 35, 0), gridMid, 55));
  plan.introShots.push_back(LookFrom(gridMid + f * 35.0f - r * 10.0f + rl::Vector3(0, 6, 0), gridMid, 55));
  plan.introShots.push_back(plan.mainCamera);
  return plan;
}

}  // namespace redline::content
