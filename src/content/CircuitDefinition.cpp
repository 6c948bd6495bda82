/*
 * Turns circuit JSON into a checked definition, and a definition into an evenly spaced centre line
 * that can be queried by distance along the lap. Both file loaders go through one helper to
 * ParseCircuit, which stops at the first fault and words it for whoever edits the file. The
 * CircuitPath constructor draws a dense curve, scales it to the target length and resamples it by
 * arc length. It then fills in directions, curvature and run-off in that order, because each pass
 * reads its neighbours' results from the one before. The queries only read the finished samples,
 * and each has an answer for an empty path.
 */
#include "content/CircuitDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/data/JsonFile.h"

namespace redline::content {

namespace {

// An absent key counts as success and leaves `out` as it was, so the theme's defaults survive.
// Three components give an alpha of 1.
bool ReadColor(const nlohmann::json& j, const char* key, rl::Color& out, std::string& error) {
  if (!j.contains(key)) return true;
  const auto& v = j[key];
  if (!v.is_array() || v.size() < 3 || v.size() > 4) {
    error = std::string("theme.") + key + ": expected [r, g, b]";
    return false;
  }
  for (const auto& c : v)
    if (!c.is_number() || !(c.get<double>() >= 0 && c.get<double>() <= 1)) {
      error = std::string("theme.") + key + ": expected numbers from 0 to 1";
      return false;
    }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
  return true;
}

// A number from lo to hi (absent: the default stays).
template <class T>
bool ReadNumber(const nlohmann::json& j, const char* key, T& out, double lo, double hi, std::string& error,
                const char* where) {
  if (!j.contains(key)) return true;
  const auto& v = j[key];
  // JSON keeps 3 and 3.0 apart, so an integer field such as the seed accepts the first and refuses
  // the second.
  const bool whole = std::is_integral_v<T>;
  if (!v.is_number() || (whole && !(v.is_number_integer() || v.is_number_unsigned())) ||
      !(v.get<double>() >= lo && v.get<double>() <= hi)) {
    char range[96];
    // Ten significant digits print the largest seed as 4294967295 rather than in exponent form.
    std::snprintf(range, sizeof range, "%s from %.10g to %.10g", whole ? "a whole number" : "a number", lo,
                  hi);
    error = std::string(where) + key + ": expected " + range;
    return false;
  }
  // The range check above comes first because converting a double that does not fit T is
  // undefined. A double holds every 32-bit integer exactly, so no seed is rounded on the way.
  out = T(v.get<double>());
  return true;
}

// Centripetal Catmull-Rom (Barry-Goldman) between p1 and p2; knots from horizontal distances.
rl::Vector3 CentripetalPoint(const rl::Vector3& p0, const rl::Vector3& p1, const rl::Vector3& p2,
                             const rl::Vector3& p3, float u) {
  // The square root of the distance is what makes the spline centripetal: points 100 m apart get a
  // knot step of 10, points 25 m apart a step of 5. The lower limit keeps the knots distinct, so
  // coincident points do not cause a division by zero below.
  auto knot = [](const rl::Vector3& a, const rl::Vector3& b) {
    float d = std::hypot(b.x - a.x, b.z - a.z);
    return std::max(std::sqrt(d), 1e-3f);
  };
  const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  // u runs over the middle span only: 0 gives p1 and 1 gives p2, while p0 and p3 just shape the
  // tangents. Heights are blended with the same weights as x and z.
  const float t = t1 + (t2 - t1) * u;
  rl::Vector3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  rl::Vector3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  rl::Vector3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  rl::Vector3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  rl::Vector3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// Measured from +Z towards +X, so the heading grows in a right turn; the sign of the curvature
// rests on this.
float Heading(const rl::Vector3& f) { return std::atan2(f.x, f.z); }

// Brings a difference of headings back to the short way round: from 3.1 to -3.1 is -6.2, which
// becomes about 0.083, a slight right turn. The input must be finite for the loops to end.
float WrapPi(float a) {
  while (a > rl::Mathf::PI) a -= 2 * rl::Mathf::PI;
  while (a < -rl::Mathf::PI) a += 2 * rl::Mathf::PI;
  return a;
}

}  // namespace

// `out` is reset first and filled as fields pass, so after a failure it holds a partial definition
// and only the return value tells whether it can be used.
bool ParseCircuit(const nlohmann::json& j, CircuitDefinition& out, std::string& error) {
  out = CircuitDefinition{};
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty()) {
    error = "name: expected a string";
    return false;
  }
  out.name = j["name"].get<std::string>();
  if (j.contains("title")) {
    if (!j["title"].is_string()) {
      error = "title: expected a string";
      return false;
    }
    out.title = j["title"].get<std::string>();
  }
  // The || chain stops at the first failure, so `error` keeps that field's message.
  if (!ReadNumber(j, "targetLength", out.targetLength, 0, kMaxLapLength, error, "") ||
      !ReadNumber(j, "seed", out.seed, 0, 4294967295.0, error, "") ||
      !ReadNumber(j, "kerbWidth", out.kerbWidth, 0, 5, error, "") ||
      !ReadNumber(j, "runOffWidth", out.runOffWidth, 0, 50, error, "") ||
      !ReadNumber(j, "barrierHeight", out.barrierHeight, 0, 10, error, ""))
    return false;
  // The range above has to admit 0 for "as drawn", which also lets through lengths such as 150;
  // those are refused here.
  if (out.targetLength > 0 && out.targetLength < kMinLapLength) {
    error = "targetLength: expected 0 (as drawn) or " + std::to_string(int(kMinLapLength)) + " to " +
            std::to_string(int(kMaxLapLength)) + " m";
    return false;
  }
  if (j.contains("theme")) {
    const auto& t = j["theme"];
    if (!t.is_object()) {
      error = "theme: expected an object";
      return false;
    }
    CircuitTheme& th = out.theme;
    if (!ReadColor(t, "grass", th.grass, error) || !ReadColor(t, "dirt", th.dirt, error) ||
        !ReadColor(t, "sand", th.sand, error) || !ReadColor(t, "paddock", th.paddock, error) ||
        !ReadColor(t, "foliage", th.foliage, error) || !ReadColor(t, "barrier", th.barrier, error) ||
        !ReadColor(t, "skyTop", th.skyTop, error) || !ReadColor(t, "skyHorizon", th.skyHorizon, error) ||
        !ReadNumber(t, "treeDensity", th.treeDensity, 0, 1, error, "theme.") ||
        !ReadNumber(t, "hills", th.hills, 0, 500, error, "theme.") ||
        !ReadNumber(t, "sunHeading", th.sunHeading, -360, 360, error, "theme.") ||
        !ReadNumber(t, "sunPitch", th.sunPitch, 0, 90, error, "theme."))
      return false;
  }
  if (!j.contains("points") || !j["points"].is_array() || j["points"].size() < 4 ||
      j["points"].size() > kMaxControlPoints) {
    error = "points: expected an array of 4 to " + std::to_string(kMaxControlPoints) + " control points";
    return false;
  }
  for (size_t i = 0; i < j["points"].size(); ++i) {
    const auto& p = j["points"][i];
    const std::string where = "points[" + std::to_string(i) + "]";
    // [x, z, height, width, "kind"]: short enough to draw a circuit by hand.
    if (!p.is_array() || p.size() < 2 || p.size() > 5) {
      error = where + ": expected [x, z, height, width, kind]";
      return false;
    }
    // Only the first four entries must be numbers; a fifth is the kind, checked further down.
    for (size_t k = 0; k < std::min<size_t>(p.size(), 4); ++k)
      if (!p[k].is_number()) {
        error = where + ": expected numbers for x, z, height and width";
        return false;
      }
    // Kept as doubles until the limits are checked, and narrowed to float afterwards.
    const double x = p[0].get<double>(), z = p[1].get<double>(), h = p.size() > 2 ? p[2].get<double>() : 0.0;
    if (!(std::abs(x) <= kMaxCoordinate && std::abs(z) <= kMaxCoordinate)) {
      error = where + ": x and z must lie within " + std::to_string(int(kMaxCoordinate)) + " m of the origin";
      return false;
    }
    if (!(std::abs(h) <= kMaxHeight)) {
      error = where + ": height must lie within " + std::to_string(int(kMaxHeight)) + " m of 0";
      return false;
    }
    // Starts from the defaults, so a point given as [x, z] is 12 m wide and Straight, at height 0.
    ControlPoint cp;
    // The file lists height third but the vector holds it in y: [10, 20, 3] becomes (10, 3, 20).
    cp.position = {float(x), float(h), float(z)};
    if (p.size() > 3) cp.width = p[3].get<float>();
    if (p.size() > 4) {
      if (!p[4].is_string()) {
        error = where + ": kind must be a string";
        return false;
      }
      const std::string k = p[4].get<std::string>();
      if (k == "Straight")
        cp.kind = CornerKind::Straight;
      else if (k == "Sweeper")
        cp.kind = CornerKind::Sweeper;
      else if (k == "Hairpin")
        cp.kind = CornerKind::Hairpin;
      else if (k == "Chicane")
        cp.kind = CornerKind::Chicane;
      else {
        error = where + ": unknown corner kind '" + k + "'";
        return false;
      }
    }
    if (!(cp.width >= 6 && cp.width <= 30)) {
      error = where + ": width must be 6…30 m";
      return false;
    }
    out.points.push_back(cp);
  }
  // The centre line needs distinct points to follow, and a lap it can sample.
  double drawn = 0;
  // The modulo includes the closing gap from the last point to the first, so a drawing that
  // repeats its first point at the end is refused.
  for (size_t i = 0; i < out.points.size(); ++i) {
    const rl::Vector3& a = out.points[i].position;
    const rl::Vector3& b = out.points[(i + 1) % out.points.size()].position;
    const double gap = std::hypot(double(b.x) - a.x, double(b.z) - a.z);
    if (gap < kMinPointGap) {
      error = "points[" + std::to_string((i + 1) % out.points.size()) + "]: less than " +
              std::to_string(int(kMinPointGap)) + " m from points[" + std::to_string(i) +
              "] across the ground";
      return false;
    }
    drawn += gap;
  }
  // `drawn` adds up straight horizontal gaps, not the curve. A square with 40 m sides comes to 160
  // m and is refused as drawn, but passes with a targetLength of 1000 because the path is then
  // scaled.
  if (out.targetLength == 0 && (drawn < kMinLapLength || drawn > kMaxLapLength)) {
    error = "points: the lap as drawn is " + std::to_string(int(drawn)) + " m; expected " +
            std::to_string(int(kMinLapLength)) + " to " + std::to_string(int(kMaxLapLength)) +
            " m (or a targetLength)";
    return false;
  }
  return true;
}

namespace {
// The label serves only the messages. It is put in front of parse faults here, while a read error
// is passed on as ReadJsonFile worded it.
bool LoadCircuitAs(const std::filesystem::path& file, const std::string& label, CircuitDefinition& out,
                   std::string& error) {
  nlohmann::json j;
  if (!rl::ReadJsonFile(file, label, j, error)) return false;
  if (!ParseCircuit(j, out, error)) {
    error = label + ": " + error;
    return false;
  }
  return true;
}
}  // namespace

bool LoadCircuit(const std::filesystem::path& file, CircuitDefinition& out, std::string& error) {
  return LoadCircuitAs(file, file.string(), out, error);
}

std::string CircuitFileFault(const std::filesystem::path& file, const std::string& label) {
  // Loads into a throwaway definition, so this check applies exactly the rules a real load does.
  CircuitDefinition def;
  std::string error;
  return LoadCircuitAs(file, label, def, error) ? std::string() : error;
}

CircuitPath::CircuitPath(const CircuitDefinition& def, float spacing) : spacing_(spacing) {
  const size_t n = def.points.size();
  // The negated comparison also refuses a NaN spacing. Returning here leaves no samples and a
  // length of 0, which the queries test for.
  if (n < 4 || n > kMaxControlPoints || !(spacing >= 0.1f)) return;
  // Fills `pts` and `widths` in step, 96 points per control point. It starts from the definition's
  // own points each time, so `scale` is the total scale and not a further factor.
  auto dense = [&](float scale, std::vector<rl::Vector3>& pts, std::vector<float>& widths) {
    pts.clear();
    widths.clear();
    constexpr int kSteps = 96;
    for (size_t i = 0; i < n; ++i) {
      // Indices wrap round the ring; the caller adds n before subtracting 1 so that the unsigned
      // index cannot go below zero at i = 0.
      auto cp = [&](size_t k) {
        rl::Vector3 p = def.points[k % n].position;
        return rl::Vector3(p.x * scale, p.y, p.z * scale);
      };
      rl::Vector3 p0 = cp(i + n - 1), p1 = cp(i), p2 = cp(i + 1), p3 = cp(i + 2);
      for (int s = 0; s < kSteps; ++s) {
        // u stops short of 1, as that point is the start of the next span and would appear twice.
        float u = float(s) / kSteps;
        pts.push_back(CentripetalPoint(p0, p1, p2, p3, u));
        // Widths ease between control points so the road never steps.
        float e = u * u * (3 - 2 * u);
        // From 10 m to 14 m at u = 0.25, e is 0.156 and the width 10.6 m.
        widths.push_back(rl::Mathf::LerpUnclamped(def.points[i].width, def.points[(i + 1) % n].width, e));
      }
    }
  };
  std::vector<rl::Vector3> pts;
  std::vector<float> widths;
  // Includes the closing segment and the climb, so the target length is measured along the slope.
  auto polylineLength = [&]() {
    double len = 0;
    for (size_t i = 0; i < pts.size(); ++i) len += glm::distance(pts[i], pts[(i + 1) % pts.size()]);
    return float(len);
  };
  float scale = 1;
  dense(scale, pts, widths);
  if (def.targetLength > 0) {
    // Length is not quite linear in the horizontal scale (heights stay): two corrections settle it.
    for (int it = 0; it < 3; ++it) {
      scale *= def.targetLength / polylineLength();
      dense(scale, pts, widths);
    }
  }
  const size_t m = pts.size();
  // cum[i] is the distance from the start to dense point i; the extra last entry closes the ring
  // and is the lap length.
  std::vector<double> cum(m + 1, 0.0);
  for (size_t i = 0; i < m; ++i) cum[i + 1] = cum[i] + glm::distance(pts[i], pts[(i + 1) % m]);
  length_ = float(cum[m]);
  // Coincident or far-flung points (a definition ParseCircuit would refuse) give no path at all.
  if (!(length_ >= 1 && length_ <= 2 * kMaxLapLength)) {
    length_ = 0;
    return;
  }
  // The spacing is adjusted so that a whole number of steps closes the lap: 1001 m at 2 m gives
  // 501 samples 1.998 m apart. At least 8 samples are needed, since the run-off pass below looks
  // back 8 and adds `count` only once to keep its index from going negative.
  const int count = std::max(8, int(std::lround(length_ / spacing)));
  spacing_ = length_ / float(count);
  samples_.resize(size_t(count));
  // d only grows, so `seg` never has to move back and one sweep serves all samples.
  size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    double d = double(k) * spacing_;
    while (seg + 1 < m && cum[seg + 1] < d) ++seg;
    double segLen = cum[seg + 1] - cum[seg];
    float u = segLen > 0 ? float((d - cum[seg]) / segLen) : 0.0f;
    PathSample& s = samples_[size_t(k)];
    s.position = glm::mix(pts[seg], pts[(seg + 1) % m], u);
    s.width = rl::Mathf::LerpUnclamped(widths[seg], widths[(seg + 1) % m], u);
    s.distance = float(d);
  }
  // A separate pass, because each direction needs the positions on both sides, across the start
  // line too.
  for (int k = 0; k < count; ++k) {
    PathSample& s = samples_[size_t(k)];
    const rl::Vector3& prev = samples_[size_t((k + count - 1) % count)].position;
    const rl::Vector3& next = samples_[size_t((k + 1) % count)].position;
    s.forward = glm::normalize(next - prev);
    rl::Vector3 flat = glm::normalize(rl::Vector3(s.forward.x, 0, s.forward.z));
    // A quarter turn to the right: facing +Z (0, 0, 1) gives +X (1, 0, 0).
    s.right = {flat.z, 0, -flat.x};
  }
  // Curvature from the heading change over ±3 samples (smooths the polyline's facets).
  for (int k = 0; k < count; ++k) {
    const PathSample& a = samples_[size_t((k + count - 3) % count)];
    const PathSample& b = samples_[size_t((k + 3) % count)];
    // Six steps separate the two headings. At 2 m spacing, a change of 0.12 rad over 12 m is 0.01,
    // a radius of 100 m.
    samples_[size_t(k)].curvature = WrapPi(Heading(b.forward) - Heading(a.forward)) / (6 * spacing_);
  }
  // Run-off widens outside tight corners, where a rider who runs wide ends up.
  for (PathSample& s : samples_) {
    // A 100 m radius adds 5 m and a 50 m radius 10 m; below about 42 m the limit of 12 m holds.
    // Right turns have positive curvature and widen the left side, left turns the right.
    float extra = std::min(12.0f, std::abs(s.curvature) * 500.0f);
    s.runOffLeft = def.runOffWidth + (s.curvature < 0 ? 0 : extra);
    s.runOffRight = def.runOffWidth + (s.curvature > 0 ? 0 : extra);
  }
  // Smooth the run-off so its outer edge stays a clean curve.
  std::vector<PathSample> copy = samples_;
  // Takes the widest value within 8 samples either way, so no sample loses room as it would with
  // an average. It reads from the copy, as values already widened would otherwise spread on round
  // the lap.
  for (int k = 0; k < count; ++k) {
    float l = 0, r = 0;
    for (int o = -8; o <= 8; ++o) {
      l = std::max(l, copy[size_t((k + o + count) % count)].runOffLeft);
      r = std::max(r, copy[size_t((k + o + count) % count)].runOffRight);
    }
    samples_[size_t(k)].runOffLeft = l;
    samples_[size_t(k)].runOffRight = r;
  }
}

const PathSample& CircuitPath::At(float distance) const {
  // Gives callers a valid reference to a default sample when the path is empty.
  static const PathSample none;
  if (samples_.empty()) return none;
  float d = rl::Mathf::Repeat(distance, length_);
  // Rounding can land one past the end: at 999.5 m of a 1000 m lap with 2 m spacing it gives 500,
  // which the modulo turns into sample 0.
  size_t i = size_t(std::lround(d / spacing_)) % samples_.size();
  return samples_[i];
}

rl::Vector3 CircuitPath::PositionAt(float distance) const {
  if (samples_.empty()) return {0, 0, 0};
  float d = rl::Mathf::Repeat(distance, length_) / spacing_;
  size_t i = size_t(std::floor(d)) % samples_.size();
  float u = d - std::floor(d);
  return glm::mix(samples_[i].position, samples_[(i + 1) % samples_.size()].position, u);
}

float CircuitPath::CorridorHalfWidth(const PathSample& s, float kerbWidth) const {
  // With 12 m of asphalt, 1.2 m kerbs and run-offs of 7 and 12 m, this is 6 + 1.2 + 12 = 19.2 m.
  return s.width * 0.5f + kerbWidth + std::max(s.runOffLeft, s.runOffRight);
}

float CircuitPath::MinimumSelfClearance(float along) const {
  float best = rl::Mathf::Infinity;
  const size_t n = samples_.size();
  if (n == 0) return best;
  // Neighbours along the road are always close, so pairs nearer than this many samples are left
  // out: 120 m at 2 m spacing is 60.
  const size_t skip = size_t(std::min(float(n), std::max(0.0f, along / spacing_)));
  for (size_t i = 0; i < n; i += 2)
    for (size_t j = i + skip; j < n; j += 2) {
      // n - j + i is the gap the other way, past the start line, and it shrinks as j grows, so the
      // rest of the row can be dropped. With 500 samples and a skip of 60, the row for i = 0 ends
      // after j = 440.
      if (n - j + i < skip) break;
      rl::Vector3 a = samples_[i].position, b = samples_[j].position;
      // Height is ignored, so a road passing over itself on a bridge counts as touching. With no
      // pair far enough apart the result stays infinite.
      best = std::min(best, std::hypot(a.x - b.x, a.z - b.z));
    }
  return best;
}

float CircuitPath::MinRadiusAhead(size_t index, float window) const {
  float k = 0;
  const size_t n = samples_.size();
  if (n == 0) return 1e5f;
  // Capped at one lap, since a longer window would only visit the same samples again.
  const size_t steps = std::min(n, size_t(std::max(0.0f, window / spacing_)));
  for (size_t o = 0; o <= steps; ++o) k = std::max(k, std::abs(samples_[(index + o) % n].curvature));
  // Near-zero curvature counts as straight and gives 100 km, the value 1/k reaches at that
  // threshold.
  return k > 1e-5f ? 1.0f / k : 1e5f;
}

// Takes v = sqrt(a * r) in m/s and converts to km/h: a 100 m radius gives about 119. The limits
// take over at the ends, so a 10 m radius gives 40 rather than 38 and a straight gives 220.
float CornerSpeedKmh(float radius) {
  // About 1.1 g of lateral grip for a racing bike leaned over.
  return std::clamp(std::sqrt(11.0f * radius) * 3.6f, 40.0f, 220.0f);
}

}  // namespace redline::content
