/*
 * Turns the circuit's centre-line samples into road, kerb, run-off and barrier meshes, a terrain
 * height grid and tiles of trees. The strips are swept from sample to sample round the lap; the
 * terrain is then shaped by each vertex's distance from the road, and the trees are stood on it,
 * so that order must hold. Terrain rows and tree tiles are worked out on a few threads, each
 * writing only its own part. A finished terrain grid can be saved under a key made from its inputs
 * and taken back by a later build with the same key. The remaining functions prepare the results
 * for collision, cut meshes into ground squares and answer height queries.
 */
#include "content/TrackMeshes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "content/MeshBuilder.h"
#include "content/PathIndex.h"

namespace redline::content {

namespace {

// Scenery placement has its own generator so it never disturbs the game's random sequence.
struct SplitMix {
  uint64_t s;
  explicit SplitMix(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 24 bits, as many as a float holds exactly, so the result is a multiple of
  // 1/16777216 and stays below 1.
  float Float() { return float(Next() >> 40) / float(1 << 24); }  // 0…1
  float Range(float a, float b) { return a + (b - a) * Float(); }
};

// Eases from 0 at e0 to 1 at e1, level at both ends and flat outside them. Smooth(6, 50, 17) has t
// = 0.25 and gives 0.0625 * 2.5 = 0.156. The two edges must differ, since their difference is the
// divisor.
float Smooth(float e0, float e1, float x) {
  float t = rl::Mathf::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

rl::Color Scale(const rl::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Sums four layers of noise, each with half the strength and 2.03 times the frequency of the last.
// The strengths add up to 1.03, which sets the range after the final doubling. The offsets and the
// uneven factor keep the layers' lattice points from falling together.
float Fbm(float x, float z) {
  float v = 0, amp = 0.55f, f = 1;
  for (int o = 0; o < 4; ++o) {
    v += amp * (rl::Mathf::PerlinNoise(x * f + 13.7f * float(o), z * f - 7.3f * float(o)) - 0.5f);
    amp *= 0.5f;
    f *= 2.03f;
  }
  return v * 2;  // about -1…1
}

struct Strip {
  float inner, outer;  // lateral offsets (right positive), inner closer to the centre
  float liftInner, liftOuter;
};

// One quad of a strip between samples i and j, its front facing up.
void StripQuad(MeshBuilder& mb, const PathSample& a, const PathSample& b, float oa0, float oa1, float ob0,
               float ob1, float lift0, float lift1, const rl::Color& col) {
  rl::Vector3 up(0, 1, 0);
  rl::Vector3 p0 = a.position + a.right * oa0 + up * lift0, p1 = a.position + a.right * oa1 + up * lift1;
  rl::Vector3 q0 = b.position + b.right * ob0 + up * lift0, q1 = b.position + b.right * ob1 + up * lift1;
  // A point five metres under the quad tells TriOut which side is the back. Callers can therefore
  // pass mirrored offsets for the left of the road, which reverse the corner order, and still get
  // faces that look up.
  rl::Vector3 below = (p0 + p1 + q0 + q1) * 0.25f - up * 5.0f;
  mb.TriOut(p0, p1, q1, below, col);
  mb.TriOut(p0, q1, q0, below, col);
}

// Runs body(i) for i = 0…count-1 on up to four threads; each i is run once, in no set order, so
// the bodies must write only what belongs to their own i.
template <class Body>
void ForEachOnThreads(int count, const Body& body) {
  std::atomic<int> next{0};
  auto work = [&] {
    // Each fetch_add hands one index to one thread, so a slow item does not hold up the others. A
    // thread leaves when the index it draws is past the end.
    for (int i; (i = next.fetch_add(1)) < count;) body(i);
  };
  // hardware_concurrency may return 0, hence the floor of 1. The cap at count avoids helpers with
  // nothing to do; with a count of 0 no helper starts and work returns at once.
  const int threads = std::min({4, std::max(1, int(std::thread::hardware_concurrency())), count});
  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to spare: this one does what is left.
  }
  work();
  // The helpers use next, work and body by reference, so they must be joined before this function
  // returns. Callers may also rely on all items being done by then.
  for (auto& h : helpers) h.join();
}

// What a terrain grid is made from, folded into 64 bits: every centre-line sample, the theme's
// hills, the seed, the kerb width, the resolution and the side.
uint64_t GridKey(const CircuitDefinition& def, const CircuitPath& path, int res, float side) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Bytes are folded in one after another, so the order of the mix calls is part of the key:
    // reordering them turns away grids saved earlier. Floats count bit for bit, so the smallest
    // change in a sample gives a different input.
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  };
  for (const PathSample& s : path.samples()) {
    // Field by field: a vector may carry padding.
    for (const rl::Vector3* v : {&s.position, &s.forward, &s.right}) mix(&v->x, 3 * sizeof(float));
    const float rest[] = {s.distance, s.width, s.curvature, s.runOffLeft, s.runOffRight};
    mix(rest, sizeof(rest));
  }
  // Of the theme only the hills are mixed in, because the grid holds heights and layer weights,
  // not colours.
  mix(&def.theme.hills, sizeof(float));
  mix(&def.seed, sizeof(def.seed));
  mix(&def.kerbWidth, sizeof(float));
  mix(&res, sizeof(res));
  mix(&side, sizeof(side));
  return h;
}

// The saved grid's head; the heights follow, then the weights.
struct GridHead {
  // Two eights and two fours make 24 bytes with no padding, so the head is copied to and from the
  // file just as it lies in memory. A new field must keep that true.
  char magic[8];
  uint64_t key;
  uint32_t res, layers;
};
// The key covers the inputs, not the formulas. After changing a constant in the terrain loop,
// change these bytes or make the saved grids again; otherwise an old grid still matches.
constexpr char kGridMagic[8] = {'R', 'L', 'G', 'R', 'I', 'D', '1', 0};

// Copies a saved grid into the terrain when it was made for `key` and has what is needed.
bool TakeSavedGrid(std::span<const uint8_t> bytes, uint64_t key, rl::TerrainData& terrain, bool weights) {
  // Nothing is written to the terrain until all checks have passed, so a refusal leaves it
  // untouched for the caller to fill.
  GridHead head;
  if (bytes.size() < sizeof(head)) return false;
  std::memcpy(&head, bytes.data(), sizeof(head));
  const size_t cells = size_t(terrain.heightmapResolution) * size_t(terrain.heightmapResolution);
  const size_t layers = size_t(terrain.alphamapLayers());
  // The size must match exactly, which keeps the copies below inside the buffer. For a resolution
  // of 65 and four layers that is 24 + 4225 * 5 * 4 = 84524 bytes.
  if (std::memcmp(head.magic, kGridMagic, sizeof(kGridMagic)) != 0 || head.key != key ||
      head.res != uint32_t(terrain.heightmapResolution) || head.layers != layers ||
      bytes.size() != sizeof(head) + cells * (1 + layers) * sizeof(float) || terrain.heights.size() != cells)
    return false;
  // Without weights only the heights are taken, though the file must still hold both.
  if (weights && terrain.alphamaps.size() != cells * layers) return false;
  std::memcpy(terrain.heights.data(), bytes.data() + sizeof(head), cells * sizeof(float));
  if (weights)
    std::memcpy(terrain.alphamaps.data(), bytes.data() + sizeof(head) + cells * sizeof(float),
                cells * layers * sizeof(float));
  return true;
}

bool InCorner(const CircuitPath& path, size_t i) {
  // Looks ten samples either way, so the striped kerb starts before a bend and runs on past it. A
  // bend here is anything tighter than 160 m radius. The index wraps round the lap: for i = 2 and
  // o = -10 of 500 samples it is 492.
  const auto& s = path.samples();
  for (int o = -10; o <= 10; ++o)
    if (std::abs(s[(i + s.size() + size_t(o + 10) - 10) % s.size()].curvature) > 1.0f / 160.0f) return true;
  return false;
}

}  // namespace

// With drawn off, the tint noise, the tree meshes and, while all layers share one texture, the
// layer weights are left out; heights and tree count do not depend on it. savedGrid may be empty,
// and the heights are then computed.
TrackMeshes BuildTrackMeshes(const CircuitDefinition& def, const CircuitPath& path,
                             const TrackLayoutPlan& plan, bool treeMeshes, bool drawn,
                             std::span<const uint8_t> savedGrid) {
  TrackMeshes out;
  const auto& S = path.samples();
  const size_t n = S.size();
  const CircuitTheme& th = def.theme;
  const float kerb = def.kerbWidth;
  auto make = [](const char* name) {
    auto m = std::make_shared<rl::Mesh>();
    m->name = name;
    return m;
  };
  out.asphalt = make("Asphalt");
  out.kerbs = make("Kerbs");
  out.verge = make("Verge");
  out.gravel = make("Gravel");
  out.barriers = make("Barriers");
  // Too few samples leave the five named meshes without faces and the terrain null, which
  // TerrainHeightAt and SaveTerrainGrid both test for.
  if (n < 8) return out;

  // ---- road: asphalt with white edge lines, kerbs, run-off ----
  {
    MeshBuilder asphalt(*out.asphalt, drawn), kerbs(*out.kerbs, drawn), verge(*out.verge, drawn),
        gravel(*out.gravel, drawn);
    const rl::Color line{0.92f, 0.92f, 0.90f};
    const rl::Color red{0.80f, 0.10f, 0.08f}, white{0.94f, 0.94f, 0.94f}, concrete{0.62f, 0.62f, 0.60f};
    for (size_t i = 0; i < n; ++i) {
      const PathSample& a = S[i];
      // The modulo joins the last sample to the first and closes the ring.
      const PathSample& b = S[(i + 1) % n];
      const float ha = a.width * 0.5f, hb = b.width * 0.5f;
      // A faint band-to-band tint keeps long straights from looking like plastic.
      const float tint = drawn ? 0.21f + 0.02f * rl::Mathf::PerlinNoise(a.distance * 0.05f, 3.1f) : 0.21f;
      const rl::Color tar{tint, tint, tint * 1.07f};
      // The asphalt strips lie side by side at the same height and never overlap. On a road 12 m
      // wide the middle reaches 5.35 m from the centre, the white line runs from there to 5.6 m
      // and tar fills the rest to 6 m.
      StripQuad(asphalt, a, b, -ha + 0.65f, ha - 0.65f, -hb + 0.65f, hb - 0.65f, 0, 0, tar);
      for (float side : {-1.0f, 1.0f}) {
        StripQuad(asphalt, a, b, side * (ha - 0.65f), side * (ha - 0.4f), side * (hb - 0.65f),
                  side * (hb - 0.4f), 0, 0, line);
        StripQuad(asphalt, a, b, side * (ha - 0.4f), side * ha, side * (hb - 0.4f), side * hb, 0, 0, tar);
        const bool corner = InCorner(path, i);
        // Blocks are 3 m long, and the quad's first sample decides: at 7 m the block number is 2,
        // which is even, so the kerb is red.
        const bool stripe = (int(std::floor(a.distance / 3.0f)) % 2) == 0;
        const rl::Color kc = corner ? (stripe ? red : white) : concrete;
        // The kerb climbs from 3 to 7 cm; the run-off beside it starts at 4 cm and falls to 5 cm
        // below the centre line, still above the terrain underneath.
        StripQuad(kerbs, a, b, side * ha, side * (ha + kerb), side * hb, side * (hb + kerb), 0.03f, 0.07f,
                  kc);
        const float ra = side < 0 ? a.runOffLeft : a.runOffRight,
                    rb = side < 0 ? b.runOffLeft : b.runOffRight;
        // The wider end decides, so quads leading into and out of a trap are gravel too. With a
        // normal run-off of 6 m, 7.6 m at either end is enough.
        const bool trap = std::max(ra, rb) > def.runOffWidth + 1.5f;
        MeshBuilder& mb = trap ? gravel : verge;
        const rl::Color rc = trap ? th.sand : Scale(th.grass, 1.08f);
        StripQuad(mb, a, b, side * (ha + kerb), side * (ha + kerb + ra), side * (hb + kerb),
                  side * (hb + kerb + rb), 0.04f, -0.05f, rc);
      }
    }
    // Chequered start line and the grid boxes, a hair above the asphalt.
    {
      const PathSample& s = S[0];
      const int cols = 10;
      for (int row = 0; row < 2; ++row)
        for (int c = 0; c < cols; ++c) {
          float o0 = -s.width * 0.5f + s.width * float(c) / cols, o1 = o0 + s.width / cols;
          // Row 0 covers the 0.8 m before the start and row 1 the 0.8 m after it, so the pattern
          // straddles distance 0.
          rl::Vector3 f = s.forward * (0.8f * float(row) - 0.8f), up(0, 0.012f, 0);
          rl::Vector3 p0 = s.position + s.right * o0 + f + up, p1 = s.position + s.right * o1 + f + up;
          rl::Vector3 below = p0 - rl::Vector3(0, 5, 0);
          const rl::Color& col = ((row + c) % 2 == 0) ? white : rl::Color(0.05f, 0.05f, 0.05f);
          asphalt.TriOut(p0, p1, p1 + s.forward * 0.8f, below, col);
          asphalt.TriOut(p0, p1 + s.forward * 0.8f, p0 + s.forward * 0.8f, below, col);
        }
      for (const Placement& slot : plan.gridSlots) {
        rl::Vector3 fw = slot.rotation * rl::Vec3::forward, rt = slot.rotation * rl::Vec3::right;
        rl::Vector3 c = slot.position + fw * 1.6f + rl::Vector3(0, 0.012f, 0);
        rl::Vector3 below = c - rl::Vector3(0, 5, 0);
        // The bar across the front of the slot.
        asphalt.TriOut(c - rt * 1.2f, c + rt * 1.2f, c + rt * 1.2f + fw * 0.25f, below, line);
        asphalt.TriOut(c - rt * 1.2f, c + rt * 1.2f + fw * 0.25f, c - rt * 1.2f + fw * 0.25f, below, line);
      }
    }
    // The start line and grid bars go into the asphalt builder as well, so it can be finished only
    // now.
    asphalt.Finish();
    kerbs.Finish();
    verge.Finish();
    gravel.Finish();
  }

  // ---- barriers: a low wall at the edge of the run-off, striped in blocks ----
  {
    MeshBuilder mb(*out.barriers, drawn);
    const rl::Color white{0.93f, 0.93f, 0.93f};
    const float h = def.barrierHeight, t = 0.35f;
    for (size_t i = 0; i < n; ++i) {
      const PathSample& a = S[i];
      const PathSample& b = S[(i + 1) % n];
      const rl::Color col = (int(std::floor(a.distance / 4.0f)) % 2 == 0) ? th.barrier : white;
      for (float side : {-1.0f, 1.0f}) {
        float oa = side * (a.width * 0.5f + kerb + (side < 0 ? a.runOffLeft : a.runOffRight) + 0.4f);
        float ob = side * (b.width * 0.5f + kerb + (side < 0 ? b.runOffLeft : b.runOffRight) + 0.4f);
        rl::Vector3 up(0, 1, 0);
        // The wall's foot is sunk 0.4 m, just below the terrain's 0.35 m drop beside the road, so
        // no gap shows under it. The added 0.4 m further down brings the top back to the full
        // barrier height.
        rl::Vector3 a0 = a.position + a.right * oa - up * 0.4f, b0 = b.position + b.right * ob - up * 0.4f;
        rl::Vector3 a1 = a0 + up * (h + 0.4f), b1 = b0 + up * (h + 0.4f);
        rl::Vector3 a2 = a0 + a.right * (side * t), b2 = b0 + b.right * (side * t);
        rl::Vector3 a3 = a2 + up * (h + 0.4f), b3 = b2 + up * (h + 0.4f);
        rl::Vector3 mid = (a0 + b0 + a3 + b3) * 0.25f;
        // Inner side, top and outer side only: the underside is buried and the ring has no ends.
        // The point in the middle of the block makes each face look outwards.
        mb.TriOut(a0, b0, b1, mid, col);
        mb.TriOut(a0, b1, a1, mid, col);
        mb.TriOut(a1, b1, b3, mid, col);
        mb.TriOut(a1, b3, a3, mid, col);
        mb.TriOut(a2, b2, b3, mid, col);
        mb.TriOut(a2, b3, a3, mid, col);
      }
    }
    mb.Finish();
  }

  // ---- terrain: flat under the corridor, rolling hills away from it ----
  rl::Vector3 mn = S[0].position, mx = S[0].position;
  for (const PathSample& s : S) {
    mn = glm::min(mn, s.position);
    mx = glm::max(mx, s.position);
  }
  const float margin = 420;
  const float sizeX = (mx.x - mn.x) + 2 * margin, sizeZ = (mx.z - mn.z) + 2 * margin;
  const float side = std::max(sizeX, sizeZ);
  // Aims at cells of about 4.5 m. A side of 1400 m gives 313 vertices; from 1800 m on the cap of
  // 401 holds and the cells grow, to 6 m for a side of 2400 m.
  const int res = std::clamp(int(std::ceil(side / 4.5f)) + 1, 65, 401);
  out.terrainOrigin = {0.5f * (mn.x + mx.x) - side * 0.5f, 0, 0.5f * (mn.z + mx.z) - side * 0.5f};
  // Heights are stored relative to this level: the loop below subtracts it and TerrainHeightAt
  // adds it back through the origin.
  float lowest = mn.y - 2;
  out.terrainOrigin.y = lowest;
  auto terrain = std::make_shared<rl::TerrainData>();
  terrain->SetHeightmap(res, {side, th.hills * 3 + (mx.y - mn.y) + 10, side});
  std::vector<rl::TerrainLayer> layers(4);
  layers[kLayerGrass] = {"Grass", th.grass, nullptr, {15, 15}};
  layers[kLayerDirt] = {"Dirt", th.dirt, nullptr, {10, 10}};
  layers[kLayerSand] = {"Sand", th.sand, nullptr, {10, 10}};
  layers[kLayerAsphalt] = {"Asphalt", th.paddock, nullptr, {8, 8}};
  // The game reads the weights only to tell layers of different textures apart.
  const bool weightsRead = drawn || std::any_of(layers.begin(), layers.end(), [&](const rl::TerrainLayer& l) {
                             return l.diffuseTexture != layers[0].diffuseTexture;
                           });
  // The layers are moved away here, so weightsRead has to be worked out first. When nobody reads
  // the weights, the map shrinks to a single cell.
  terrain->SetLayers(std::move(layers), weightsRead ? res : 1, weightsRead ? res : 1);

  const PathSample& s0 = S[0];
  // The paddock is a box on the left of the start, from 90 m before the line to 70 m past it and
  // from 5 to 55 m outside the corridor. For a corridor of 15 m that is 20 to 70 m from the centre
  // line.
  auto inPaddock = [&](const rl::Vector3& p, float corridor) {
    rl::Vector3 d = p - s0.position;
    float along = glm::dot(d, rl::Vector3(s0.forward.x, 0, s0.forward.z));
    float lateral = glm::dot(d, s0.right);
    return along > -90 && along < 70 && lateral < -(corridor + 5) && lateral > -(corridor + 55);
  };
  const PathIndex nearest(path);
  // The remainders keep the noise offsets below 298 and 203, whatever the seed.
  const float seedX = float(def.seed % 97) * 3.1f, seedZ = float(def.seed % 89) * 2.3f;
  // Every vertex depends only on where it is: the rows are shared out among a few threads (unless
  // the build saved this very grid).
  if (!TakeSavedGrid(savedGrid, GridKey(def, path, res, side), *terrain, weightsRead))
    ForEachOnThreads(res, [&](int z) {
      std::vector<float> weights(4);
      // The hint belongs to one row, so threads never share it.
      uint32_t nearHint = 0;
      for (int x = 0; x < res; ++x) {
        const float wx = out.terrainOrigin.x + side * float(x) / float(res - 1);
        const float wz = out.terrainOrigin.z + side * float(z) / float(res - 1);
        const NearestSample near = nearest.Find(wx, wz, nearHint);
        const PathSample& s = S[near.index];
        const float corridor = path.CorridorHalfWidth(s, kerb) + 1.0f;
        const float beyond = near.distance - corridor;
        // Hills have a quarter of their strength near the road and reach full strength 260 m
        // beyond the corridor.
        const float amp = th.hills * (0.25f + 0.75f * Smooth(20, 260, beyond));
        const float natural = s.position.y + amp * Fbm(wx * 0.004f + seedX, wz * 0.004f + seedZ) +
                              th.hills * 1.6f * Smooth(150, 420, beyond);
        // Up to 6 m outside the corridor the ground stays 0.35 m below the centre line, so it
        // cannot poke through the run-off. From 50 m on it is wholly natural, and at 28 m it is
        // halfway between the two.
        float h = rl::Mathf::LerpUnclamped(s.position.y - 0.35f, natural, Smooth(6, 50, beyond));
        const rl::Vector3 here(wx, 0, wz);
        if (inPaddock(here, corridor)) h = s.position.y - 0.3f;
        terrain->SetHeight(x, z, h - lowest);
        if (!weightsRead) continue;

        // Layers: dirt along the barriers, sand patches, grass elsewhere, asphalt paddock.
        std::fill(weights.begin(), weights.end(), 0.0f);
        const float dirt = 1 - Smooth(1, 9, beyond);
        const float patch = rl::Mathf::PerlinNoise(wx * 0.018f + seedZ, wz * 0.018f + seedX);
        const float sand = Smooth(0.66f, 0.74f, patch) * (1 - dirt);
        const float bare =
            Smooth(0.60f, 0.70f, rl::Mathf::PerlinNoise(wx * 0.03f - 5.0f, wz * 0.03f + 9.0f)) * 0.6f;
        weights[kLayerDirt] = dirt + bare * (1 - dirt) * (1 - sand);
        weights[kLayerSand] = sand;
        // Grass takes what is left, and the floor stops it going negative where dirt and sand
        // overlap. With no barrier dirt, sand 0.5 and bare 0.6, dirt becomes 0.3 and grass 0.2.
        weights[kLayerGrass] = std::max(0.0f, 1 - weights[kLayerDirt] - sand);
        if (inPaddock(here, corridor)) weights = {0, 0, 0, 1};
        terrain->SetAlphamap(x, z, weights);
      }
    });
  terrain->MarkChanged();
  out.terrain = terrain;

  // ---- trees: clumps on a jittered grid, away from the road, stands and paddock ----
  {
    // Where they stand first (one generator, in grid order), then their shapes.
    struct Tree {
      rl::Vector3 base;
      float tall;
      rl::Color leaf;
      bool pine;
      bool detailed;  // near enough to the road for a camera to come within the stand-in distance
    };
    // Trees are kept by tile, each tile a square of kTreeTileCells × kTreeTileCells grid cells.
    SplitMix rng(def.seed);
    const float cell = 24;
    const int cells = int(side / cell);
    // Rounded up so that a last, partly filled tile still has a place: 50 cells in tiles of 8
    // would need 7.
    const int tilesPerSide = (cells + kTreeTileCells - 1) / kTreeTileCells;
    std::vector<std::vector<Tree>> tiles(size_t(std::max(1, tilesPerSide * tilesPerSide)));
    size_t treeCount = 0;
    for (int cz = 0; cz < cells; ++cz)
      for (int cx = 0; cx < cells; ++cx) {
        // All six numbers are drawn before any test can skip the cell, so a tree refused here does
        // not shift the trees in later cells. Adding, removing or reordering a draw moves the
        // whole forest.
        const float jx = rng.Range(0.1f, 0.9f), jz = rng.Range(0.1f, 0.9f), pick = rng.Float();
        const float tall = rng.Range(0.75f, 1.35f), hue = rng.Range(0.85f, 1.15f), kind = rng.Float();
        const float wx = out.terrainOrigin.x + (float(cx) + jx) * cell;
        const float wz = out.terrainOrigin.z + (float(cz) + jz) * cell;
        if (wx < out.terrainOrigin.x + 20 || wz < out.terrainOrigin.z + 20 ||
            wx > out.terrainOrigin.x + side - 20 || wz > out.terrainOrigin.z + side - 20)
          continue;
        const float clump = rl::Mathf::PerlinNoise(wx * 0.008f + seedX, wz * 0.008f - seedZ);
        // The chance of a tree follows the clump noise. With a density of 0.5 it is 0.8 where the
        // noise is 0.6 or more, and falls to nothing at 0.35.
        if (pick > th.treeDensity * Smooth(0.35f, 0.6f, clump) * 1.6f) continue;
        const NearestSample near = nearest.Find(wx, wz);
        const PathSample& s = S[near.index];
        const float corridor = path.CorridorHalfWidth(s, kerb);
        const rl::Vector3 here(wx, 0, wz);
        // The widest crown has a radius of 2.8 * 1.35 = 3.8 m, so 14 m leaves about 10 m clear
        // beyond the corridor.
        if (near.distance < corridor + 14 || inPaddock(here, corridor)) continue;
        bool blocked = false;
        for (const Placement& g : plan.grandstands)
          if (std::hypot(g.position.x - wx, g.position.z - wz) < 34) blocked = true;
        for (const CameraPlan* c : {&plan.startCamera, &plan.endCamera})
          if (std::hypot(c->position.x - wx, c->position.z - wz) < 12) blocked = true;
        if (blocked) continue;
        // Reads the finished height grid, so this block must come after the terrain. The base is
        // set 0.2 m lower to keep the trunk's foot in the ground on a slope.
        const float ground = TerrainHeightAt(out, rl::Vector3(wx, 0, wz));
        // However far a circuit spreads, its scenery stays a mesh a phone can hold.
        if (treeCount < kMaxTrees) {
          tiles[size_t((cz / kTreeTileCells) * tilesPerSide + cx / kTreeTileCells)].push_back(
              {rl::Vector3(wx, ground - 0.2f, wz), tall, Scale(th.foliage, hue), kind < 0.6f,
               near.distance <= kTreeDetailReach});
          ++treeCount;
        }
      }
    // Counts the trees that were placed, even when no meshes are built for them.
    out.treeCount = int(treeCount);

    // Each tile's trees are one mesh of their own (so the renderer leaves out the tiles it does not
    // see), built on a few threads.
    const rl::Color trunk{0.36f, 0.24f, 0.14f};
    constexpr size_t kVerticesPerTree = 186;  // either kind: 62 faces
    std::vector<const std::vector<Tree>*> filled;
    // These pointers reach into tiles, which must not change from here on.
    for (const std::vector<Tree>& t : tiles)
      if (!t.empty() && treeMeshes && drawn) filled.push_back(&t);
    // Both lists get their full size before the threads start, so each task fills its own slot and
    // nothing is reallocated. The same index means the same tile in both.
    out.trees.resize(filled.size());
    out.treesFar.resize(filled.size());
    auto tileMesh = [&](const char* name, size_t vertices) {
      std::shared_ptr<rl::Mesh> m = make(name);
      m->vertices.reserve(vertices);
      m->normals.reserve(vertices);
      m->colors.reserve(vertices);
      m->triangles.reserve(vertices);
      return m;
    };
    // The stand-in: the same outline with fewer faces, a three-sided spike of a trunk and one
    // four-sided cone (pine, 14 faces) or a 20-sided crown (broadleaf, 26 faces) in the crown's
    // colour.
    auto standIn = [&](MeshBuilder& mb, const Tree& t) {
      const rl::Vector3& base = t.base;
      const float tall = t.tall;
      if (t.pine) {
        const float h = 9 * tall;
        mb.Cylinder(base, base + rl::Vector3(0, h * 0.4f, 0), 0.35f * tall, 0, 3, trunk);
        // One cone spans the height of the detailed pine's two, from 0.2 to the tip, with the same
        // widest radius. Its tint of 1.06 lies midway between theirs.
        mb.Cylinder(base + rl::Vector3(0, h * 0.2f, 0), base + rl::Vector3(0, h, 0), 2.6f * tall, 0, 4,
                    Scale(t.leaf, 1.06f));
      } else {
        const float h = 7 * tall;
        mb.Cylinder(base, base + rl::Vector3(0, h * 0.6f, 0), 0.4f * tall, 0, 3, trunk);
        mb.Ellipsoid(base + rl::Vector3(0, h * 0.68f, 0), rl::Vector3(2.8f, 2.4f, 2.8f) * tall, 3, 5,
                     Scale(t.leaf, 1.2f));
      }
    };
    constexpr size_t kFarVerticesPerTree = 78;
    ForEachOnThreads(int(filled.size()), [&](int k) {
      const std::vector<Tree>& run = *filled[size_t(k)];
      // A tile with no tree in the road's reach is only ever seen from beyond the stand-in
      // distance: it has no near mesh. In the others a tree out of reach keeps its stand-in.
      const size_t detailed =
          size_t(std::count_if(run.begin(), run.end(), [](const Tree& t) { return t.detailed; }));
      // When this is skipped the tile's entry in trees stays null while treesFar has a mesh, so
      // readers of trees must allow for null.
      if (detailed > 0) {
        out.trees[size_t(k)] =
            tileMesh("Trees", detailed * kVerticesPerTree + (run.size() - detailed) * kFarVerticesPerTree);
        MeshBuilder mb(*out.trees[size_t(k)]);
        for (const Tree& t : run) {
          if (!t.detailed) {
            standIn(mb, t);
            continue;
          }
          const rl::Vector3& base = t.base;
          const float tall = t.tall;
          if (t.pine) {
            // Pine: a short trunk and two stacked cones.
            const float h = 9 * tall;
            mb.Cylinder(base, base + rl::Vector3(0, h * 0.3f, 0), 0.35f * tall, 0.25f * tall, 5, trunk);
            // The cones overlap so that the lower one's blunt top is hidden. For tall = 1 the
            // lower runs from 1.8 to 6.75 m and ends 0.6 m in radius, where the upper, starting at
            // 4.95 m, is still about 1.06 m.
            mb.Cylinder(base + rl::Vector3(0, h * 0.2f, 0), base + rl::Vector3(0, h * 0.75f, 0), 2.6f * tall,
                        0.6f * tall, 7, t.leaf);
            mb.Cylinder(base + rl::Vector3(0, h * 0.55f, 0), base + rl::Vector3(0, h, 0), 1.9f * tall, 0, 7,
                        Scale(t.leaf, 1.12f));
          } else {
            // Broadleaf: trunk and a lumpy crown.
            const float h = 7 * tall;
            mb.Cylinder(base, base + rl::Vector3(0, h * 0.5f, 0), 0.4f * tall, 0.3f * tall, 5, trunk);
            mb.Ellipsoid(base + rl::Vector3(0, h * 0.68f, 0), rl::Vector3(2.8f, 2.4f, 2.8f) * tall, 4, 7,
                         Scale(t.leaf, 1.2f));
          }
        }
        mb.Finish();
      }
      out.treesFar[size_t(k)] = tileMesh("TreesFar", run.size() * kFarVerticesPerTree);
      MeshBuilder fb(*out.treesFar[size_t(k)]);
      for (const Tree& t : run) standIn(fb, t);
      fb.Finish();
    });
  }
  return out;
}

// Vertices are relative to the terrain's own corner, without terrainOrigin, so the caller has to
// place the mesh there. A grid below 2 by 2 has no cells and gives an empty mesh.
rl::CollisionMesh TerrainCollisionMesh(const rl::TerrainData& d) {
  rl::CollisionMesh mesh;
  const int res = d.heightmapResolution;
  if (res < 2) return mesh;
  mesh.vertices.reserve(size_t(res) * size_t(res));
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      mesh.vertices.emplace_back(d.size.x * float(x) / float(res - 1), d.GetHeight(x, z),
                                 d.size.z * float(z) / float(res - 1));
  mesh.indices.reserve(size_t(res - 1) * size_t(res - 1) * 6);
  for (int z = 0; z + 1 < res; ++z)
    for (int x = 0; x + 1 < res; ++x) {
      // Both triangles share the diagonal from a to e and are wound so that their cross product
      // points up. With res = 65, x = 2 and z = 1 the corners are a = 67, b = 68, c = 132 and e =
      // 133.
      uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), e = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, e, b, a, c, e});
    }
  return mesh;
}

// Sorts whole triangles into ground squares by their centre, so each lands in exactly one piece
// and none is cut. Pieces may overhang their square, and vertices on a border are copied into each
// piece that uses them. The mesh's bounds must be up to date, since the squares are laid out from
// them.
std::vector<std::shared_ptr<rl::Mesh>> SplitByGround(const rl::Mesh& mesh, float side) {
  std::vector<std::shared_ptr<rl::Mesh>> pieces;
  const size_t nv = mesh.vertices.size();
  if (mesh.triangles.empty() || side <= 0) return pieces;
  const rl::Vector3 lo = mesh.bounds.min();
  const int across = std::max(1, int(std::ceil(mesh.bounds.size().x / side)));
  const int down = std::max(1, int(std::ceil(mesh.bounds.size().z / side)));
  auto square = [&](size_t t) {
    const rl::Vector3 c = (mesh.vertices[mesh.triangles[t]] + mesh.vertices[mesh.triangles[t + 1]] +
                           mesh.vertices[mesh.triangles[t + 2]]) /
                          3.0f;
    // The clamp catches a centre on the far edge: in bounds 100 m wide with 50 m squares, an
    // offset of 100 gives 2 and is put back to 1.
    const int x = std::clamp(int((c.x - lo.x) / side), 0, across - 1);
    const int z = std::clamp(int((c.z - lo.z) / side), 0, down - 1);
    return size_t(z) * size_t(across) + size_t(x);
  };
  std::vector<std::vector<size_t>> bySquare(size_t(across) * size_t(down));
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) bySquare[square(t)].push_back(t);
  // An attribute is carried over only when it has one entry per vertex; otherwise it stays empty
  // in the pieces.
  const bool normals = mesh.normals.size() == nv, tangents = mesh.tangents.size() == nv,
             colors = mesh.colors.size() == nv, uv = mesh.uv.size() == nv;
  // Maps each old vertex to its number in the current piece, with UINT32_MAX for not yet copied,
  // so triangles within a piece go on sharing vertices.
  std::vector<uint32_t> used(nv, UINT32_MAX);
  for (const std::vector<size_t>& triangles : bySquare) {
    if (triangles.empty()) continue;
    auto piece = std::make_shared<rl::Mesh>();
    piece->name = mesh.name;
    std::vector<uint32_t> touched;
    for (size_t t : triangles)
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t v = mesh.triangles[t + k];
        if (used[v] == UINT32_MAX) {
          used[v] = uint32_t(piece->vertices.size());
          touched.push_back(v);
          piece->vertices.push_back(mesh.vertices[v]);
          if (normals) piece->normals.push_back(mesh.normals[v]);
          if (tangents) piece->tangents.push_back(mesh.tangents[v]);
          if (colors) piece->colors.push_back(mesh.colors[v]);
          if (uv) piece->uv.push_back(mesh.uv[v]);
        }
        piece->triangles.push_back(used[v]);
      }
    // Only the touched entries are reset, which keeps the cost in step with the piece rather than
    // the whole mesh.
    for (uint32_t v : touched) used[v] = UINT32_MAX;
    piece->RecalculateBounds();
    piece->MarkChanged();
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<uint8_t> SaveTerrainGrid(const CircuitDefinition& def, const CircuitPath& path,
                                     const TrackMeshes& meshes) {
  if (!meshes.terrain) return {};
  const rl::TerrainData& t = *meshes.terrain;
  const size_t cells = size_t(t.heightmapResolution) * size_t(t.heightmapResolution);
  const size_t layers = size_t(t.alphamapLayers());
  if (t.heights.size() != cells || t.alphamaps.size() != cells * layers) return {};  // not a drawn build
  GridHead head{};
  std::memcpy(head.magic, kGridMagic, sizeof(head.magic));
  // size.x is the very side BuildTrackMeshes passed to SetHeightmap. It has to be the same bit for
  // bit, or the key will not match on loading.
  head.key = GridKey(def, path, t.heightmapResolution, t.size.x);
  head.res = uint32_t(t.heightmapResolution);
  head.layers = uint32_t(layers);
  std::vector<uint8_t> out(sizeof(head) + cells * (1 + layers) * sizeof(float));
  std::memcpy(out.data(), &head, sizeof(head));
  // Heights first, then weights: TakeSavedGrid reads them at these same offsets.
  std::memcpy(out.data() + sizeof(head), t.heights.data(), cells * sizeof(float));
  std::memcpy(out.data() + sizeof(head) + cells * sizeof(float), t.alphamaps.data(),
              cells * layers * sizeof(float));
  return out;
}

std::string TerrainGridFile(const std::string& circuitName) {
  return "collision/" + circuitName + "-terrain.grid";
}

std::string CollisionTreeFile(const std::string& circuitName, const std::string& part) {
  return "collision/" + circuitName + "-" + part + ".tree";
}

std::vector<CollidingPart> CollidingParts(const TrackMeshes& meshes) {
  // The entries point at members of meshes, which must therefore outlive the list. The terrain is
  // not among them; TerrainCollisionMesh supplies its shape.
  return {{"Road", &meshes.asphalt, "Asphalt"},
          {"Kerbs", &meshes.kerbs, "Kerb"},
          {"Verge", &meshes.verge, "Grass"},
          {"Gravel", &meshes.gravel, "Sand"},
          {"Barriers", &meshes.barriers, "Barrier"}};
}

float TerrainHeightAt(const TrackMeshes& meshes, const rl::Vector3& world) {
  if (!meshes.terrain) return 0;
  const rl::TerrainData& t = *meshes.terrain;
  // Turns the world position into a fraction of the grid: with the origin at -700 and a side of
  // 1400, x = 0 gives 0.5.
  float nx = (world.x - meshes.terrainOrigin.x) / t.size.x,
        nz = (world.z - meshes.terrainOrigin.z) / t.size.z;
  return meshes.terrainOrigin.y + t.GetInterpolatedHeight(nx, nz);
}

}  // namespace redline::content
