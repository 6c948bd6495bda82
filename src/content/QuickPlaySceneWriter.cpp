#include "content/QuickPlaySceneWriter.h"

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "content/SceneJson.h"

#include "content/RaceRig.h"
#include "content/RaceSceneWriter.h"
#include "platform/core/Math.h"

namespace redline::content {

namespace {

using Json = nlohmann::ordered_json;
using scenejson::Call;
using scenejson::Comp;
using scenejson::Ref;

constexpr int kQuickRacers = 4;  // the player and three rivals: a short grid fits a level's start
constexpr const char* kController = "qp_controller";
constexpr const char* kChaseCamera = "qp_chase_camera";

double R(double v, double unit = 1000.0) {
  double r = std::round(v * unit) / unit;
  return r == 0.0 ? 0.0 : r;
}

rl::Vector3 Position(const Json& o) {
  const Json& p = o["transform"]["position"];
  return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

float Heading(const Json& o) { return o["transform"]["rotation"][1].get<float>(); }

Json Place(const rl::Vector3& p, float heading) {
  double h = R(rl::Mathf::Repeat(heading, 360.0f), 100.0);
  if (h >= 360.0) h -= 360.0;
  return Json{{"position", Json::array({R(p.x), R(p.y), R(p.z)})},
              {"rotation", Json::array({0, h, 0})},
              {"scale", Json::array({1, 1, 1})}};
}

Json Obj(const std::string& name, const std::string& id, Json transform = Place({0, 0, 0}, 0)) {
  return scenejson::Obj(name, id, std::move(transform));
}

Json Quick(const std::string& op) { return Call(kController, "MainMenuController", op); }

Json* Find(Json& objects, const std::string& id) {
  for (Json& o : objects) {
    if (o.contains("id") && o["id"] == id) return &o;
    if (o.contains("children"))
      if (Json* found = Find(o["children"], id)) return found;
  }
  return nullptr;
}

// The list holding the object `id` and its index there.
bool Locate(Json& objects, const std::string& id, Json*& list, size_t& index) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].contains("id") && objects[i]["id"] == id) {
      list = &objects;
      index = i;
      return true;
    }
    if (objects[i].contains("children") && Locate(objects[i]["children"], id, list, index)) return true;
  }
  return false;
}

void Walk(Json& o, const std::function<void(Json&)>& visit) {
  visit(o);
  if (o.contains("children"))
    for (Json& child : o["children"]) Walk(child, visit);
}

// One bike's race: its race manager over its own grid and its own copy of the player's bike. The
// grid's slots are laid out relative to the object, so moving it moves the whole start.
Json BikeRace(const std::string& name, const std::string& prefix, const std::string& bike,
              const Json& raceFields, const Json& rankFields, const Json& spawns, const Json& transform) {
  Json o = Obj(name, prefix, transform);
  Json fields = raceFields;
  fields["playerCar"] = Ref(prefix + "_template");
  fields["spawnpointContainer"] = Ref(prefix + "_spawns");
  fields["totalRacers"] = kQuickRacers;
  fields["playerStartRank"] = kQuickRacers;
  fields["totalLaps"] = 1;
  fields["raceRewards"] = Json::array();  // quick play pays nothing and unlocks nothing
  o["components"].push_back(Comp("RaceManager", std::move(fields), prefix + "_race"));
  o["components"].push_back(Comp("RankManager", rankFields, prefix + "_rank"));
  Json templates = Obj("Templates", prefix + "_templates");
  templates["active"] = false;
  Json player = Obj(bike, prefix + "_template");  // named as the garage names the bike
  player["template"] = "PlayerVehicles/" + bike;
  player.erase("components");
  player.erase("children");
  templates["children"].push_back(player);
  o["children"].push_back(templates);
  Json grid = Obj("SpawnPoints", prefix + "_spawns");
  int n = 0;
  for (const Json& s : spawns) {
    ++n;
    Json slot = s;
    slot["id"] = prefix + "_spawn" + std::to_string(n);
    grid["children"].push_back(slot);
  }
  o["children"].push_back(grid);
  return o;
}

// The route node of the window [from, to) of the lap on the straightest stretch, preferring a
// heading near the grid's: the start is turned from the grid's heading towards its own.
size_t StartNode(const Json& nodes, float from, float to, float gridHeading) {
  const size_t n = nodes.size();
  size_t best = size_t(float(n) * from);
  float bestScore = 1e9f;
  for (size_t i = size_t(float(n) * from); i < size_t(float(n) * to); ++i) {
    const float h = Heading(nodes[i]);
    // The grid stands behind the start and the first seconds are ridden ahead of it.
    float bend = 0;
    for (size_t k = 0; k < 10; ++k)
      bend = std::max(bend, std::fabs(rl::Mathf::DeltaAngle(h, Heading(nodes[(i + n - 3 + k) % n]))));
    const float score = 2 * std::fabs(rl::Mathf::DeltaAngle(h, gridHeading)) + bend;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// A rectangle over the whole of its parent.
Json FillRect() {
  return Comp("RectTransformData", {{"anchorMin", Json::array({0, 0})},
                                    {"anchorMax", Json::array({1, 1})},
                                    {"pivot", Json::array({0.5, 0.5})},
                                    {"anchoredPosition", Json::array({0, 0})},
                                    {"sizeDelta", Json::array({0, 0})}});
}

Json Button(const std::string& name, const std::string& id, Json rect, const std::string& caption, int size,
            Json colour, Json onClick) {
  Json o = Obj(name, id);
  o["layer"] = "UI";
  o["components"].push_back(Comp("RectTransformData", std::move(rect)));
  o["components"].push_back(
      Comp("Image", {{"color", std::move(colour)}, {"raycastTarget", true}}, id + "_image"));
  o["components"].push_back(Comp("Button",
                                 {{"targetGraphic", Ref(id + "_image")},
                                  {"normalColor", Json::array({1, 1, 1, 1})},
                                  {"pressedColor", Json::array({0.75, 0.75, 0.75, 1})},
                                  {"onClick", std::move(onClick)}},
                                 id + "_button"));
  Json caption_ = Obj("Caption", id + "_caption");
  caption_["layer"] = "UI";
  caption_["components"].push_back(FillRect());
  caption_["components"].push_back(Comp("Text", {{"color", Json::array({1, 1, 1, 1})},
                                                 {"raycastTarget", false},
                                                 {"text", caption},
                                                 {"fontSize", size},
                                                 {"alignment", "MiddleCenter"},
                                                 {"horizontalOverflow", "Overflow"}}));
  o["children"].push_back(caption_);
  return o;
}

Json Rect(double ax, double ay, double x, double y, double w, double h) {
  return Json{{"anchorMin", Json::array({ax, ay})},
              {"anchorMax", Json::array({ax, ay})},
              {"pivot", Json::array({ax, ay})},
              {"anchoredPosition", Json::array({x, y})},
              {"sizeDelta", Json::array({w, h})}};
}

Json CanvasObj(const std::string& name, const std::string& id, int sorting) {
  Json o = Obj(name, id);
  o["layer"] = "UI";
  o["components"].push_back(FillRect());
  o["components"].push_back(Comp("Canvas",
                                 {{"uiScaleMode", "ScaleWithScreenSize"},
                                  {"referenceResolution", Json::array({1280, 720})},
                                  {"screenMatchMode", "Expand"},
                                  {"matchWidthOrHeight", 0.5},
                                  {"sortingOrder", sorting}},
                                 id + "_canvas"));
  return o;
}

// The pause card: resume, restart and back to the menu, all through the controller.
Json PauseCanvas() {
  Json o = CanvasObj("QuickPauseCanvas", "qp_pause", 10);
  o["active"] = false;
  Json dim = Obj("Dim", "qp_pause_dim");
  dim["layer"] = "UI";
  dim["components"].push_back(FillRect());
  dim["components"].push_back(
      Comp("Image", {{"color", Json::array({0, 0, 0, 0.6})}, {"raycastTarget", true}}));
  Json card = Obj("Card", "qp_pause_card");
  card["layer"] = "UI";
  card["components"].push_back(Comp("RectTransformData", Rect(0.5, 0.5, 0, 0, 520, 420)));
  card["components"].push_back(
      Comp("Image", {{"color", Json::array({0.05, 0.06, 0.1, 0.92})}, {"raycastTarget", true}}));
  Json title = Button("Title", "qp_pause_title", Rect(0.5, 1, 0, -20, 460, 70), "QUICK PLAY PAUSED", 40,
                      Json::array({0, 0, 0, 0}), Json::array());
  title["components"].erase(2);  // a plate with a caption: nothing to press
  title["components"][1]["fields"]["raycastTarget"] = false;
  card["children"].push_back(title);
  const Json green = Json::array({0.12, 0.6, 0.25, 1}), grey = Json::array({0.25, 0.27, 0.34, 1});
  card["children"].push_back(Button("Resume", "qp_pause_resume", Rect(0.5, 1, 0, -120, 420, 76), "RESUME", 32,
                                    green, Json::array({Quick("ReleaseGame"), Quick("Disablepausepanel")})));
  card["children"].push_back(Button("Restart", "qp_pause_restart", Rect(0.5, 1, 0, -212, 420, 76), "RESTART",
                                    30, grey, Json::array({Quick("ReStartGame")})));
  card["children"].push_back(Button("Menu", "qp_pause_menu", Rect(0.5, 1, 0, -304, 420, 76), "MAIN MENU", 30,
                                    grey, Json::array({Quick("LoadMenuScene")})));
  dim["children"].push_back(card);
  o["children"].push_back(dim);
  return o;
}

// Drifting clouds over the circuit (the small motions of the first environment), their undersides
// `base` metres up or higher: above the intro's fly-by, which would otherwise pass through one.
Json Clouds(const rl::Vector3& centre, float extent, float base) {
  Json o = Obj("Clouds", "qp_clouds");
  const float spots[][3] = {{-0.6f, 0, -0.3f}, {-0.2f, 15, 0.5f}, {0.3f, 5, -0.6f}, {0.7f, 20, 0.2f},
                            {0.1f, 10, 0.1f},  {-0.5f, 25, 0.8f}, {0.5f, 2, 0.7f},  {0.9f, 18, -0.4f}};
  int i = 0;
  for (const auto& s : spots) {
    ++i;
    Json c =
        Obj("Cloud" + std::to_string(i), "qp_cloud" + std::to_string(i),
            Place({centre.x + s[0] * extent, base + 3.5f + s[1], centre.z + s[2] * extent}, float(i * 37)));
    c["transform"]["scale"] = Json::array({R(30 + 6 * (i % 3)), 7, R(18 + 5 * (i % 4))});
    c["components"].push_back(Comp("MeshFilter", {{"sharedMesh", "Sphere"}}));
    c["components"].push_back(
        Comp("MeshRenderer",
             {{"sharedMaterial", {{"shader", "Unlit"}, {"color", Json::array({0.97, 0.98, 1.0, 1})}}},
              {"shadowCastingMode", "Off"},
              {"receiveShadows", false}}));
    c["components"].push_back(
        Comp("Movement", {{"movementVector", Json::array({R(1.5 + 0.25 * (i % 3)), 0, 0.6})}}));
    o["children"].push_back(c);
  }
  return o;
}

}  // namespace

std::string WriteQuickPlayScene(const CircuitDefinition& circuit, const std::string& circuitAsset) {
  CircuitDefinition def = circuit;
  def.name = kQuickPlayScene;
  Json doc = Json::parse(WriteRaceScene(def, circuitAsset));
  Json& objects = doc["objects"];

  // The career's race manager makes way for the quick-play races; its settings are theirs.
  Json* rigList = nullptr;
  size_t at = 0;
  if (!Locate(objects, "rig_racemanager", rigList, at)) return doc.dump(1) + "\n";
  const Json career = (*rigList)[at];
  Json raceFields, rankFields = Json::object();
  for (const Json& c : career["components"]) {
    if (c["type"] == "RaceManager") raceFields = c["fields"];
    if (c["type"] == "RankManager") rankFields = c["fields"];
  }
  rigList->erase(rigList->begin() + std::ptrdiff_t(at));

  // The grid, relative to its pole slot: a level's start point takes the pole's place.
  const Json& spawns = (*Find(objects, "rig_spawnpoints"))["children"];
  const rl::Vector3 pole = Position(spawns[0]);
  const float gridHeading = Heading(spawns[0]);
  const rl::Quaternion toLocal = rl::Quat::Euler(0, -gridHeading, 0);
  Json local = Json::array();
  for (size_t i = 0; i < spawns.size() && i < size_t(kQuickRacers); ++i) {
    const rl::Vector3 offset = toLocal * (Position(spawns[i]) - pole);
    Json slot =
        Obj("SpawnPoint" + std::to_string(i + 1), "", Place(offset, Heading(spawns[i]) - gridHeading));
    slot.erase("components");
    slot.erase("children");
    local.push_back(slot);
  }

  // Start points: level 1 on the grid, levels 2 to 4 a quarter, half and three quarters on.
  const Json& nodes = (*Find(objects, "path"))["children"];
  struct Start {
    rl::Vector3 position;
    float heading;
  };
  std::vector<Start> starts{{pole, gridHeading}, {pole, gridHeading}};
  const float windows[][2] = {{0.15f, 0.4f}, {0.45f, 0.65f}, {0.7f, 0.92f}};
  for (const auto& w : windows) {
    const Json& node = nodes[StartNode(nodes, w[0], w[1], gridHeading)];
    starts.push_back({Position(node) + rl::Vector3{0, kRigRideHeight, 0}, Heading(node)});
  }

  Json startPoints = Obj("StartPoints", "qp_starts");
  Json startRefs = Json::array();
  for (size_t i = 0; i < starts.size(); ++i) {
    const std::string id = "qp_start" + std::to_string(i);
    startPoints["children"].push_back(
        Obj("StartPoint" + std::to_string(i), id, Place(starts[i].position, starts[i].heading)));
    startRefs.push_back(Ref(id));
  }

  // The levels: level 0 holds a race of its own with the first bike on the grid (the choice
  // before any is stored); the others mark their start with an arch.
  float archSpan = 14;
  if (const Json* gate = Find(objects, "checkpoint1"))
    for (const Json& c : (*gate)["components"])
      if (c["type"] == "TriggerVolume") archSpan = c["fields"]["size"][0].get<float>();
  Json levelObjects = Json::array(), levelRefs = Json::array();
  for (int l = 0; l < 5; ++l) {
    const std::string id = "qp_level" + std::to_string(l);
    Json level = Obj("Level" + std::to_string(l + 1), id);
    level["active"] = false;
    if (l == 0) {
      level["children"].push_back(BikeRace("FreeRide", "qp_free", kQuickPlayBikes[0], raceFields, rankFields,
                                           local, Place(pole, gridHeading)));
    } else if (l >= 2) {
      const Start& s = starts[size_t(l)];
      const rl::Vector3 ahead = s.position + rl::Quat::Euler(0, s.heading, 0) * rl::Vector3{0, 0, 8} -
                                rl::Vector3{0, kRigRideHeight, 0};
      Json arch = Obj("StartArch", id + "_arch", Place(ahead, s.heading));
      arch["components"].push_back(
          Comp("ProceduralModel", {{"kind", "CheckpointGate"},
                                   {"primaryColor", Json::array({0.9, 0.45, 0.05, 1})},
                                   {"secondaryColor", Json::array({0.95, 0.95, 0.95, 1})},
                                   {"accentColor", Json::array({0.05, 0.05, 0.05, 1})},
                                   {"size", R(archSpan)}}));
      level["children"].push_back(arch);
    }
    levelObjects.push_back(level);
    levelRefs.push_back(Ref(id));
  }

  // The bikes that can be placed, by "selectedBike".
  Json bikeObjects = Json::array(), bikeRefs = Json::array();
  for (int b = 0; b < 2; ++b) {
    const std::string id = "qp_bike" + std::to_string(b);
    Json race = BikeRace("QuickBike" + std::to_string(b + 1), id, kQuickPlayBikes[b], raceFields, rankFields,
                         local, Place(pole, gridHeading));
    race["active"] = false;
    bikeObjects.push_back(race);
    bikeRefs.push_back(Ref(id));
  }

  // The environments: only the first is ever switched on; the other two are empty.
  rl::Vector3 centre{0, 0, 0};
  float extent = 100;
  {
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Json& n : nodes) {
      const rl::Vector3 p = Position(n);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
      maxZ = std::max(maxZ, p.z);
    }
    centre = {(minX + maxX) / 2, 0, (minZ + maxZ) / 2};
    extent = std::max(maxX - minX, maxZ - minZ) / 2;
  }
  // The clouds float 40 m over the highest shot of the intro's fly-by, and no lower than 70 m.
  float cloudBase = 70;
  if (const Json* shots = Find(objects, "introshots"); shots && shots->contains("children"))
    for (const Json& shot : (*shots)["children"]) cloudBase = std::max(cloudBase, Position(shot).y + 40);
  Json environments = Obj("Environments", "qp_environments");
  Json environmentRefs = Json::array();
  for (int e = 0; e < 3; ++e) {
    const std::string id = "qp_environment" + std::to_string(e);
    Json env = Obj("Environment" + std::to_string(e + 1), id);
    env["active"] = false;
    if (e == 0) env["children"].push_back(Clouds(centre, extent, cloudBase));
    environments["children"].push_back(env);
    environmentRefs.push_back(Ref(id));
  }

  // The controller: its own rotation is the grid's, where a level's start turns from.
  Json controller = Obj("QuickPlay", kController, Place({0, 0, 0}, gridHeading));
  controller["components"].push_back(Comp("MainMenuController",
                                          {{"GamePlayCanvas", Ref("rig_canvas_canvas")},
                                           {"PauseCanvas", Ref("qp_pause_canvas")},
                                           {"ControlButtons", Ref("rig_ui_buttoncontrols")},
                                           {"Bikes", bikeRefs},
                                           {"Environments", environmentRefs},
                                           {"Levels", levelRefs},
                                           {"LevelTransform", startRefs}},
                                          "qp_controller_component"));
  // In the race's place: the controller first, then what it switches on.
  Json inserted = Json::array({controller});
  for (Json& l : levelObjects) inserted.push_back(std::move(l));
  for (Json& b : bikeObjects) inserted.push_back(std::move(b));
  rigList->insert(rigList->begin() + std::ptrdiff_t(at), inserted.begin(), inserted.end());

  // The race screen's canvas is the controller's gameplay screen; its pause button pauses through
  // the controller; restart, home and next race stay in quick play.
  if (Json* canvas = Find(objects, "rig_canvas"))
    for (Json& c : (*canvas)["components"])
      if (c["type"] == "Canvas") c["id"] = "rig_canvas_canvas";
  for (Json& o : objects)
    Walk(o, [](Json& obj) {
      if (!obj.contains("components")) return;
      for (Json& c : obj["components"]) {
        if (c["type"] != "Button") continue;
        for (Json& call : c["fields"]["onClick"]) {
          if (call["component"] == "RaceUI" && call["operation"] == "PauseResume" &&
              obj["id"] == "rig_ui_pause") {
            c["fields"]["onClick"] = Json::array({Quick("PauseGame"), Quick("EnablePausepanel")});
            break;
          }
          if (call["component"] != "RaceGlobalData") continue;
          const std::string op = call["operation"];
          if (op == "Restart" || op == "NextLevel") call = Quick("ReStartGame");
          if (op == "Home") call = Quick("LoadMenuScene");
          if (op == "NextLevel" && obj.contains("children"))
            for (Json& child : obj["children"])
              for (Json& t : child["components"])
                if (t["type"] == "Text") t["fields"]["text"] = "RACE AGAIN  >";
        }
      }
    });

  // The chase camera: a second view beside the race's own, swapped by the VIEW button.
  Json chase = Obj("ChaseCamera", "qp_chase", Place(pole, gridHeading));
  chase["components"].push_back(
      Comp("Camera", {{"fieldOfView", 60}, {"nearClipPlane", 0.3}, {"farClipPlane", 1500}, {"depth", 1}},
           kChaseCamera));
  chase["components"][0]["enabled"] = false;
  chase["components"].push_back(
      Comp("Cameracontroller",
           {{"currentCamera", Ref(kChaseCamera)},
            {"mycameras", Json::array({Ref("rig_playercam_camera"), Ref(kChaseCamera)})},
            {"dist", 4.5},
            {"height", 1.6}},
           "qp_chase_controller"));
  Json hub = Obj("gameScenario", "qp_gamescenario");
  // CAM beside the pause button, on the race panel: shown while racing, not over the intro.
  if (Json* panel = Find(objects, "rig_racepanel"))
    (*panel)["children"].push_back(Button("ViewButton", "qp_ui_view", Rect(1, 1, -104, -20, 72, 72), "CAM",
                                          22, Json::array({0.05, 0.06, 0.1, 0.92}),
                                          Json::array({Call("qp_chase", "Cameracontroller", "CameraView")})));
  objects.push_back(environments);
  objects.push_back(startPoints);
  objects.push_back(chase);
  objects.push_back(hub);
  objects.push_back(PauseCanvas());
  return doc.dump(1) + "\n";
}

}  // namespace redline::content
