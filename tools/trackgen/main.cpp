// trackgen: writes the race scenes (assets/scenes/GameScene1..4.json, and the quick-play scene
// Completeplayer.json on the first circuit) from the circuit definitions in assets/content/circuits/.
// Deterministic: the same definitions give the same files, byte for byte.
//
//   trackgen <assets dir> <output scenes dir> [--preview <dir>]
// --preview also draws each circuit's plan (road, run-off, markers) as <dir>/<Scene>.png.
//
//   trackgen --trees <assets dir> <generated dir>
// saves the collision tree of each circuit's terrain under <generated dir>/collision/ (a build
// step), so that loading a race scene does not build it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/CircuitDefinition.h"
#include "content/QuickPlaySceneWriter.h"
#include "content/RaceSceneWriter.h"
#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"
#include "platform/physics/MeshCollider.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// A top-down plan of the circuit at 1 pixel per metre: grass, run-off, kerbs, asphalt, markers.
void WritePreview(const redline::content::CircuitDefinition& def, const std::filesystem::path& file) {
  using namespace redline::content;
  // The picture is drawn from the same PlanLayout call on the same definition as SaveTrees uses,
  // so the markers stand where that layout puts them.
  CircuitPath path(def);
  TrackLayoutPlan plan = PlanLayout(def, path);
  // The bounds start inside out, so the first sample replaces all four. Only centreline samples
  // widen them; road width and markers have to fit in the padding or get clipped.
  float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
  for (const auto& s : path.samples()) {
    minX = std::min(minX, s.position.x);
    maxX = std::max(maxX, s.position.x);
    minZ = std::min(minZ, s.position.z);
    maxZ = std::max(maxZ, s.position.z);
  }
  // At one pixel per metre a span of 512.8 m is cut to 512 and gets 40 pixels on either side,
  // giving 592.
  const int pad = 40, w = int(maxX - minX) + 2 * pad, h = int(maxZ - minZ) + 2 * pad;
  std::vector<unsigned char> img(size_t(w) * size_t(h) * 3, 0);
  for (size_t i = 0; i < img.size(); i += 3) {
    img[i] = 60;
    img[i + 1] = 120;
    img[i + 2] = 50;
  }
  // Paints a filled disc with its centre at a world position, overwriting what is there without
  // blending, so the order of the calls below decides what stays visible.
  auto dot = [&](float x, float z, float r, unsigned char cr, unsigned char cg, unsigned char cb) {
    // World z grows upwards in the picture while rows count downwards, hence the flip. With a z
    // span of 200 m, h is 280: minZ lands on row 239 and maxZ on row 39.
    int cx = int(x - minX) + pad, cy = h - 1 - (int(z - minZ) + pad);
    for (int dy = -int(r); dy <= int(r); ++dy)
      for (int dx = -int(r); dx <= int(r); ++dx) {
        // The loops cover a square and this test rounds it. For r = 4.5 the offsets run from -4 to
        // 4; (4, 2) gives 20, within 20.25, and stays, while (4, 3) gives 25 and is dropped.
        if (dx * dx + dy * dy > r * r) continue;
        int px = cx + dx, py = cy + dy;
        // Must come before the pixel address is formed: a disc near the border can reach past the
        // image, and a negative px or py would index outside the buffer.
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        unsigned char* p = &img[(size_t(py) * size_t(w) + size_t(px)) * 3];
        p[0] = cr;
        p[1] = cg;
        p[2] = cb;
      }
  };
  // Each layer takes its own pass over all samples. In one shared loop the run-off disc of the
  // next sample would cover the road just painted for this one.
  for (const auto& s : path.samples())
    dot(s.position.x, s.position.z, path.CorridorHalfWidth(s, def.kerbWidth), 200, 180, 120);
  for (const auto& s : path.samples())
    dot(s.position.x, s.position.z, s.width * 0.5f + def.kerbWidth, 220, 40, 40);
  // The asphalt disc leaves only the kerb's width of red showing: for a 12 m road with 1 m kerbs,
  // radius 6 over radius 7. Markers follow so that the road cannot hide them.
  for (const auto& s : path.samples()) dot(s.position.x, s.position.z, s.width * 0.5f, 70, 70, 75);
  for (const auto& z : plan.brakeZones) dot(z.position.x, z.position.z, 5, 255, 150, 0);
  for (const auto& n : plan.nitroPads) dot(n.position.x, n.position.z, 4, 0, 230, 255);
  for (const auto& c : plan.checkpoints) dot(c.position.x, c.position.z, 5, 40, 90, 255);
  for (const auto& g : plan.grandstands) dot(g.position.x, g.position.z, 6, 255, 255, 255);
  dot(plan.finishLine.position.x, plan.finishLine.position.z, 4, 0, 0, 0);
  stbi_write_png(file.c_str(), w, h, 3, img.data(), w * 3);
}

}  // namespace

// Writes one file of the generated folder; false (with a line) when it cannot.
bool WriteGenerated(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
  // The code is not read: if the folder cannot be made, opening the file fails too, and the stream
  // test below reports that.
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream o(target, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!o) std::fprintf(stderr, "trackgen: cannot write %s\n", target.c_str());
  return bool(o);
}

// The collision trees of each circuit's terrain and road parts, one file each, and the terrain's
// grid.
int SaveTrees(const std::vector<std::filesystem::path>& files, const std::filesystem::path& generated) {
  // Stops at the first circuit that fails to load or write; files saved before that stay on disk.
  for (const auto& f : files) {
    redline::content::CircuitDefinition def;
    std::string error;
    if (!redline::content::LoadCircuit(f, def, error)) {
      std::fprintf(stderr, "trackgen: %s\n", error.c_str());
      return 1;
    }
    const redline::content::CircuitPath path(def);
    // Drawn (the grid keeps the layer weights), without tree meshes: the colliders' triangles are
    // the same either way.
    const redline::content::TrackMeshes meshes =
        redline::content::BuildTrackMeshes(def, path, redline::content::PlanLayout(def, path), false, true);
    // An empty result means there is no grid to save for this circuit, which is not an error.
    if (const std::vector<uint8_t> grid = redline::content::SaveTerrainGrid(def, path, meshes);
        !grid.empty()) {
      if (!WriteGenerated(generated / redline::content::TerrainGridFile(def.name), grid)) return 1;
      std::printf("trackgen: %s terrain grid, %zu bytes\n", def.name.c_str(), grid.size());
    }
    // Each mesh is paired with its part name, because that name together with the circuit's picks
    // the output file.
    std::vector<std::pair<std::string, rl::CollisionMesh>> colliders;
    if (meshes.terrain)
      colliders.emplace_back("terrain", redline::content::TerrainCollisionMesh(*meshes.terrain));
    for (const redline::content::CollidingPart& p : redline::content::CollidingParts(meshes))
      colliders.emplace_back(p.name, rl::CollisionMesh{(*p.mesh)->vertices, (*p.mesh)->triangles});
    for (const auto& [part, mesh] : colliders) {
      std::vector<uint8_t> bytes;
      // A part for which no tree is produced is passed over and gets no file; only a failed write
      // ends the run.
      if (!rl::SaveMeshTree(mesh, {1, 1, 1}, bytes)) continue;
      const auto target = generated / redline::content::CollisionTreeFile(def.name, part);
      if (!WriteGenerated(target, bytes)) return 1;
      std::printf("trackgen: %s %s tree, %zu bytes -> %s\n", def.name.c_str(), part.c_str(), bytes.size(),
                  target.c_str());
    }
  }
  return 0;
}

// Lists the .json definitions in path order. A folder that cannot be opened gives an empty list
// instead of an exception, and the caller reports that.
std::vector<std::filesystem::path> CircuitFiles(const std::filesystem::path& assets) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assets / "content" / "circuits", ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

int main(int argc, char** argv) {
  // Tested first, since four arguments would otherwise end in the usage message. The count check
  // also guards the read of argv[1].
  if (argc == 4 && std::string(argv[1]) == "--trees") {
    const std::vector<std::filesystem::path> files = CircuitFiles(argv[2]);
    if (files.empty()) {
      std::fprintf(stderr, "trackgen: no circuit definitions under %s/content/circuits\n", argv[2]);
      return 1;
    }
    return SaveTrees(files, argv[3]);
  }
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--preview")) {
    std::fprintf(stderr,
                 "usage: trackgen <assets dir> <output scenes dir> [--preview <dir>]\n"
                 "       trackgen --trees <assets dir> <generated dir>\n");
    // Differs from the 1 returned for failures during the work, so a calling script can tell a
    // wrong command line apart.
    return 64;
  }
  const std::filesystem::path assets = argv[1], out = argv[2];
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assets / "content" / "circuits", ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // ec has to be read here, before create_directories below reuses it.
  if (ec || files.empty()) {
    std::fprintf(stderr, "trackgen: no circuit definitions under %s\n",
                 (assets / "content" / "circuits").c_str());
    return 1;
  }
  // Directory order is unspecified, and the first entry also becomes the quick-play circuit. Names
  // compare as text, so 10.json would sort before 2.json.
  std::sort(files.begin(), files.end());
  std::filesystem::create_directories(out, ec);
  for (const auto& f : files) {
    redline::content::CircuitDefinition def;
    std::string error;
    if (!redline::content::LoadCircuit(f, def, error)) {
      std::fprintf(stderr, "trackgen: %s\n", error.c_str());
      return 1;
    }
    // The reference starts at content/, not at the given assets folder, so the scene text does not
    // change with where the tool is run.
    const std::string text =
        redline::content::WriteRaceScene(def, "content/circuits/" + f.filename().string());
    // The scene is named after the definition's name field, not its file, so names must be unique
    // or a later circuit overwrites an earlier one.
    const auto target = out / (def.name + ".json");
    // Binary mode keeps line ends as written, so the bytes match on every platform.
    std::ofstream o(target, std::ios::binary);
    o << text;
    if (!o) {
      std::fprintf(stderr, "trackgen: cannot write %s\n", target.c_str());
      return 1;
    }
    // Five arguments can only mean --preview here, as the usage check turned away any other form.
    if (argc == 5) WritePreview(def, std::filesystem::path(argv[4]) / (def.name + ".png"));
    // Built for the report line only; the scene writer was given just the definition.
    redline::content::CircuitPath path(def);
    std::printf("trackgen: %s '%s' %.0f m, clearance %.1f m -> %s\n", def.name.c_str(), def.title.c_str(),
                double(path.length()), double(path.MinimumSelfClearance()), target.c_str());
    // Quick play races on the first career circuit.
    if (f == files.front()) {
      const auto quick = out / (std::string(redline::content::kQuickPlayScene) + ".json");
      std::ofstream q(quick, std::ios::binary);
      q << redline::content::WriteQuickPlayScene(def, "content/circuits/" + f.filename().string());
      if (!q) {
        std::fprintf(stderr, "trackgen: cannot write %s\n", quick.c_str());
        return 1;
      }
      std::printf("trackgen: %s on %s -> %s\n", redline::content::kQuickPlayScene, def.name.c_str(),
                  quick.c_str());
    }
  }
  return 0;
}
