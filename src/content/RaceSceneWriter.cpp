/*
 * Turns a circuit definition into the JSON text of a race scene. WriteRaceScene derives a path and
 * a layout plan from the definition, then writes the plan's placements as named objects into one
 * array, through small helpers that round numbers and shape transforms, objects and cameras.
 * Objects refer to each other by string ids, so the literal ids used here have to agree with the
 * defaults in RaceRigIds. Once the track objects are in the array, AppendRaceRig adds the gameplay
 * objects to it, and the result is dumped as a string. Nothing is kept between calls.
 */
#include "content/RaceSceneWriter.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "content/SceneJson.h"

#include "content/ProceduralModel.h"
#include "content/RaceRig.h"
#include "content/TrackLayout.h"

namespace redline::content {

namespace {

using Json = nlohmann::ordered_json;
using scenejson::Comp;
using scenejson::Ref;

// Rounds to a multiple of 1/unit, three decimals by default. Widening to double before rounding
// keeps float noise out of the file: 0.1f is about 0.1000000015 as a double, and comes out as 0.1.
// A small negative such as -0.0004 rounds to -0.0, which compares equal to 0.0 and is replaced by
// it.
double R(float v, double unit = 1000.0) {
  double r = std::round(double(v) * unit) / unit;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

// The race markers' trigger volumes (line, gates, pads, brake zones) sit on the layer ray casts
// leave out: they count racers through them and are nothing a bike can hit, so a rider's
// look-ahead ray (the crash check) or a camera's line of sight passes through them.
constexpr const char* kMarkerLayer = "Ignore Raycast";

Json Vec(const rl::Vector3& v) { return Json::array({R(v.x), R(v.y), R(v.z)}); }
Json Col(const rl::Color& c) { return Json::array({R(c.r), R(c.g), R(c.b), R(c.a)}); }
// Writes a rotation as x, y, z angles in degrees with two decimals, coarser than the three used
// for positions.
Json Euler(const rl::Quaternion& q) {
  rl::Vector3 e = rl::Quat::EulerAngles(q);
  // The wrap has to follow the rounding: 359.996 is below a full turn but rounds to 360.0, which
  // is then written as 0. One turn at most is taken off, and negative angles stay negative.
  auto a = [](float d) {
    double v = R(d, 100.0);
    return v >= 360.0 ? v - 360.0 : v;
  };
  return Json::array({a(e.x), a(e.y), a(e.z)});
}

Json Transform(const rl::Vector3& p, const rl::Quaternion& q = rl::Quaternion(1, 0, 0, 0)) {
  return Json{{"position", Vec(p)}, {"rotation", Euler(q)}, {"scale", Json::array({1, 1, 1})}};
}

// Starts an object with the three keys used throughout. The ordered JSON type keeps insertion
// order, so name, id and transform come first in the file, and the tag, layer, components and
// children that a caller adds follow in the order it sets them.
Json Object(const std::string& name, const std::string& id, Json transform) {
  Json o;
  o["name"] = name;
  o["id"] = id;
  o["transform"] = std::move(transform);
  return o;
}

// The buffer holds 31 characters and snprintf cuts off anything longer, which could make two ids
// equal. The longest prefixes used here have 10 characters, and an int needs at most 11 more, so
// they fit.
std::string Num(const char* prefix, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
  return buf;
}

// Builds a camera object from its planned placement. The fields in `extra` are written after the
// two common ones, so an entry with the same key would replace the common value.
Json Camera(const std::string& name, const std::string& id, const CameraPlan& c, bool enabled,
            Json extra = Json::object()) {
  Json o = Object(name, id, Transform(c.position, c.rotation));
  Json f{{"fieldOfView", R(c.fieldOfView)}, {"startEnabled", enabled}};
  for (auto& [k, v] : extra.items()) f[k] = v;
  o["components"] = Json::array({Comp("SceneCamera", f)});
  return o;
}

}  // namespace

// Builds the scene group by group, in a fixed order that is also the order in the file.
// `circuitAsset` is only stored as a value for the CircuitBuilder component; the placements come
// from `def`, so both must describe the same circuit or the markers will not line up with the
// road.
std::string WriteRaceScene(const CircuitDefinition& def, const std::string& circuitAsset) {
  const CircuitPath path(def);
  const TrackLayoutPlan plan = PlanLayout(def, path);
  const CircuitTheme& th = def.theme;
  Json objects = Json::array();

  // The circuit: road, terrain, barriers and trees are built from the definition at load.
  {
    Json o = Object("Circuit", "circuit", Transform({0, 0, 0}));
    o["components"] = Json::array(
        {Comp("CircuitBuilder", {{"circuit", circuitAsset}, {"buildTerrain", true}, {"buildScenery", true}}),
         Comp("SkySettings", {{"skyColor", Col(th.skyTop)},
                              {"horizonColor", Col(th.skyHorizon)},
                              {"ambientLight", Col({0.55f, 0.58f, 0.64f, 1})},
                              {"ambientIntensity", 1.0},
                              {"fog", true},
                              {"fogColor", Col(th.skyHorizon)},
                              {"fogDensity", 0.0011}})});
    // push_back copies the object, so components and children must be set before this call; later
    // changes to `o` would not reach the scene.
    objects.push_back(o);
  }
  {
    // The sun shines along its +Z: pitched down, from behind the start line's right.
    Json o = Object("Sun", "sun", Transform({0, 200, 0}, rl::Quat::Euler(th.sunPitch, th.sunHeading, 0)));
    o["components"] = Json::array({Comp("SceneLight", {{"lightType", "Directional"},
                                                       {"color", Col({1, 0.96f, 0.88f, 1})},
                                                       {"intensity", 1.1},
                                                       {"shadows", true}})});
    objects.push_back(o);
  }
  // The route ring: the race manager's path container; its nodes are the racers' path nodes.
  {
    Json o = Object("Path", "path", Transform({0, 0, 0}));
    Json items = Json::array(), children = Json::array();
    for (size_t i = 0; i < plan.waypoints.size(); ++i) {
      // The same id goes into the item list and onto the child object, which is what ties each
      // reference to its node. Nodes count from 0 (node0, node1), while the other numbered objects
      // count from 1.
      const std::string id = Num("node", int(i));
      items.push_back(Ref(id));
      children.push_back(
          Object(Num("Node", int(i)), id, Transform(plan.waypoints[i].position, plan.waypoints[i].rotation)));
    }
    // The last argument gives the component its own id, "route", and the waypoint list's "circuit"
    // field points back to it. Renaming one without the other breaks that link.
    o["components"] = Json::array({Comp("WaypointCircuit",
                                        {{"waypointList", {{"circuit", Ref("route")}, {"items", items}}},
                                         {"showPath", true},
                                         {"pathSmoothness", 100}},
                                        "route")});
    o["children"] = children;
    objects.push_back(o);
  }
  {
    Json o = Object("FinishLine", "finish", Transform(plan.finishLine.position, plan.finishLine.rotation));
    o["tag"] = "FinishLine";
    o["layer"] = kMarkerLayer;
    o["components"] = Json::array(
        {Comp("TriggerVolume", {{"center", Vec({0, 0, 0})}, {"size", Vec(plan.finishLine.size)}})});
    objects.push_back(o);
  }
  {
    Json o = Object("Checkpoints", "checkpoints", Transform({0, 0, 0}));
    Json children = Json::array();
    for (size_t i = 0; i < plan.checkpoints.size(); ++i) {
      const Placement& c = plan.checkpoints[i];
      const std::string id = Num("checkpoint", int(i + 1));
      Json g = Object(Num("CheckPoint", int(i + 1)), id, Transform(c.position, c.rotation));
      g["tag"] = "CheckPoint";
      g["layer"] = kMarkerLayer;
      g["components"] =
          Json::array({Comp("Checkpoint", {{"checkpointType", "Speedtrap"}, {"timeToAdd", 0}}),
                       Comp("TriggerVolume", {{"center", Vec({0, 0, 0})}, {"size", Vec(c.size)}})});
      // As a child, the arch is offset in the gate's local space: 2.5 m below the gate's origin,
      // which is the centre of its trigger volume. Its size follows the trigger's width, so the
      // visible gate and the volume widen together.
      Json arch = Object("Arch", id + "_arch", Transform({0, -2.5f, 0}));
      arch["components"] =
          Json::array({Comp("ProceduralModel", {{"kind", "CheckpointGate"},
                                                {"primaryColor", Col({0.1f, 0.45f, 0.9f, 1})},
                                                {"secondaryColor", Col({0.95f, 0.95f, 0.95f, 1})},
                                                {"accentColor", Col({0.05f, 0.05f, 0.05f, 1})},
                                                {"size", R(c.size.x)}})});
      g["children"] = Json::array({arch});
      children.push_back(g);
    }
    o["children"] = children;
    objects.push_back(o);
  }
  {
    Json o = Object("NitroPads", "nitropads", Transform({0, 0, 0}));
    Json children = Json::array();
    for (size_t i = 0; i < plan.nitroPads.size(); ++i) {
      const Placement& p = plan.nitroPads[i];
      Json n =
          Object(Num("NitroPad", int(i + 1)), Num("nitro", int(i + 1)), Transform(p.position, p.rotation));
      n["tag"] = "NitroTrigger";
      n["layer"] = kMarkerLayer;
      // The volume is 2 m high and centred 1 m up, so it reaches from the pad's origin to 2 m
      // above it. Only the planned x and z sizes are used; the planned height is ignored.
      n["components"] = Json::array(
          {Comp("TriggerVolume", {{"center", Vec({0, 1, 0})}, {"size", Vec({p.size.x, 2, p.size.z})}}),
           Comp("ProceduralModel", {{"kind", "NitroPad"},
                                    {"primaryColor", Col({0.1f, 0.9f, 1.0f, 1})},
                                    {"accentColor", Col({0.08f, 0.1f, 0.2f, 1})},
                                    {"castShadows", false}})});
      children.push_back(n);
    }
    o["children"] = children;
    objects.push_back(o);
  }
  {
    // Brake zones: a trigger each with the target speed of the corner after it.
    Json o = Object("BrakeZones", "brakezones", Transform({0, 0, 0}));
    Json children = Json::array();
    for (size_t i = 0; i < plan.brakeZones.size(); ++i) {
      const BrakeZonePlan& z = plan.brakeZones[i];
      Json b = Object(Num("Brakezone", int(i + 1)), Num("brakezone", int(i + 1)),
                      Transform(z.position, z.rotation));
      b["layer"] = kMarkerLayer;
      b["components"] =
          Json::array({Comp("Brakezone", {{"targetSpeed", R(z.targetSpeed)}}),
                       Comp("TriggerVolume", {{"center", Vec({0, 0, 0})}, {"size", Vec(z.size)}})});
      children.push_back(b);
    }
    o["children"] = children;
    objects.push_back(o);
  }
  {
    Json o = Object("StartingGrid", "grid", Transform({0, 0, 0}));
    Json children = Json::array();
    for (size_t i = 0; i < plan.gridSlots.size(); ++i)
      children.push_back(Object(Num("GridSlot", int(i + 1)), Num("slot", int(i + 1)),
                                Transform(plan.gridSlots[i].position, plan.gridSlots[i].rotation)));
    o["children"] = children;
    objects.push_back(o);
  }
  {
    Json o = Object("Scenery", "scenery", Transform({0, 0, 0}));
    Json children = Json::array();
    for (size_t i = 0; i < plan.grandstands.size(); ++i) {
      const Placement& g = plan.grandstands[i];
      Json s =
          Object(Num("Grandstand", int(i + 1)), Num("stand", int(i + 1)), Transform(g.position, g.rotation));
      // The seed differs from stand to stand and from circuit to circuit: with circuit seed 7 the
      // stands get 70, 71 and so on. An eleventh stand would get 80, the same as the first stand
      // of a circuit with seed 8.
      s["components"] =
          Json::array({Comp("ProceduralModel", {{"kind", "Grandstand"},
                                                {"primaryColor", Col(th.barrier)},
                                                {"secondaryColor", Col({0.85f, 0.85f, 0.88f, 1})},
                                                {"accentColor", Col({0.9f, 0.1f, 0.1f, 1})},
                                                {"size", R(g.size.x)},
                                                {"count", 90},
                                                {"seed", int(def.seed) * 10 + int(i)}})});
      children.push_back(s);
    }
    Json gantry = Object("StartGantry", "gantry", Transform(plan.gantry.position, plan.gantry.rotation));
    gantry["components"] =
        Json::array({Comp("ProceduralModel", {{"kind", "Gantry"},
                                              {"primaryColor", Col({0.1f, 0.1f, 0.12f, 1})},
                                              {"secondaryColor", Col({0.8f, 0.8f, 0.82f, 1})},
                                              {"accentColor", Col({0.9f, 0.1f, 0.1f, 1})},
                                              {"size", R(plan.gantry.size.x)}})});
    // The lights are a child of the gantry, so they move and turn with it; the offset is in the
    // gantry's local axes.
    Json lights = Object("StartLights", "startlights", Transform({0, 5.25f, -0.45f}));
    lights["components"] = Json::array({Comp("StartLights", {{"lampIntensity", 6}, {"phase", 0}})});
    gantry["children"] = Json::array({lights});
    children.push_back(gantry);
    o["children"] = children;
    objects.push_back(o);
  }
  {
    Json o = Object("Cameras", "cameras", Transform({0, 0, 0}));
    Json children = Json::array();
    // Of the cameras written here, this is the only one that starts enabled. AppendRaceRig
    // switches it off later, finding it by the id "maincamera".
    Json main = Camera("MainCamera", "maincamera", plan.mainCamera, true);
    main["tag"] = "MainCamera";
    children.push_back(main);
    children.push_back(Camera("StartCamera", "startcamera", plan.startCamera, false));
    children.push_back(Camera("EndCamera", "endcamera", plan.endCamera, false));
    // The far clip distance grows with the circuit: an extent of 500 gives 2000, so a larger track
    // is not cut off by a fixed limit.
    children.push_back(Camera("MinimapCamera", "minimapcamera", plan.minimapCamera, false,
                              {{"depth", 1},
                               {"viewport", Json::array({0.76, 0.62, 0.22, 0.36})},
                               {"farClipPlane", R(plan.extent * 4)}}));
    // The intro fly-by's key shots, in order (a timeline plays them before the countdown).
    Json intro = Camera("IntroCamera", "introcamera", plan.introShots.front(), false);
    children.push_back(intro);
    Json keys = Object("IntroShots", "introshots", Transform({0, 0, 0}));
    Json keyChildren = Json::array();
    for (size_t i = 0; i < plan.introShots.size(); ++i)
      keyChildren.push_back(Object(Num("Shot", int(i + 1)), Num("shot", int(i + 1)),
                                   Transform(plan.introShots[i].position, plan.introShots[i].rotation)));
    keys["children"] = keyChildren;
    children.push_back(keys);
    o["children"] = children;
    objects.push_back(o);
  }
  // This has to come after the track objects, because the rig works on an array that already holds
  // them and changes the main camera in it. The default RaceRigIds match the literal ids above, so
  // an id changed here must be changed there too.
  AppendRaceRig(objects, RaceRigIds{}, def.name);
  Json doc{{"objects", objects}};
  // Indents by one space per level and ends the file with a newline. dump throws if a string, such
  // as the circuit's name, is not valid UTF-8.
  return doc.dump(1) + "\n";
}

}  // namespace redline::content
