#include "content/RaceRig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "content/SceneJson.h"

namespace redline::content {

namespace {

using Json = nlohmann::ordered_json;
using scenejson::Call;
using scenejson::Comp;
using scenejson::Ref;

// ---- reading the track part ----

const Json* FindById(const Json& objects, const std::string& id) {
  // Depth first: an object is tested before its children, and the first match wins when an id
  // occurs twice. The result points into `objects` itself, so it is good only until a list on the
  // way to it grows or changes; copy what is needed before appending.
  for (const Json& o : objects) {
    if (o.contains("id") && o["id"] == id) return &o;
    if (o.contains("children"))
      if (const Json* found = FindById(o["children"], id)) return found;
  }
  // Also the result for an empty list or an id that isn't there. TransformOf accepts this null, so
  // lookups can be nested without a check.
  return nullptr;
}

Json* FindByIdMutable(Json& objects, const std::string& id) {
  // Casting const away is legal here because `objects` came in as non-const; the search itself
  // changes nothing.
  return const_cast<Json*>(FindById(objects, id));
}

Json TransformOf(const Json* o) {
  if (o && o->contains("transform")) return (*o)["transform"];
  return Json{{"position", Json::array({0, 0, 0})},
              {"rotation", Json::array({0, 0, 0})},
              {"scale", Json::array({1, 1, 1})}};
}

// Rounds to three decimals, a millimetre for positions, to keep arithmetic noise out of the scene
// data. For -0.0004 the scaled value -0.4 rounds to negative zero, which equals 0.0, so the last
// line swaps it for a plain 0 and no "-0.0" gets written.
double R(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;
}

// ---- building objects ----

Json Place(std::array<double, 3> p, std::array<double, 3> e = {0, 0, 0}) {
  // Positions are rounded, but the rotation (degrees) passes through as given, so angles copied
  // from the track keep their exact values. Scale is fixed at 1: a scaled marker loses its scale
  // here.
  return Json{{"position", Json::array({R(p[0]), R(p[1]), R(p[2])})},
              {"rotation", Json::array({e[0], e[1], e[2]})},
              {"scale", Json::array({1, 1, 1})}};
}

Json Obj(const std::string& name, const std::string& id, Json transform = Place({0, 0, 0})) {
  return scenejson::Obj(name, id, std::move(transform));
}

Json Col(double r, double g, double b, double a = 1) { return Json::array({r, g, b, a}); }

std::string Num(const std::string& prefix, int i) { return prefix + std::to_string(i); }

// ---- the race screen's pieces (canvas units, y up) ----

// Where an element sits: anchors, pivot, position from the anchor, size.
struct Rt {
  // Anchors are fractions of the parent, 0,0 being its lower left corner. With aMin equal to aMax,
  // `size` is the element's own size; where they differ, the element stretches with the parent and
  // `size` is added to the stretched span, so a negative size shrinks it.
  std::array<double, 2> aMin{0.5, 0.5}, aMax{0.5, 0.5}, pivot{0.5, 0.5}, pos{0, 0}, size{100, 100};
};

// Without px and py the pivot equals the anchor, so an element hangs from the corner it is
// anchored to: At(0, 1, 20, -20, 230, 116) puts the top left corner 20 units in from the left and
// 20 below the top. A negative px or py means "not given"; 0 is a real pivot.
Rt At(double ax, double ay, double x, double y, double w, double h, double px = -1, double py = -1) {
  Rt r;
  r.aMin = r.aMax = {ax, ay};
  r.pivot = {px < 0 ? ax : px, py < 0 ? ay : py};
  r.pos = {x, y};
  r.size = {w, h};
  return r;
}

// Covers the parent, less `inset` on each side. The pivot stays centred, so the size loss is
// shared by both sides: Fill(2) gives a size of -4, which is 2 units at each edge.
Rt Fill(double inset = 0) {
  Rt r;
  r.aMin = {0, 0};
  r.aMax = {1, 1};
  r.size = {-2 * inset, -2 * inset};
  return r;
}

// Positions and sizes are rounded, anchors and pivot are not, since they are fractions given as
// exact constants.
Json RectComp(const Rt& r) {
  return Comp("RectTransformData", {{"anchorMin", Json::array({r.aMin[0], r.aMin[1]})},
                                    {"anchorMax", Json::array({r.aMax[0], r.aMax[1]})},
                                    {"pivot", Json::array({r.pivot[0], r.pivot[1]})},
                                    {"anchoredPosition", Json::array({R(r.pos[0]), R(r.pos[1])})},
                                    {"sizeDelta", Json::array({R(r.size[0]), R(r.size[1])})}});
}

// The rectangle is the first component, and callers add their images, texts and scripts after it.
// The layer sets these objects apart from the ones in the world.
Json UiObj(const std::string& name, const std::string& id, const Rt& r) {
  Json o = Obj(name, id);
  o["layer"] = "UI";
  o["components"].push_back(RectComp(r));
  return o;
}

// `raycast` is off by default so that decoration doesn't take touches meant for a control under
// it. Button plates and full-screen dimming layers pass true.
Json ImageComp(Json color, const std::string& id = {}, bool raycast = false) {
  return Comp("Image", {{"color", std::move(color)}, {"raycastTarget", raycast}}, id);
}

Json TextComp(const std::string& text, int size, const std::string& align, Json color,
              const std::string& id = {}) {
  return Comp("Text",
              {{"color", std::move(color)},
               {"raycastTarget", false},
               {"text", text},
               {"fontSize", size},
               {"alignment", align},
               {"horizontalOverflow", "Overflow"}},
              id);
}

const Json kWhite = Col(1, 1, 1);
const Json kAccent = Col(1, 0.78, 0.1);           // race yellow
const Json kPanel = Col(0.04, 0.05, 0.09, 0.72);  // dark glass
const Json kPanelSolid = Col(0.05, 0.06, 0.1, 0.92);
const Json kRed = Col(0.9, 0.12, 0.1);

// A plate with a text on it; the text's component id is `id` + "_text".
Json Label(const std::string& name, const std::string& id, const Rt& r, const std::string& text, int size,
           const std::string& align = "MiddleCenter", Json color = kWhite, Json plate = nullptr) {
  // A null plate means bare text. The plate is pushed before the text, so it sits behind it in the
  // component list.
  Json o = UiObj(name, id, r);
  if (!plate.is_null()) o["components"].push_back(ImageComp(std::move(plate)));
  o["components"].push_back(TextComp(text, size, align, std::move(color), id + "_text"));
  return o;
}

// A button: a coloured plate, a caption child and its click calls.
Json ButtonObj(const std::string& name, const std::string& id, const Rt& r, const std::string& caption,
               int size, Json plate, Json onClick) {
  Json o = UiObj(name, id, r);
  o["components"].push_back(ImageComp(plate, id + "_image", true));
  o["components"].push_back(Comp("Button",
                                 {{"targetGraphic", Ref(id + "_image")},
                                  {"normalColor", kWhite},
                                  {"pressedColor", Col(0.75, 0.75, 0.75)},
                                  {"onClick", std::move(onClick)}},
                                 id + "_button"));
  o["children"].push_back(Label("Caption", id + "_caption", Fill(), caption, size, "MiddleCenter", kWhite));
  return o;
}

// A hold control: PointerDown and PointerUp calls on the chase camera's hooks; its caption is a word,
// or a picture when it names a PNG.
Json HoldControl(const std::string& name, const std::string& id, const Rt& r, const std::string& caption,
                 Json plate, const std::string& camera, const std::string& hook, Json down, Json up) {
  Json o = UiObj(name, id, r);
  o["components"].push_back(ImageComp(std::move(plate), id + "_image", true));
  o["components"].push_back(Comp(
      "EventTrigger",
      {{"triggers", Json::array({{{"eventID", "PointerDown"},
                                  {"callback", Json::array({Call(camera, "BikeCamera", hook, down)})}},
                                 {{"eventID", "PointerUp"},
                                  {"callback", Json::array({Call(camera, "BikeCamera", hook, up)})}},
                                 {{"eventID", "PointerExit"},
                                  {"callback", Json::array({Call(camera, "BikeCamera", hook, up)})}}})}}));
  if (caption.ends_with(".png")) {
    // A picture instead of a word: centred, square, a little inside the plate.
    Json icon = UiObj("Icon", id + "_icon", At(0.5, 0.5, 0, 0, 96, 96, 0.5, 0.5));
    icon["components"].push_back(
        Comp("Image", {{"color", kWhite}, {"raycastTarget", false}, {"sprite", caption}}));
    o["children"].push_back(icon);
  } else {
    o["children"].push_back(Label("Caption", id + "_caption", Fill(), caption, 30, "MiddleCenter", kWhite));
  }
  return o;
}

// ---- the racers ----

constexpr int kGridSlots = 6;

// The spawn points: one over each of the track's grid slots (which stand just past the finish
// line, so a racer's first crossing ends lap 1), raised to a bike's ride height and facing the
// way the slot does.
Json SpawnPoints(const Json& objects, const RaceRigIds& ids) {
  Json o = Obj("SpawnPoints", "rig_spawnpoints");
  const Json* grid = FindById(objects, ids.grid);
  if (!grid || !grid->contains("children")) return o;
  int n = 0;
  for (const Json& slot : (*grid)["children"]) {
    const Json t = TransformOf(&slot);
    const std::array<double, 3> p{t["position"][0].get<double>(),
                                  t["position"][1].get<double>() + kRigRideHeight,
                                  t["position"][2].get<double>()};
    const std::array<double, 3> e{t["rotation"][0].get<double>(), t["rotation"][1].get<double>(),
                                  t["rotation"][2].get<double>()};
    ++n;
    o["children"].push_back(Obj(Num("SpawnPoint", n), Num("rig_spawn", n), Place(p, e)));
  }
  return o;
}

Json RaceManagerObj(const RaceRigIds& ids) {
  Json o = Obj("RaceManager", "rig_racemanager");
  Json opponents = Json::array();
  for (int i = 1; i <= 5; ++i) opponents.push_back(Ref(Num("rig_opponent", i)));
  // The career pays first place only, its amount from the level table (500 to 1000 coins): every
  // reward shown also unlocks the next level, so a paid lower place would let a lost race open it.
  Json rewards = Json::array({Json{{"currency", 1500}}});
  o["components"].push_back(Comp("RaceManager",
                                 {{"aiDifficulty", "Meduim"},
                                  {"_raceType", "Circuit"},
                                  {"_playerSpawnPosition", "Randomized"},
                                  {"_aiSpawnType", "Randomized"},
                                  {"totalLaps", 2},
                                  {"totalRacers", kGridSlots},
                                  {"playerStartRank", kGridSlots},
                                  {"countdownFrom", 3},
                                  {"pathContainer", Ref(ids.path)},
                                  {"spawnpointContainer", Ref("rig_spawnpoints")},
                                  {"checkpointContainer", Ref(ids.checkpoints)},
                                  {"playerCar", Ref("rig_playertemplate")},
                                  {"racerName", Ref("rig_racername")},
                                  {"playerPointer", Ref("rig_playerpointer")},
                                  {"opponentPointer", Ref("rig_opponentpointer")},
                                  {"opponentCars", opponents},
                                  {"raceRewards", rewards},
                                  {"playerName", "You"},
                                  {"showRacerNames", true},
                                  {"showRacerPointers", true},
                                  {"showRaceInfoMessages", true},
                                  {"enableReplay", false},
                                  {"enableGhostVehicle", false}},
                                 "rig_race"));
  o["components"].push_back(
      Comp("DataLoader",
           {{"ResourceFolder", "PlayerVehicles/"},
            {"BikeNames", Json::array({"Roadster", "Streetfighter", "Tourer", "Supermoto", "CafeRacer"})}},
           "rig_dataloader"));
  o["components"].push_back(Comp("RankManager", Json::object(), "rig_rank"));
  return o;
}

// The templates the race manager copies: kept under an inactive holder, so they never race
// themselves; a copy is placed at the scene's root and is live.
Json RacerTemplates() {
  Json o = Obj("RacerTemplates", "rig_templates");
  o["active"] = false;
  Json player = Obj("PlayerBike", "rig_playertemplate");
  player["template"] = "PlayerVehicles/Roadster";
  player.erase("components");
  player.erase("children");
  o["children"].push_back(player);
  for (int i = 1; i <= 5; ++i) {
    Json opp = Obj(Num("Opponent", i), Num("rig_opponent", i));
    opp["template"] = Num("Opponents/Opponent", i);
    opp.erase("components");
    opp.erase("children");
    o["children"].push_back(opp);
  }
  // The name tag over an opponent: position, name and distance.
  Json tag = Obj("RacerName", "rig_racername");
  const char* parts[] = {"Position", "Name", "Distance"};
  const double heights[] = {0.45, 0.2, -0.05};
  const Json colours[] = {kAccent, kWhite, Col(0.7, 0.9, 1)};
  for (int i = 0; i < 3; ++i) {
    Json t = Obj(parts[i], std::string("rig_racername_") + parts[i], Place({0, heights[i], 0}));
    t["components"].push_back(Comp("WorldText",
                                   {{"text", ""},
                                    {"fontSize", i == 1 ? 22 : 18},
                                    {"color", colours[i]},
                                    {"offset", Json::array({0, 0, 0})},
                                    {"maxDistance", 40}},
                                   std::string("rig_racername_") + parts[i] + "_text"));
    tag["children"].push_back(t);
  }
  tag["components"].push_back(Comp("RacerName", {{"displayMode", "AlwaysDisplay"},
                                                 {"racerPosition", Ref("rig_racername_Position_text")},
                                                 {"racerName", Ref("rig_racername_Name_text")},
                                                 {"racerDistance", Ref("rig_racername_Distance_text")},
                                                 {"positionOffset", Json::array({0, 1.9, 0})},
                                                 {"visibleDistance", 35}}));
  o["children"].push_back(tag);
  for (auto [name, id, colour] :
       {std::tuple{"PlayerPointer", "rig_playerpointer", Col(1, 0.8, 0.1)},
        std::tuple{"OpponentPointer", "rig_opponentpointer", Col(0.9, 0.15, 0.1)}}) {
    Json p = Obj(name, id);
    p["components"].push_back(Comp("RacerPointer", {{"height", 25}}));
    Json marker = Obj("Marker", std::string(id) + "_marker", Place({0, 0, 0}));
    marker["components"].push_back(Comp(
        "ProceduralModel",
        {{"kind", "NitroPad"}, {"primaryColor", colour}, {"accentColor", colour}, {"castShadows", false}}));
    p["children"].push_back(marker);
    o["children"].push_back(p);
  }
  return o;
}

// ---- cameras ----

Json CameraComp(double fov, bool enabled, const std::string& id, double depth = 0, Json rect = nullptr) {
  // Where cameras overlap, the higher depth is drawn on top. In use are 1 for the chase and grid
  // cameras, 2 for the intro, 3 for the finish and 5 for the minimap, so the intro covers the grid
  // view and the minimap stays visible over the rest.
  Json f{{"fieldOfView", fov}, {"nearClipPlane", 0.3}, {"farClipPlane", 1500}, {"depth", depth}};
  if (!rect.is_null()) f["rect"] = std::move(rect);
  Json c = Comp("Camera", f, id);
  // The key is written only to switch a camera off; an enabled camera leaves it out. The same goes
  // for `rect`, which is given just for a camera that draws into part of the screen.
  if (!enabled) c["enabled"] = false;
  return c;
}

Json Cameras(const Json& objects, const RaceRigIds& ids, Json& uiRefs) {
  (void)uiRefs;
  Json o = Obj("RaceCameras", "rig_cameras");
  // The chase camera: inactive until the intro hands over.
  Json player = Obj("PlayerCam", "rig_playercam", TransformOf(FindById(objects, ids.mainCamera)));
  player["tag"] = "MainCamera";
  player["active"] = false;
  player["components"].push_back(CameraComp(62, true, "rig_playercam_camera", 1));
  player["components"].push_back(Comp("BikeCamera",
                                      {{"smooth", 0.3},
                                       {"distance", 5.2},
                                       {"height", 1.1},
                                       {"Angle", 12},
                                       {"BikeUI",
                                        {{"tachometerNeedle", Ref("rig_ui_needle_image")},
                                         {"barShiftGUI", Ref("rig_ui_boostfill_image")},
                                         {"speedText", Ref("rig_ui_speed_text")},
                                         {"GearText", Ref("rig_ui_gear_text")}}}},
                                      "rig_bikecamera"));
  player["components"].push_back(Comp("MobilePostProcessing", Json::object(), "rig_post_player"));
  o["children"].push_back(player);

  // The intro camera, moved by the intro timeline.
  Json intro = Obj("IntroCam", "rig_introcam", TransformOf(FindById(objects, ids.introCamera)));
  intro["components"].push_back(CameraComp(55, true, "rig_introcam_camera", 2));
  o["children"].push_back(intro);

  // The starting grid's camera (the camera manager switches it off when the countdown starts).
  Json grid = Obj("GridCam", "rig_gridcam", TransformOf(FindById(objects, ids.startCamera)));
  grid["components"].push_back(CameraComp(50, false, "rig_gridcam_camera", 1));
  grid["components"].push_back(Comp("StartingCam", Json::object()));
  o["children"].push_back(grid);

  // The finish's slow-motion camera: stands by the line and turns to follow the player.
  Json end = Obj("FinishCam", "rig_finishcam", TransformOf(FindById(objects, ids.endCamera)));
  end["active"] = false;
  end["components"].push_back(CameraComp(45, true, "rig_finishcam_camera", 3));
  end["components"].push_back(Comp("EndingCam", Json::object()));
  end["components"].push_back(Comp("MobilePostProcessing", Json::object(), "rig_post_finish"));
  o["children"].push_back(end);

  // The minimap: top right, above everything, following the player from high up.
  Json mini = Obj("MinimapCam", "rig_minimapcam", Place({0, 0, 0}));
  Json lens = Obj("Lens", "rig_minimaplens", Place({0, 180, 0}, {90, 0, 0}));
  Json lensCamera = CameraComp(40, false, "rig_minimap_camera", 5,
                               Json{{"x", 0.79}, {"y", 0.56}, {"width", 0.2}, {"height", 0.3}});
  // A small map straight from above: shadows would barely show, and their pass costs a culling
  // pass over every renderable.
  lensCamera["fields"]["renderShadows"] = false;
  lens["components"].push_back(lensCamera);
  mini["components"].push_back(Comp("MiniMapCamera", Json::object()));
  mini["children"].push_back(lens);
  o["children"].push_back(mini);

  o["components"].push_back(Comp("CameraManager",
                                 {{"startingGridCamera", Ref("rig_gridcam_camera")},
                                  {"playerCamera", Ref("rig_playercam_camera")},
                                  {"minimapCamera", Ref("rig_minimap_camera")}},
                                 "rig_cameramanager"));
  o["components"].push_back(
      Comp("QualitySetting",
           {{"AllCams", Json::array({Ref("rig_playercam_camera"), Ref("rig_introcam_camera"),
                                     Ref("rig_gridcam_camera"), Ref("rig_finishcam_camera")})}}));
  // The handler's scene-named effect is for a scene called "Track03", which the career has not:
  // it stays unset, and the gameplay camera's effect is the one every race scene uses. The finish
  // camera's effect follows the quality tier alone.
  o["components"].push_back(Comp("Posthandler", {{"_post2", Ref("rig_post_player")}}));
  return o;
}

// The intro: a fly-by through the track's key shots, then the countdown.
constexpr double kShotSeconds = 1.6;

Json Intro(const Json& objects, const RaceRigIds& ids, double& duration) {
  Json o = Obj("CutScene", "rig_cutscene");
  Json pos = Json::array(), rot = Json::array();
  const Json* shots = FindById(objects, ids.introShots);
  int n = 0;
  if (shots && shots->contains("children"))
    for (const Json& shot : (*shots)["children"]) {
      const Json t = TransformOf(&shot);
      pos.push_back({{"time", R(n * kShotSeconds)}, {"value", t["position"]}});
      rot.push_back({{"time", R(n * kShotSeconds)}, {"value", t["rotation"]}});
      ++n;
    }
  duration = n > 1 ? (n - 1) * kShotSeconds + 0.6 : 3.0;
  o["components"].push_back(Comp(
      "PlayableDirector",
      {{"duration", R(duration)},
       {"playOnAwake", false},
       {"extrapolationMode", "Hold"},
       {"transformTracks",
        Json::array(
            {{{"target", Ref("rig_introcam")}, {"local", false}, {"position", pos}, {"rotation", rot}}})}},
      "rig_timeline"));
  // The intro's sound: the field idling on the grid, for as long as the fly-by lasts.
  o["components"].push_back(
      Comp("AudioSource",
           {{"clip", "audio/engine_idle.wav"}, {"loop", true}, {"volume", 0.6}, {"spatialBlend", 0.0}}));
  return o;
}

// ---- the race screen ----

const std::string kCam = "rig_playercam";  // the object carrying BikeCamera's hooks
// This is the id of the RaceUI component and not of the canvas that carries it, which is
// rig_canvas. kCam and kDirector are ids of objects.
const std::string kUI = "rig_raceui";      // RaceUI
const std::string kDirector = "rig_director";

// Gives every text of `tree` a dark outline: the race texts sit over sand, kerbs and sky.
void Outline(Json& tree) {
  if (tree.contains("components"))
    for (Json& c : tree["components"])
      if (c["type"] == "Text") {
        c["fields"]["outlineColor"] = Col(0.02, 0.02, 0.04, 0.9);
        c["fields"]["outlineWidth"] = 1.5;
      }
  if (tree.contains("children"))
    for (Json& child : tree["children"]) Outline(child);
}

Json StandingsRows(const std::string& prefix, int rows, Json& refs, bool results) {
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) {
    const std::string id = prefix + std::to_string(i + 1);
    const double y = -i * (results ? 50.0 : 34.0);
    Json row = UiObj(Num("Row", i + 1), id, At(0, 1, 0, y, results ? 760 : 250, results ? 44 : 30, 0, 1));
    if (results) {
      // A results row brings its own share of the table's dark backing (the row and the gap under
      // it), so the backing ends under the last racer of a small field; a lighter band over it.
      Json backing = UiObj("Backing", id + "_backing", At(0, 1, 0, 0, 760, 50, 0, 1));
      backing["components"].push_back(ImageComp(Col(0, 0, 0, 0.35)));
      row["children"].push_back(backing);
      Json band = UiObj("Band", id + "_band", Fill());
      band["components"].push_back(ImageComp(i % 2 ? Col(1, 1, 1, 0.06) : Col(1, 1, 1, 0.12)));
      row["children"].push_back(band);
    } else {
      // The race's standings over the track get a dark plate.
      row["components"].push_back(
          ImageComp(i % 2 ? Col(0.04, 0.05, 0.09, 0.62) : Col(0.04, 0.05, 0.09, 0.72)));
    }
    Json r = Json::object();
    auto cell = [&](const char* field, double x, double w, const char* align, int size) {
      Json c = Label(field, id + "_" + field, At(0, 0.5, x, 0, w, results ? 40 : 28, 0, 0.5), "", size, align,
                     kWhite);
      r[field] = Ref(id + "_" + field + "_text");
      row["children"].push_back(c);
    };
    cell("position", 8, 44, "MiddleLeft", results ? 26 : 20);
    cell("name", 56, results ? 230 : 180, "MiddleLeft", results ? 26 : 20);
    // A player's name may be 16 wide letters: drawn smaller rather than past the plate.
    row["children"].back()["components"].back()["fields"]["horizontalOverflow"] = "Shrink";
    if (results) {
      cell("vehicleName", 290, 170, "MiddleLeft", 22);
      cell("bestLapTime", 465, 140, "MiddleRight", 22);
      cell("totalTime", 610, 140, "MiddleRight", 22);
    }
    refs.push_back(r);
    list.push_back(row);
  }
  return list;
}

// The race screen's count-down clock (TimeCounter) runs from the scene's start: the intro, the
// countdown and a lap at a steady 80 km/h, rounded up to ten seconds. Reaching 0 ends nothing.
double ClockSeconds(const Json& objects, const RaceRigIds& ids, double introSeconds) {
  double lap = 0;
  if (const Json* path = FindById(objects, ids.path); path && path->contains("children")) {
    const Json& nodes = (*path)["children"];
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Json a = TransformOf(&nodes[i])["position"],
                 b = TransformOf(&nodes[(i + 1) % nodes.size()])["position"];
      lap += std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>(),
                        a[2].get<double>() - b[2].get<double>());
    }
  }
  return std::ceil((introSeconds + 5 + lap / (80 / 3.6)) / 10) * 10;
}

Json RaceScreen(double clockSeconds) {
  Json canvas = UiObj("RaceCanvas", "rig_canvas", Fill());
  canvas["components"].push_back(Comp("Canvas", {{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", Json::array({1280, 720})},
                                                 {"screenMatchMode", "Expand"},
                                                 {"matchWidthOrHeight", 0.5},
                                                 {"sortingOrder", 0}}));
  Json& top = canvas["children"];

  // -- in-race panel --
  Json race = UiObj("RacePanel", "rig_racepanel", Fill());
  Json& rc = race["children"];
  // Position and lap, top left.
  Json posBox = UiObj("PositionBox", "rig_ui_posbox", At(0, 1, 20, -20, 230, 116));
  posBox["components"].push_back(ImageComp(kPanel));
  posBox["children"].push_back(
      Label("Position", "rig_ui_rank", At(0, 1, 16, -6, 200, 60), "Pos 1/6", 44, "MiddleLeft", kAccent));
  posBox["children"].push_back(
      Label("Lap", "rig_ui_lap", At(0, 1, 16, -68, 200, 40), "Lap 1/2", 30, "MiddleLeft", kWhite));
  rc.push_back(posBox);
  // Times, under it.
  Json times = UiObj("Times", "rig_ui_times", At(0, 1, 20, -146, 230, 120));
  times["components"].push_back(ImageComp(kPanel));
  const char* tnames[] = {"CurrentLap", "LastLap", "BestLap", "TotalTime"};
  const char* tids[] = {"rig_ui_current", "rig_ui_last", "rig_ui_best", "rig_ui_total"};
  for (int i = 0; i < 4; ++i)
    times["children"].push_back(Label(tnames[i], tids[i], At(0, 1, 14, -6 - i * 27.0, 210, 27), "", 19,
                                      "MiddleLeft", i == 2 ? kAccent : kWhite));
  rc.push_back(times);
  // The count-down clock and the race's lap total, top centre over the message line; its
  // component sits on the canvas, which stays active (the race panel hides on pause, and a
  // hidden clock would stop its one-second step for good).
  Json clock = UiObj("Clock", "rig_ui_clock", At(0.5, 1, 0, -78, 250, 44));
  clock["components"].push_back(ImageComp(kPanel));
  clock["children"].push_back(Label("Caption", "rig_ui_clockcaption", At(0, 0.5, 12, 0, 90, 40, 0, 0.5),
                                    "TARGET", 18, "MiddleLeft", Col(0.7, 0.75, 0.8)));
  clock["children"].push_back(
      Label("Time", "rig_ui_clocktime", At(0, 0.5, 96, 0, 90, 40, 0, 0.5), "", 28, "MiddleLeft", kWhite));
  clock["children"].push_back(
      Label("Laps", "rig_ui_clocklaps", At(1, 0.5, -12, 0, 50, 40, 1, 0.5), "", 22, "MiddleRight", kAccent));
  rc.push_back(clock);
  canvas["components"].push_back(Comp("TimeCounter", {{"timeLeft", clockSeconds},
                                                      {"TotalLapText", Ref("rig_ui_clocklaps_text")},
                                                      {"Total_Lap", 1},
                                                      {"text", Ref("rig_ui_clocktime_text")}}));
  // Standings, left.
  Json standings = UiObj("Standings", "rig_ui_standings", At(0, 1, 20, -282, 250, 6 * 34));
  Json standingRefs = Json::array();
  standings["children"] = StandingsRows("rig_ui_standing", 6, standingRefs, false);
  rc.push_back(standings);
  // The message line, top centre under the clock: the strip above stays clear for the banner the
  // menu's garage brings up, which stays at the top of the screen through the races.
  rc.push_back(
      Label("RaceInfo", "rig_ui_info", At(0.5, 1, 0, -130, 640, 48), "", 30, "MiddleCenter", kWhite));
  // Wrong way.
  Json wrong = UiObj("WrongWay", "rig_ui_wrongway", At(0.5, 0.5, 0, 120, 420, 80));
  wrong["components"].push_back(ImageComp(Col(0.85, 0.08, 0.06, 0.85), "rig_ui_wrongway_image"));
  wrong["children"].push_back(
      Label("WrongWayText", "rig_ui_wrongwaytext", Fill(), "WRONG WAY!", 44, "MiddleCenter", kWhite));
  wrong["active"] = false;
  rc.push_back(wrong);
  rc.push_back(
      Label("Finished", "rig_ui_finished", At(0.5, 0.5, 0, 40, 900, 120), "", 84, "MiddleCenter", kAccent));
  // Gauges, bottom centre: the tachometer dial with its needle on the left, the speed figure, its
  // unit and the gear to its right, the boost bar along the bottom; no two of them share pixels.
  Json gauge = UiObj("Gauges", "rig_ui_gauges", At(0.5, 0, 0, 16, 400, 170, 0.5, 0));
  gauge["components"].push_back(ImageComp(kPanel));
  Json dial = UiObj("Tachometer", "rig_ui_dial", At(0, 0, 79, 100, 130, 130, 0.5, 0.5));
  // The face (numbers, ticks, red zone) is drawn during the build; it matches the needle's sweep.
  dial["components"].push_back(
      Comp("Image", {{"color", kWhite}, {"raycastTarget", false}, {"sprite", "ui/tach_dial.png"}}));
  Json needle = UiObj("Needle", "rig_ui_needle", At(0.5, 0.5, 0, 0, 6, 58, 0.5, 0));
  needle["components"].push_back(ImageComp(kRed, "rig_ui_needle_image"));
  dial["children"].push_back(needle);
  gauge["children"].push_back(dial);
  gauge["children"].push_back(
      Label("Speed", "rig_ui_speed", At(0.5, 1, 30, -6, 170, 70), "0", 62, "MiddleCenter", kWhite));
  gauge["children"].push_back(Label("Kmh", "rig_ui_kmh", At(0.5, 1, 30, -76, 120, 24), "KM/H", 18,
                                    "MiddleCenter", Col(0.7, 0.75, 0.8)));
  gauge["children"].push_back(
      Label("Gear", "rig_ui_gear", At(1, 1, -12, -8, 60, 50), "N", 40, "MiddleCenter", kAccent));
  Json boost = UiObj("BoostBar", "rig_ui_boost", At(0.5, 0, 40, 12, 240, 18, 0.5, 0));
  boost["components"].push_back(ImageComp(Col(1, 1, 1, 0.15)));
  Json fill = UiObj("Fill", "rig_ui_boostfill", Fill(2));
  fill["components"].push_back(Comp("Image",
                                    {{"color", Col(0.15, 0.75, 1)},
                                     {"raycastTarget", false},
                                     {"type", "Filled"},
                                     {"fillMethod", "Horizontal"},
                                     {"fillOrigin", 0},
                                     {"fillAmount", 1}},
                                    "rig_ui_boostfill_image"));
  boost["children"].push_back(fill);
  boost["children"].push_back(Label("BoostLabel", "rig_ui_boostlabel", At(0, 0.5, -8, 0, 80, 18, 1, 0.5),
                                    "BOOST", 16, "MiddleRight", Col(0.6, 0.85, 1)));
  gauge["children"].push_back(boost);
  rc.push_back(gauge);
  // Pause, top right (under the minimap's corner).
  rc.push_back(ButtonObj("PauseButton", "rig_ui_pause", At(1, 1, -20, -20, 72, 72), "II", 34, kPanelSolid,
                         Json::array({Call(kUI, "RaceUI", "PauseResume")})));
  // Steering by buttons: left and right bottom left, brake and throttle bottom right.
  Json buttons = UiObj("ButtonControls", "rig_ui_buttoncontrols", Fill());
  const Json pad = Col(0.08, 0.09, 0.14, 0.62);
  Json left = HoldControl("Left", "rig_ui_left", At(0, 0, 28, 28, 150, 150), "ui/arrow_left.png", pad, kCam,
                          "BikeSteer", -1.0, 0.0);
  Json right = HoldControl("Right", "rig_ui_right", At(0, 0, 196, 28, 150, 150), "ui/arrow_right.png", pad,
                           kCam, "BikeSteer", 1.0, 0.0);
  buttons["children"].push_back(left);
  buttons["children"].push_back(right);
  Json throttle = HoldControl("Throttle", "rig_ui_throttle", At(1, 0, -28, 28, 150, 190), "GAS",
                              Col(0.1, 0.55, 0.2, 0.75), kCam, "BikeAccelForward", 1.0, 0.0);
  buttons["children"].push_back(throttle);
  rc.push_back(buttons);
  rc.push_back(HoldControl("Brake", "rig_ui_brake", At(1, 0, -196, 28, 140, 120), "BRAKE",
                           Col(0.7, 0.12, 0.1, 0.75), kCam, "BikeAccelBack", 1.0, 0.0));
  // Steering by tilt: throttle and brake only (the device's tilt steers).
  Json gyro = UiObj("TiltControls", "rig_ui_tiltcontrols", Fill());
  gyro["children"].push_back(HoldControl("Throttle", "rig_ui_tiltthrottle", At(1, 0, -28, 28, 150, 190),
                                         "GAS", Col(0.1, 0.55, 0.2, 0.75), kCam, "BikeAccelForward", 1.0,
                                         0.0));
  gyro["active"] = false;
  rc.push_back(gyro);
  Json gyroBrake = HoldControl("TiltBrake", "rig_ui_tiltbrake", At(0, 0, 28, 28, 170, 150), "BRAKE",
                               Col(0.7, 0.12, 0.1, 0.75), kCam, "BikeAccelBack", 1.0, 0.0);
  gyroBrake["active"] = false;
  rc.push_back(gyroBrake);
  // Boost, above the throttle.
  rc.push_back(HoldControl("Boost", "rig_ui_boostbutton", At(1, 0, -46, 236, 112, 80), "NITRO",
                           Col(0.1, 0.45, 0.9, 0.75), kCam, "BikeShift", true, false));
  Outline(race);
  top.push_back(race);

  // -- the start lights sign and the countdown (outside the race panel: shown before "GO!") --
  Json sign = UiObj("SignBoard", "rig_ui_sign", At(0.5, 1, 0, -80, 270, 90));
  sign["components"].push_back(ImageComp(kPanelSolid, "rig_ui_sign_image"));
  sign["active"] = false;
  const char* lamps[] = {"Red", "Yellow", "Green"};
  const Json lampColours[] = {Col(0.95, 0.1, 0.08), Col(1, 0.8, 0.1), Col(0.15, 0.9, 0.25)};
  for (int i = 0; i < 3; ++i) {
    Json socket = UiObj(std::string(lamps[i]) + "Socket", std::string("rig_ui_socket") + lamps[i],
                        At(0.5, 0.5, (i - 1) * 85.0, 0, 66, 66));
    socket["components"].push_back(ImageComp(Col(0.2, 0.2, 0.24)));
    Json lamp = UiObj(lamps[i], std::string("rig_ui_lamp") + lamps[i], Fill(5));
    lamp["components"].push_back(ImageComp(lampColours[i], std::string("rig_ui_lamp") + lamps[i] + "_image"));
    lamp["active"] = false;
    socket["children"].push_back(lamp);
    sign["children"].push_back(socket);
  }
  top.push_back(sign);
  Json countdown =
      Label("Countdown", "rig_ui_countdown", At(0.5, 0.5, 0, 30, 600, 220), "", 170, "MiddleCenter", kAccent);
  Outline(countdown);
  top.push_back(countdown);

  // -- intro overlay: letterbox bars and the skip control --
  Json bars = UiObj("CinemaBars", "rig_ui_cinemabars", Fill());
  Json barTop = UiObj("Top", "rig_ui_bartop", Rt{{0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, 80}});
  barTop["components"].push_back(ImageComp(Col(0, 0, 0, 1)));
  Json barBottom = UiObj("Bottom", "rig_ui_barbottom", Rt{{0, 0}, {1, 0}, {0.5, 0}, {0, 0}, {0, 80}});
  barBottom["components"].push_back(ImageComp(Col(0, 0, 0, 1)));
  bars["children"].push_back(barTop);
  bars["children"].push_back(barBottom);
  top.push_back(bars);
  top.push_back(ButtonObj("SkipButton", "rig_ui_skip", At(1, 0, -24, 12, 170, 56), "SKIP  >>", 26,
                          Col(1, 1, 1, 0.18),
                          Json::array({Call(kDirector, "RaceGlobalData", "GamePlayAfterCutscene")})));

  // -- pause panel --
  Json pause = UiObj("PausePanel", "rig_pausepanel", Fill());
  pause["components"].push_back(ImageComp(Col(0, 0, 0, 0.6), {}, true));
  pause["active"] = false;
  // As tall as its rows: the title, the leaving controls, the sound, music and steering switches.
  Json card = UiObj("Card", "rig_pause_card", At(0.5, 0.5, 0, 0, 560, 530));
  card["components"].push_back(ImageComp(kPanelSolid));
  card["children"].push_back(
      Label("Title", "rig_pause_title", At(0.5, 1, 0, -20, 500, 70), "PAUSED", 52, "MiddleCenter", kAccent));
  const Json green = Col(0.12, 0.6, 0.25), grey = Col(0.25, 0.27, 0.34), blue = Col(0.12, 0.4, 0.8);
  card["children"].push_back(ButtonObj("Resume", "rig_pause_resume", At(0.5, 1, 0, -110, 440, 72), "RESUME",
                                       32, green, Json::array({Call(kUI, "RaceUI", "PauseResume")})));
  card["children"].push_back(ButtonObj("Restart", "rig_pause_restart", At(0.5, 1, -114, -196, 212, 64),
                                       "RESTART", 26, grey,
                                       Json::array({Call(kDirector, "RaceGlobalData", "Restart")})));
  card["children"].push_back(ButtonObj("Home", "rig_pause_home", At(0.5, 1, 114, -196, 212, 64), "HOME", 26,
                                       grey, Json::array({Call(kDirector, "RaceGlobalData", "Home")})));
  // Sound and music switches: the switch shows "ON" (tap mutes) or "OFF" (tap restores).
  auto soundSwitch = [&](const std::string& name, const std::string& id, double y, int key, bool music) {
    Json sw = UiObj(name, id, At(0.5, 1, 0, y, 440, 64));
    sw["children"].push_back(Label("Label", id + "_label", At(0, 0.5, 0, 0, 220, 64, 0, 0.5),
                                   music ? "MUSIC" : "SOUND", 28, "MiddleLeft", kWhite));
    Json on = ButtonObj("OnState", id + "_off", At(1, 0.5, 0, 0, 180, 60, 1, 0.5), "ON", 26, green,
                        Json::array({Call(id, "SoundManager", "ONButton", key)}));
    Json off = ButtonObj("OffState", id + "_on", At(1, 0.5, 0, 0, 180, 60, 1, 0.5), "OFF", 26, grey,
                         Json::array({Call(id, "SoundManager", "OFFButton", key)}));
    off["active"] = false;
    sw["children"].push_back(on);
    sw["children"].push_back(off);
    // The widget's "ON" object is the one shown while the setting is off.
    sw["components"].push_back(Comp("SoundManager",
                                    {{"ON", Ref(id + "_on")}, {"OFF", Ref(id + "_off")}, {"isMusic", music}},
                                    id + "_switch"));
    return sw;
  };
  card["children"].push_back(soundSwitch("SoundSwitch", "rig_pause_sound", -290, 1, false));
  card["children"].push_back(soundSwitch("MusicSwitch", "rig_pause_music", -366, 2, true));
  // Steering: buttons or tilt.
  Json steer = UiObj("SteeringSwitch", "rig_pause_steer", At(0.5, 1, 0, -442, 440, 64));
  steer["children"].push_back(Label("Label", "rig_pause_steer_label", At(0, 0.5, 0, 0, 200, 64, 0, 0.5),
                                    "STEERING", 28, "MiddleLeft", kWhite));
  Json useButtons = ButtonObj("Buttons", "rig_pause_steer_buttons", At(1, 0.5, -116, 0, 112, 60, 1, 0.5),
                              "BUTTONS", 20, grey,
                              Json::array({Call("rig_settings", "Setting_Manager", "ControlBtn", 0),
                                           Call(kDirector, "RaceGlobalData", "ChangetoButtons")}));
  Json useTilt =
      ButtonObj("Tilt", "rig_pause_steer_tilt", At(1, 0.5, 0, 0, 112, 60, 1, 0.5), "TILT", 22, grey,
                Json::array({Call("rig_settings", "Setting_Manager", "ControlBtn", 1),
                             Call(kDirector, "RaceGlobalData", "ChangeToTilt")}));
  Json markButtons =
      UiObj("Selected", "rig_pause_steer_buttons_on", Rt{{0, 0}, {1, 0}, {0.5, 0}, {0, 0}, {0, 6}});
  markButtons["components"].push_back(ImageComp(kAccent));
  useButtons["children"].push_back(markButtons);
  Json markTilt = UiObj("Selected", "rig_pause_steer_tilt_on", Rt{{0, 0}, {1, 0}, {0.5, 0}, {0, 0}, {0, 6}});
  markTilt["components"].push_back(ImageComp(kAccent));
  markTilt["active"] = false;
  useTilt["children"].push_back(markTilt);
  steer["children"].push_back(useButtons);
  steer["children"].push_back(useTilt);
  // The marks show the stored mode whenever the card opens (the race applied it at the start).
  steer["components"].push_back(Comp("SteeringMarks", {{"tiltMark", Ref("rig_pause_steer_tilt_on")},
                                                       {"buttonsMark", Ref("rig_pause_steer_buttons_on")}}));
  card["children"].push_back(steer);
  pause["children"].push_back(card);
  top.push_back(pause);

  // -- knocked out --
  Json fail = UiObj("FailPanel", "rig_failpanel", Fill());
  fail["components"].push_back(ImageComp(Col(0, 0, 0, 0.6), {}, true));
  fail["active"] = false;
  Json failCard = UiObj("Card", "rig_fail_card", At(0.5, 0.5, 0, 0, 600, 320));
  failCard["components"].push_back(ImageComp(kPanelSolid));
  failCard["children"].push_back(
      Label("Title", "rig_fail_title", At(0.5, 1, 0, -24, 560, 70), "", 48, "MiddleCenter", kRed));
  failCard["children"].push_back(
      Label("Reason", "rig_fail_reason", At(0.5, 1, 0, -100, 560, 50), "", 26, "MiddleCenter", kWhite));
  failCard["children"].push_back(ButtonObj("Restart", "rig_fail_restart", At(0.5, 0, -130, 30, 230, 72),
                                           "RESTART", 28, green,
                                           Json::array({Call(kDirector, "RaceGlobalData", "Restart")})));
  failCard["children"].push_back(ButtonObj("Home", "rig_fail_home", At(0.5, 0, 130, 30, 230, 72), "HOME", 28,
                                           grey, Json::array({Call(kDirector, "RaceGlobalData", "Home")})));
  fail["children"].push_back(failCard);
  top.push_back(fail);

  // -- results --
  Json done = UiObj("ResultsPanel", "rig_completepanel", Fill());
  done["components"].push_back(ImageComp(Col(0.01, 0.02, 0.05, 0.78), {}, true));
  done["active"] = false;
  Json won = Label("MissionComplete", "rig_done_won", At(0.5, 1, 0, -58, 800, 80), "YOU WON!", 64,
                   "MiddleCenter", kAccent);
  won["active"] = false;
  done["children"].push_back(won);
  Json lost = Label("MissionFail", "rig_done_lost", At(0.5, 1, 0, -58, 800, 80), "RACE OVER", 64,
                    "MiddleCenter", Col(0.95, 0.35, 0.3));
  lost["active"] = false;
  done["children"].push_back(lost);
  // The table's column captions, then the table: every figure of a row under its caption.
  Json header = UiObj("ResultsHeader", "rig_done_header", At(0.5, 1, -230, -150, 760, 24, 0.5, 1));
  const Json captionColour = Col(0.7, 0.75, 0.8);
  for (const auto& [name, caption, x, w, align] :
       {std::tuple{"Position", "POS", 8.0, 44.0, "MiddleLeft"},
        std::tuple{"Name", "RIDER", 56.0, 230.0, "MiddleLeft"},
        std::tuple{"Bike", "BIKE", 290.0, 170.0, "MiddleLeft"},
        std::tuple{"BestLap", "BEST LAP", 465.0, 140.0, "MiddleRight"},
        std::tuple{"Total", "TIME", 610.0, 140.0, "MiddleRight"}})
    header["children"].push_back(Label(name, std::string("rig_done_header_") + name,
                                       At(0, 0.5, x, 0, w, 24, 0, 0.5), caption, 16, align, captionColour));
  done["children"].push_back(header);
  Json table = UiObj("ResultsTable", "rig_done_table", At(0.5, 1, -230, -176, 760, 6 * 50, 0.5, 1));
  Json resultRefs = Json::array();
  table["children"] = StandingsRows("rig_done_row", 6, resultRefs, true);
  done["children"].push_back(table);
  // Rewards, right of the table: each figure on its own row beside its caption, the unlocks under
  // them and the double-reward button at the foot, clear of every row.
  Json rewards = UiObj("Rewards", "rig_done_rewards", At(0.5, 1, 400, -150, 380, 340, 0.5, 1));
  rewards["components"].push_back(ImageComp(kPanelSolid));
  rewards["children"].push_back(Label("Heading", "rig_done_heading", At(0.5, 1, 0, -8, 360, 44), "REWARDS",
                                      30, "MiddleCenter", kAccent));
  auto figureRow = [&](const std::string& name, const std::string& id, const std::string& caption, double y,
                       double h, int size, const std::string& value) {
    rewards["children"].push_back(
        Label(name + "Label", id + "label", At(0, 1, 20, y, 200, h), caption, size, "MiddleLeft", kWhite));
    rewards["children"].push_back(
        Label(name, id, At(1, 1, -20, y, 140, h), value, size, "MiddleRight", kAccent));
  };
  figureRow("Currency", "rig_done_currency", "Race reward", -60, 36, 24, "0");
  figureRow("WinBonus", "rig_done_bonus", "Win bonus", -100, 36, 24, "0");
  Json rule = UiObj("TotalRule", "rig_done_totalrule", At(0.5, 1, 0, -140, 340, 2));
  rule["components"].push_back(ImageComp(Col(1, 1, 1, 0.25)));
  rewards["children"].push_back(rule);
  figureRow("Total", "rig_done_total", "Total", -146, 40, 30, "0");
  rewards["children"].push_back(Label("Vehicle", "rig_done_vehicle", At(0, 1, 20, -192, 340, 28), "", 20,
                                      "MiddleLeft", Col(0.7, 0.9, 1)));
  rewards["children"].push_back(
      Label("Track", "rig_done_track", At(0, 1, 20, -222, 340, 28), "", 20, "MiddleLeft", Col(0.7, 0.9, 1)));
  rewards["children"].push_back(
      ButtonObj("DoubleReward", "rig_done_double", At(0.5, 0, 0, 14, 340, 56), "x2 WATCH AD", 24, blue,
                Json::array({Call(kDirector, "RaceGlobalData", "RewardedAdButtonClicked")})));
  done["children"].push_back(rewards);
  // Leaving.
  done["children"].push_back(ButtonObj("Home", "rig_done_home", At(0.5, 0, -300, 40, 220, 76), "HOME", 30,
                                       grey, Json::array({Call(kDirector, "RaceGlobalData", "Home")})));
  done["children"].push_back(ButtonObj("Restart", "rig_done_restart", At(0.5, 0, -50, 40, 240, 76), "RESTART",
                                       30, grey,
                                       Json::array({Call(kDirector, "RaceGlobalData", "Restart")})));
  Json next = ButtonObj("Next", "rig_done_next", At(0.5, 0, 220, 40, 260, 76), "NEXT RACE  >", 30, green,
                        Json::array({Call(kDirector, "RaceGlobalData", "NextLevel")}));
  next["active"] = false;
  done["children"].push_back(next);
  top.push_back(done);

  // -- loading screen, and the fade over everything --
  Json loading = UiObj("LoadingScreen", "rig_loading", Fill());
  loading["components"].push_back(ImageComp(Col(0.03, 0.04, 0.08, 1), {}, true));
  loading["active"] = false;
  loading["children"].push_back(Label("Title", "rig_loading_title", At(0.5, 0.5, 0, 60, 800, 90), "REDLINE",
                                      80, "MiddleCenter", kAccent));
  loading["children"].push_back(Label("Hint", "rig_loading_hint", At(0.5, 0.5, 0, -10, 800, 40), "LOADING...",
                                      26, "MiddleCenter", kWhite));
  Json barBack = UiObj("ProgressBack", "rig_loading_back", At(0.5, 0.5, 0, -70, 600, 16));
  barBack["components"].push_back(ImageComp(Col(1, 1, 1, 0.15)));
  Json barFill = UiObj("Progress", "rig_loading_bar", Fill());
  barFill["components"].push_back(Comp("Image",
                                       {{"color", kAccent},
                                        {"raycastTarget", false},
                                        {"type", "Filled"},
                                        {"fillMethod", "Horizontal"},
                                        {"fillOrigin", 0},
                                        {"fillAmount", 0}},
                                       "rig_loading_bar_image"));
  barBack["children"].push_back(barFill);
  loading["children"].push_back(barBack);
  top.push_back(loading);
  Json fade = UiObj("ScreenFade", "rig_fade", Fill());
  fade["components"].push_back(ImageComp(Col(0, 0, 0, 0), "rig_fade_image"));
  top.push_back(fade);

  canvas["components"].push_back(Comp("RaceUI",
                                      {{"racePanel", Ref("rig_racepanel")},
                                       {"pausePanel", Ref("rig_pausepanel")},
                                       {"racingUI",
                                        {{"rank", Ref("rig_ui_rank_text")},
                                         {"lap", Ref("rig_ui_lap_text")},
                                         {"currentLapTime", Ref("rig_ui_current_text")},
                                         {"previousLapTime", Ref("rig_ui_last_text")},
                                         {"bestLapTime", Ref("rig_ui_best_text")},
                                         {"totalTime", Ref("rig_ui_total_text")},
                                         {"countdown", Ref("rig_ui_countdown_text")},
                                         {"raceInfo", Ref("rig_ui_info_text")},
                                         {"finishedText", Ref("rig_ui_finished_text")},
                                         {"inRaceStandings", standingRefs},
                                         {"playerColor", kAccent},
                                         {"normalColor", kWhite},
                                         {"wrongwayText", Ref("rig_ui_wrongwaytext_text")},
                                         {"wrongwayImage", Ref("rig_ui_wrongway_image")}}},
                                       {"failRacePanel", Ref("rig_failpanel")},
                                       {"failTitle", Ref("rig_fail_title_text")},
                                       {"failReason", Ref("rig_fail_reason_text")},
                                       {"raceCompletePanel", Ref("rig_completepanel")},
                                       {"raceResultsPanel", Ref("rig_done_table")},
                                       {"raceResults", resultRefs},
                                       {"rewardTexts",
                                        {{"rewardCurrency", Ref("rig_done_currency_text")},
                                         {"rewardVehicle", Ref("rig_done_vehicle_text")},
                                         {"rewardTrack", Ref("rig_done_track_text")}}},
                                       {"progressBar", Ref("rig_loading_bar_image")},
                                       {"screenFade", Ref("rig_fade_image")},
                                       {"fadeSpeed", 1.5},
                                       {"fadeOnStart", false},
                                       {"fadeOnExit", false},
                                       {"menuScene", "MainMenu"}},
                                      kUI));
  return canvas;
}

// ---- the director ----

// The riders' leathers, by rider index, as the menu's rider screen shows them: the bike templates'
// rider model is drawn white with grey panels, and the chosen rider's material colours it.
Json RiderLooks() {
  static const double kSuits[5][3] = {
      {0.86, 0.1, 0.1}, {0.97, 0.5, 0.05}, {0.1, 0.35, 0.9}, {0.1, 0.65, 0.25}, {0.55, 0.2, 0.85}};
  Json looks = Json::array();
  for (int i = 0; i < 5; ++i)
    looks.push_back({{"name", Num("Rider", i)},
                     {"shader", "LitVertexColor"},
                     {"color", Col(kSuits[i][0], kSuits[i][1], kSuits[i][2])},
                     {"roughness", 0.45}});
  return looks;
}

Json Director(const Json& objects, const RaceRigIds& ids) {
  Json o = Obj("RaceGlobalData", kDirector);
  o["components"].push_back(Comp("RaceGlobalData",
                                 {{"RaceUIPnl", Ref("rig_racepanel")},
                                  {"_raceUI", Ref(kUI)},
                                  {"CinmaticEffecctCam", Ref("rig_finishcam")},
                                  {"PlayerCam", Ref("rig_playercam")},
                                  {"cam1", Ref("rig_gridcam")},
                                  {"cam2", Ref("rig_minimapcam")},
                                  {"TotalLevels", 40},
                                  {"NextButton", Ref("rig_done_next")},
                                  {"MissionFail", Ref("rig_done_lost")},
                                  {"MissionComplete", Ref("rig_done_won")},
                                  {"DoubleRewardButtonl", Ref("rig_done_double")},
                                  {"LeftButton", Ref("rig_ui_left")},
                                  {"RightButton", Ref("rig_ui_right")},
                                  {"ButtonsBreak", Ref("rig_ui_brake")},
                                  {"GyroBreak", Ref("rig_ui_tiltbrake")},
                                  {"ButtonControle", Ref("rig_ui_buttoncontrols")},
                                  {"GyroControl", Ref("rig_ui_tiltcontrols")},
                                  {"sound1", Ref("rig_pause_sound_switch")},
                                  {"Sound2", Ref("rig_pause_music_switch")},
                                  {"CutSceneSound", Ref("rig_cutscene")},
                                  {"cutsceneImage", Ref("rig_ui_cinemabars")},
                                  {"CutsceneCamera", Ref("rig_introcam")},
                                  {"skipButton", Ref("rig_ui_skip")},
                                  {"CutSceneObjects", Ref("rig_introprops")},
                                  {"totalReward", Ref("rig_done_total_text")},
                                  {"gameplay", Ref("rig_done_bonus_text")},
                                  {"RaceReward", Ref("rig_done_currency_text")},
                                  {"Particals", Ref("rig_celebration")},
                                  {"SignBoardImage", Ref("rig_ui_sign_image")},
                                  {"RedImg", Ref("rig_ui_lampRed_image")},
                                  {"YellowImg", Ref("rig_ui_lampYellow_image")},
                                  {"GreenImg", Ref("rig_ui_lampGreen_image")},
                                  {"_CharacterMaterials", RiderLooks()}},
                                 "rig_director_data"));
  // The intro's props: the starters either side of the line, gone when the race begins.
  const Json finish = TransformOf(FindById(objects, ids.finishLine));
  Json props = Obj("IntroProps", "rig_introprops", finish);
  for (int side = 0; side < 2; ++side) {
    Json s = Obj(side ? "StarterRight" : "StarterLeft", side ? "rig_starter_r" : "rig_starter_l",
                 Place({side ? 6.5 : -6.5, 0, 0}, {0, side ? 270.0 : 90.0, 0}));
    s["components"].push_back(Comp("ProceduralModel", {{"kind", "Spectator"},
                                                       {"primaryColor", Col(0.9, 0.1, 0.1)},
                                                       {"secondaryColor", Col(0.95, 0.95, 0.95)},
                                                       {"seed", 11 + side}}));
    props["children"].push_back(s);
  }
  o["children"].push_back(props);
  // The finish celebration.
  Json party = Obj("Celebration", "rig_celebration", finish);
  party["active"] = false;
  party["components"].push_back(Comp("ParticleSystem", Json::object()));
  o["children"].push_back(party);
  return o;
}

// ---- sound, settings, ads ----

// The race's sounds. A race scene holds no menu sound handler (SoundXYZ): with none alive, the
// sound and music switches act on this manager's music volume and on the shared mute flag.
Json Sounds() {
  Json o = Obj("SoundManager", "rig_soundmanager");
  o["components"].push_back(Comp("AudioSource", {{"loop", false}, {"volume", 1}, {"spatialBlend", 0}}));
  Json named = Json::array();
  for (auto [name, file] :
       {std::pair{"3", "audio/countdown_3.wav"}, std::pair{"2", "audio/countdown_2.wav"},
        std::pair{"1", "audio/countdown_1.wav"}, std::pair{"GO", "audio/countdown_go.wav"},
        std::pair{"Crash", "audio/crash.wav"}, std::pair{"Boost", "audio/boost.wav"}})
    named.push_back({{"soundName", name}, {"sound", file}});
  o["components"].push_back(Comp(
      "Zelvo.SoundManager",
      {{"defaultSounds",
        {{"countdownSound", "audio/countdown_3.wav"},
         {"startRaceSound", "audio/countdown_go.wav"},
         {"checkpointSound", "audio/checkpoint.wav"},
         {"speedTrapSound", "audio/speedtrap.wav"}}},
       {"additionalGameSounds", named},
       {"musicStart", "BeforeCountdown"},
       {"playMode", "Random"},
       {"musicVolume", 0.35},
       {"backgroundMusic", Json::array({"audio/music_1.wav", "audio/music_2.wav", "audio/music_3.wav"})}},
      "rig_racesound"));
  return o;
}

Json Services() {
  Json o = Obj("Services", "rig_settings");
  o["components"].push_back(Comp(
      "Setting_Manager",
      {{"TiltImgae", Ref("rig_pause_steer_tilt_on")}, {"ButtonImage", Ref("rig_pause_steer_buttons_on")}},
      "rig_settings_manager"));
  o["components"].push_back(Comp("AnalyticsCall", Json::object()));
  o["components"].push_back(Comp("RamChecker", Json::object()));
  return o;
}

// Wheel surfaces and both skid-mark meshes, at the world origin. The rivals' wheels know a surface
// by the physics material of the collider under them, as the circuit builder names them; the
// terrain's collider is "Grass", so the table needs no terrain-texture records (the terrain's
// layers are plain colours, and a record without a texture would match every ground there is).
Json Surfaces() {
  Json o = Obj("Surfaces", "rig_surfaces");
  // The skid effects each rival wheel copies for itself: tyre smoke on tarmac, dust off it. Kept
  // under an inactive holder so the templates themselves never show.
  Json effects = Obj("SkidEffects", "rig_skideffects");
  effects["active"] = false;
  for (auto [name, id, colour, life, speed, size, grow] :
       {std::tuple{"TyreSmoke", "rig_skid_smoke", Col(0.85, 0.85, 0.85, 0.45), 1.1, 0.6, 0.35, 4.0},
        std::tuple{"Dust", "rig_skid_dust", Col(0.62, 0.52, 0.36, 0.6), 0.8, 1.4, 0.3, 3.0}}) {
    Json e = Obj(name, id);
    e["components"].push_back(
        Comp("ParticleSystem", {{"main",
                                 {{"startLifetime", life},
                                  {"startSpeed", speed},
                                  {"startSize", size},
                                  {"startColor", colour},
                                  {"endSizeMultiplier", grow},
                                  {"maxParticles", 300}}},
                                {"emission", {{"enabled", false}, {"rateOverTime", 0}}},
                                {"shape", {{"shapeType", "Sphere"}, {"radius", 0.15}}}}));
    effects["children"].push_back(e);
  }
  o["children"].push_back(effects);
  Json known = Json::array();
  for (auto [label, material, type, marks, sound, particle] :
       {std::tuple{"Road", "Asphalt", "OnRoad", true, "audio/skid.wav", "rig_skid_smoke"},
        std::tuple{"Kerb", "Kerb", "OnRoad", true, "audio/skid.wav", "rig_skid_smoke"},
        std::tuple{"Gravel", "Sand", "OffRoad", false, "audio/surface_gravel.wav", "rig_skid_dust"},
        std::tuple{"Grass", "Grass", "OffRoad", false, "audio/surface_grass.wav", "rig_skid_dust"}})
    known.push_back({{"surfaceName", label},
                     {"surfaceType", type},
                     {"physicMaterial", {{"name", material}}},
                     {"skidParticle", Ref(particle)},
                     {"skidSound", sound},
                     {"allowSkidmark", marks}});
  o["components"].push_back(
      Comp("SurfaceManager", {{"terrainSurfaceTypes", Json::array()}, {"physicMaterialSurface", known}}));
  Json opp = Obj("Skidmark", "rig_skidmark");
  // The marks' colour is in their vertices (black, the section's intensity as alpha).
  opp["components"].push_back(
      Comp("Skidmark",
           {{"skidmarksMaterial",
             {{"name", "Skidmarks"}, {"shader", "TransparentVertexColor"}, {"color", Col(1, 1, 1)}}}}));
  Json player = Obj("Skidmarks", "rig_skidmarks");
  player["components"].push_back(Comp("Skidmarks", {{"maxMarks", 1024}, {"markWidth", 0.2}}));
  o["children"].push_back(opp);
  o["children"].push_back(player);
  return o;
}

}  // namespace

void AppendRaceRig(Json& objects, const RaceRigIds& ids, const std::string& sceneName) {
  (void)sceneName;
  // The chase camera takes over as the main camera.
  if (Json* main = FindByIdMutable(objects, ids.mainCamera)) {
    (*main)["tag"] = "Untagged";
    if (main->contains("components"))
      for (Json& c : (*main)["components"])
        if (c["type"] == "SceneCamera") c["fields"]["startEnabled"] = false;
  }
  Json uiRefs = Json::array();
  double introSeconds = 0;
  Json rig = Obj("RaceRig", "rig");
  rig["children"].push_back(SpawnPoints(objects, ids));
  rig["children"].push_back(RacerTemplates());
  // The director and the race screen before the race manager: it wires the spawned bike into them.
  rig["children"].push_back(Director(objects, ids));
  Json intro = Intro(objects, ids, introSeconds);
  rig["children"].push_back(RaceScreen(ClockSeconds(objects, ids, introSeconds)));
  // The race manager next: its start-up spawns the field, so the player's bike exists when the
  // components after it start (the minimap camera looks for the player once, when it starts).
  rig["children"].push_back(RaceManagerObj(ids));
  rig["children"].push_back(Cameras(objects, ids, uiRefs));
  rig["children"].push_back(std::move(intro));
  rig["children"].push_back(Sounds());
  rig["children"].push_back(Services());
  rig["children"].push_back(Surfaces());
  objects.push_back(std::move(rig));
  // The ads wrapper on a root object of its own, as in the menu scenes: the first one of a run is
  // kept across scene loads with its whole tree, and a later copy removes its object.
  Json ads = Obj("KavoAds", "rig_ads");
  ads["components"].push_back(Comp("KavoAds", {{"IsGarrage", false}}));
  objects.push_back(std::move(ads));
}

}  // namespace redline::content
