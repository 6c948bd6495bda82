// The five garage bikes (resources/PlayerVehicles/*.json), each copied from its template onto a
// flat ground slab: the handling its file gives arrives in its body, BikeControl, wheels and engine
// sound; it rides from rest to speed straight ahead, brakes to a stop and holds a steady turn
// without coming off; the first drives exactly as the development bike built in code; and the
// five differ the way their characters say (0-60 time, braking distance, turning radius).
// Fixed 0.02 s frames; the speed figure is m/s × 2.7.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneFile.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "presentation/DevBike.h"
#include "racing/bike/BikeControl.h"

using namespace redline::presentation;

using namespace redline::racing;

namespace bike_templates_test {
namespace {

using rl::Vector3;
using Json = nlohmann::json;

const char* const kBikes[] = {"Roadster", "Streetfighter", "Tourer", "Supermoto", "CafeRacer"};

std::string TemplateText(const std::string& bike) {
  std::ifstream in(std::string(REDLINE_ASSETS_DIR) + "/resources/PlayerVehicles/" + bike + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "tuning" record the template's DevBikeAssembly is given ({} when it gives none).
Json TuningInFile(const std::string& bike) {
  const Json doc = Json::parse(TemplateText(bike));
  for (const Json& c : doc.at("components"))
    if (c.value("type", "") == "DevBikeAssembly" && c.contains("fields") && c["fields"].contains("tuning"))
      return c["fields"]["tuning"];
  return Json::object();
}

// One bike on a 2 km ground slab in a world of its own: copied from its garage template, or (no
// name) the development bike built in code with its default tuning.
class Track {
 public:
  explicit Track(const std::string& bike, float groundSize = 2000) {
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Input::Reset();
    rl::InstallInput(world);
    world.AddSystem<rl::AnimationSystem>();
    rl::Random::InitState(7);
    redline::RegisterGameTypes(rl::TypeRegistry::Instance());
    rl::GameObject& ground = world.CreateObject("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.AddComponent<rl::BoxCollider>().size = {groundSize, 1, groundSize};
    if (bike.empty()) {
      control = BuildDevBike(world, {0, 0, 0}).GetComponent<BikeControl>();
      return;
    }
    const std::string label = "resources/PlayerVehicles/" + bike + ".json";
    rl::ParseResult parsed =
        rl::SceneFile::Parse(TemplateText(bike), label, rl::SceneFile::Kind::Template, REDLINE_ASSETS_DIR);
    errors = parsed.errors;
    if (!parsed.ok()) return;
    rl::GameObject& templ = rl::SceneFile::BuildTemplate(*parsed.description, world);
    rl::GameObject& copy = world.Instantiate(templ, {0, kDevBikeRideHeight, 0}, rl::Quat::identity);
    control = copy.GetComponent<BikeControl>();
  }
  ~Track() { BikeControl::soundMuted = nullptr; }

  rl::World world;
  rl::PhysicsSystem& physics = rl::Physics::Install(world);
  rl::LogCapture log{false};
  std::vector<std::string> errors;
  BikeControl* control = nullptr;
};

// The engine note of a bike: the idle loop's fundamental, from its zero crossings (two a period)
// over its one second.
float EngineNote(const BikeControl& b) {
  const rl::AudioSource* idle = b.bikeSounds.IdleEngine.get();
  if (!idle || !idle->clip) return 0;
  const std::vector<int16_t>& d = idle->clip->data();
  int crossings = 0;
  for (size_t i = 1; i < d.size(); ++i) crossings += (d[i - 1] < 0) != (d[i] < 0);
  return std::round(float(crossings) / 2 / idle->clip->length());
}

// The handling a built bike carries, read back from its body, controller, wheels and sounds.
DevBikeTuning ReadBack(const BikeControl& b) {
  const BikeSetting& s = b.bikeSetting;
  const rl::WheelCollider& rear = *b.wheels[1].collider;
  DevBikeTuning t;
  t.mass = b.myRigidbody->mass;
  t.drag = b.myRigidbody->drag;
  t.centreOfMass = s.shiftCentre;
  t.wheelWeight = rear.mass;
  t.springs = rear.suspensionSpring.spring;
  t.dampers = rear.suspensionSpring.damper;
  t.bikePower = s.bikePower;
  t.shiftPower = s.shiftPower;
  t.brakePower = s.brakePower;
  t.gears = s.gears;
  t.shiftUpRPM = s.shiftUpRPM;
  t.shiftDownRPM = s.shiftDownRPM;
  t.idleRPM = s.idleRPM;
  t.torqueBand = b.efficiencyTableStep;
  t.maxSteerAngle = s.maxSteerAngle;
  t.maxTurn = s.maxTurn;
  t.stiffness = s.stiffness;
  t.slipBrake = s.slipBrake;
  t.maxWheelie = s.maxWheelie;
  t.speedWheelie = s.speedWheelie;
  t.engineNote = EngineNote(b);
  return t;
}

// Every tuning field by its file name: how a file value sets it, and how to show it.
struct TuningField {
  const char* name;
  std::function<void(DevBikeTuning&, const Json&)> set;
  std::function<Json(const DevBikeTuning&)> get;
};

template <class M>
TuningField Field(const char* name, M DevBikeTuning::*member) {
  return {name, [member](DevBikeTuning& t, const Json& v) { t.*member = v.get<M>(); },
          [member](const DevBikeTuning& t) { return Json(t.*member); }};
}

const std::vector<TuningField>& TuningFields() {
  static const std::vector<TuningField> fields = {
      Field("mass", &DevBikeTuning::mass),
      Field("drag", &DevBikeTuning::drag),
      {"centreOfMass",
       [](DevBikeTuning& t, const Json& v) {
         t.centreOfMass = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
       },
       [](const DevBikeTuning& t) {
         return Json::array({t.centreOfMass.x, t.centreOfMass.y, t.centreOfMass.z});
       }},
      Field("wheelWeight", &DevBikeTuning::wheelWeight),
      Field("springs", &DevBikeTuning::springs),
      Field("dampers", &DevBikeTuning::dampers),
      Field("bikePower", &DevBikeTuning::bikePower),
      Field("shiftPower", &DevBikeTuning::shiftPower),
      Field("brakePower", &DevBikeTuning::brakePower),
      Field("gears", &DevBikeTuning::gears),
      Field("shiftUpRPM", &DevBikeTuning::shiftUpRPM),
      Field("shiftDownRPM", &DevBikeTuning::shiftDownRPM),
      Field("idleRPM", &DevBikeTuning::idleRPM),
      Field("torqueBand", &DevBikeTuning::torqueBand),
      Field("maxSteerAngle", &DevBikeTuning::maxSteerAngle),
      Field("maxTurn", &DevBikeTuning::maxTurn),
      Field("stiffness", &DevBikeTuning::stiffness),
      Field("slipBrake", &DevBikeTuning::slipBrake),
      Field("maxWheelie", &DevBikeTuning::maxWheelie),
      Field("speedWheelie", &DevBikeTuning::speedWheelie),
      Field("engineNote", &DevBikeTuning::engineNote),
  };
  return fields;
}

// The default bike's handling is what the development bike always had: the controller's own
// defaults, except its light wheels, twice the grip, 400 kg and the 40 Hz engine.
TEST(BikeTemplates, TheDefaultTuningIsTheDevelopmentBikesOwn) {
  redline::RegisterGameTypes(rl::TypeRegistry::Instance());
  const DevBikeTuning t;
  const BikeSetting s;
  const BikeControl c;
  EXPECT_EQ(t.mass, 400);
  EXPECT_EQ(t.drag, 0.02f);
  EXPECT_EQ(t.wheelWeight, 20);
  EXPECT_EQ(t.stiffness, 2);
  EXPECT_EQ(t.engineNote, 40);
  EXPECT_EQ(t.centreOfMass, s.shiftCentre);
  EXPECT_EQ(t.springs, s.springs);
  EXPECT_EQ(t.dampers, s.dampers);
  EXPECT_EQ(t.bikePower, s.bikePower);
  EXPECT_EQ(t.shiftPower, s.shiftPower);
  EXPECT_EQ(t.brakePower, s.brakePower);
  EXPECT_EQ(t.gears, s.gears);
  EXPECT_EQ(t.shiftUpRPM, s.shiftUpRPM);
  EXPECT_EQ(t.shiftDownRPM, s.shiftDownRPM);
  EXPECT_EQ(t.idleRPM, s.idleRPM);
  EXPECT_EQ(t.torqueBand, c.efficiencyTableStep);
  EXPECT_EQ(t.maxSteerAngle, s.maxSteerAngle);
  EXPECT_EQ(t.maxTurn, s.maxTurn);
  EXPECT_EQ(t.slipBrake, s.slipBrake);
  EXPECT_EQ(t.maxWheelie, s.maxWheelie);
  EXPECT_EQ(t.speedWheelie, s.speedWheelie);
  EXPECT_EQ(TuningFields().size(), rl::ValueTypeOf<DevBikeTuning>::Get().fields.size())
      << "a tuning field without a read-back here";
}

TEST(BikeTemplates, EachBikeCarriesTheTuningItsFileGives) {
  for (const char* bike : kBikes) {
    SCOPED_TRACE(bike);
    Track t(bike);
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    ASSERT_NE(t.control, nullptr);
    DevBikeTuning expected;
    const Json file = TuningInFile(bike);
    for (auto it = file.begin(); it != file.end(); ++it) {
      const auto& fields = TuningFields();
      auto f = std::find_if(fields.begin(), fields.end(),
                            [&](const TuningField& x) { return it.key() == x.name; });
      ASSERT_NE(f, fields.end()) << "unknown tuning field " << it.key();
      f->set(expected, it.value());
    }
    const DevBikeTuning built = ReadBack(*t.control);
    for (const TuningField& f : TuningFields()) EXPECT_EQ(f.get(built), f.get(expected)) << f.name;
    EXPECT_EQ(t.log.Count("tuning."), 0);  // nothing in the file had to be replaced
  }
  // Only the first bike keeps the default handling.
  EXPECT_TRUE(TuningInFile("Roadster").empty());
  for (const char* bike : kBikes) {
    if (std::string(bike) != "Roadster") {
      EXPECT_FALSE(TuningInFile(bike).empty()) << bike;
    }
  }
}

TEST(BikeTemplates, ATuningTheBikeCannotBeBuiltWithFallsBackToTheDefaultWithALine) {
  Track t("");
  DevBikeOptions o;
  o.tuning.mass = -5;
  o.tuning.gears = {-10};
  rl::GameObject& root = t.world.CreateObject("Odd");
  AssembleDevBike(root, o);
  const BikeControl& b = *root.GetComponent<BikeControl>();
  EXPECT_EQ(b.myRigidbody->mass, 400);
  EXPECT_EQ(b.bikeSetting.gears, DevBikeTuning().gears);
  EXPECT_EQ(t.log.Count("DevBike Odd: tuning.mass -5.000000 must be positive; using 400.000000"), 1);
  EXPECT_EQ(
      t.log.Count(
          "DevBike Odd: tuning.gears needs a reverse and at least one forward gear; using the default gears"),
      1);
}

// What a ride of one bike measured.
struct Ride {
  float zeroTo60 = 0;     // seconds from rest to a speed figure of 60
  float top = 0;          // the highest speed figure within 20 s under a limit of 100
  float drift = 0;        // metres off the straight line by then
  float brakeMetres = 0;  // from 60 to a standstill, brake held
  float turnRadius = 0;   // metres: a quarter of full lock at a speed figure held to 40
  float worstRoll = 0;    // degrees, the whole ride
  bool crashed = false;
  Vector3 end{0, 0, 0};  // where the bike was at the end
};

// From rest to speed straight ahead, brake from 60 to a stop, up to speed again, then a steady turn.
// The same speed limits for every bike: the garage's own comes from the store, not the template.
Ride RideOf(const std::string& bike) {
  Track t(bike);
  Ride r;
  BikeControl* b = t.control;
  if (!b) {
    ADD_FAILURE() << bike << " did not assemble: " << (t.errors.empty() ? "" : t.errors.front());
    return r;
  }
  auto step = [&](int n = 1) {
    for (int i = 0; i < n; ++i) {
      t.world.RunFrames(1, 0.02);
      r.crashed = r.crashed || b->crash;
      r.worstRoll =
          std::max(r.worstRoll, std::fabs(rl::Mathf::DeltaAngle(0, b->transform().eulerAngles().z)));
      r.top = std::max(r.top, b->speed);
    }
  };
  auto position = [&] { return b->transform().position(); };
  step(25);  // settled on the suspension
  b->bikeSetting.LimitForwardSpeed = 100;
  b->activeControl = true;
  b->BikeControlMode = 0;

  b->accelFwd = 1;
  int steps = 0;
  for (; b->speed < 60 && steps < 1000; ++steps) step();
  r.zeroTo60 = float(steps) * 0.02f;
  step(1000 - steps);  // on to 20 s
  r.drift = std::fabs(position().x);

  b->accelFwd = 0;
  b->accelBack = -1;
  for (int i = 0; i < 500 && b->speed > 60; ++i) step();
  const Vector3 from = position();
  for (int i = 0; i < 1000 && b->speed > 1; ++i) step();
  r.brakeMetres = glm::length(position() - from);
  b->accelBack = 0;

  b->bikeSetting.LimitForwardSpeed = 40;
  b->accelFwd = 1;
  step(250);
  b->steerAmount = 0.25f;
  step(100);  // into the turn
  float turned = 0, speed = 0;
  for (int i = 0; i < 100; ++i) {
    const float before = b->transform().eulerAngles().y;
    step();
    turned += rl::Mathf::DeltaAngle(before, b->transform().eulerAngles().y);
    speed += b->speed / 100;
  }
  const float metres = speed / 2.7f * 2.0f;  // two seconds of travel
  r.turnRadius = turned > 0 ? metres / (turned * rl::Mathf::Deg2Rad) : 1e9f;
  r.end = position();
  return r;
}

// Flat out from rest under a forward-speed limit, throttle only (no boost), on a slab long enough
// for the fastest bike: the seconds to a speed figure of 100 ("100 Km/h" in the garage) and the
// highest figure within `seconds`.
struct FlatOut {
  float zeroTo100 = 0;
  float top = 0;
};
FlatOut FlatOutOf(const std::string& bike, float limit, float seconds) {
  Track t(bike, 30000);
  FlatOut r;
  BikeControl* b = t.control;
  if (!b) {
    ADD_FAILURE() << bike << " did not assemble";
    return r;
  }
  t.world.RunFrames(25, 0.02);  // settled on the suspension
  b->bikeSetting.LimitForwardSpeed = limit;
  b->activeControl = true;
  b->BikeControlMode = 0;
  b->accelFwd = 1;
  const int frames = int(seconds / 0.02f);
  for (int i = 0; i < frames; ++i) {
    t.world.RunFrames(1, 0.02);
    if (r.zeroTo100 == 0 && b->speed >= 100) r.zeroTo100 = float(i + 1) * 0.02f;
    r.top = std::max(r.top, b->speed);
  }
  return r;
}

// One bike of the garage's catalogue: the stored speed value it starts with, the maximum the speed
// steps reach, and what a step adds.
struct CatalogueBike {
  std::string name;
  int speed = 0, maxSpeed = 0;
};
constexpr int kSpeedStep = 2;
std::vector<CatalogueBike> Catalogue() {
  std::ifstream in(std::string(REDLINE_ASSETS_DIR) + "/content/bikes.json");
  const Json doc = Json::parse(in);
  std::vector<CatalogueBike> out;
  for (const Json& b : doc.at("bikes"))
    out.push_back({b.at("name").get<std::string>(), b.at("speed").get<int>(), b.at("maxSpeed").get<int>()});
  return out;
}

// The stored speed value is the race's forward-speed limit, so a step the bike cannot ride to
// would take the player's coins for nothing: every step from the bike's start to its maximum must
// show on a long straight. Prints each bike's top speed per step.
TEST(BikeTemplates, EverySpeedStepTheGarageSellsRaisesTheTopSpeedOnAStraight) {
  const std::vector<CatalogueBike> bikes = Catalogue();
  ASSERT_FALSE(bikes.empty());
  for (const CatalogueBike& bike : bikes) {
    SCOPED_TRACE(bike.name);
    std::printf("%-14s top speed per stored speed value:", bike.name.c_str());
    float before = 0;
    for (int value = bike.speed; value <= bike.maxSpeed; value += kSpeedStep) {
      const float top = FlatOutOf(bike.name, float(value), 40).top;
      std::printf(" %d:%.0f", value, double(top));
      if (value > bike.speed) {
        EXPECT_GT(top, before + 1) << "the step to " << value << " does nothing";
      }
      before = top;
    }
    std::printf("\n");
  }
}

// From rest to 100 the bikes differ: the slowest takes at least 15 % longer than the quickest.
TEST(BikeTemplates, TheBikesDifferFromRestTo100) {
  float quickest = 1e9f, slowest = 0;
  for (const char* bike : kBikes) {
    const FlatOut f = FlatOutOf(bike, 1000, 20);
    std::printf("%-14s 0-100 %.2f s\n", bike, double(f.zeroTo100));
    ASSERT_GT(f.zeroTo100, 0) << bike << " never reached 100";
    quickest = std::min(quickest, f.zeroTo100);
    slowest = std::max(slowest, f.zeroTo100);
  }
  EXPECT_GE(slowest, 1.15f * quickest) << "quickest " << quickest << " s, slowest " << slowest << " s";
}

TEST(BikeTemplates, EachBikeRidesStraightToSpeedBrakesAndTurnsWithoutComingOff) {
  for (const char* bike : kBikes) {
    SCOPED_TRACE(bike);
    const Ride r = RideOf(bike);
    std::printf("%-14s 0-60 %.2f s, top %.1f, braking 60-0 %.1f m, turning radius %.1f m\n", bike,
                double(r.zeroTo60), double(r.top), double(r.brakeMetres), double(r.turnRadius));
    EXPECT_FALSE(r.crashed);
    EXPECT_LT(r.worstRoll, 3);
    EXPECT_LT(r.zeroTo60, 6);
    EXPECT_GT(r.top, 95);
    EXPECT_LT(r.top, 106);
    EXPECT_LT(r.drift, 0.5f);
    EXPECT_LT(r.brakeMetres, 45);
    EXPECT_LT(r.turnRadius, 40);
  }
}

// The first bike drives exactly as the development bike built in code.
TEST(BikeTemplates, TheRoadsterRidesExactlyAsTheDefaultBike) {
  const Ride roadster = RideOf("Roadster"), built = RideOf("");
  EXPECT_EQ(roadster.zeroTo60, built.zeroTo60);
  EXPECT_EQ(roadster.brakeMetres, built.brakeMetres);
  EXPECT_EQ(roadster.turnRadius, built.turnRadius);
  EXPECT_EQ(roadster.end, built.end);
}

TEST(BikeTemplates, TheFiveDifferAsTheirCharactersSay) {
  std::map<std::string, Ride> r;
  for (const char* bike : kBikes) r[bike] = RideOf(bike);
  const Ride &road = r["Roadster"], &street = r["Streetfighter"], &tourer = r["Tourer"],
             &moto = r["Supermoto"], &cafe = r["CafeRacer"];
  // Streetfighter: strong torque on short gears and sticky tyres, the quickest away; a twitchy
  // front that turns in tighter than the Roadster.
  for (const char* other : {"Roadster", "Tourer", "Supermoto", "CafeRacer"})
    EXPECT_LT(street.zeroTo60, r[other].zeroTo60) << other;
  EXPECT_LT(street.zeroTo60, 0.85f * road.zeroTo60);
  EXPECT_LT(street.turnRadius, 0.85f * road.turnRadius);
  // Tourer: heavy on long gears, the slowest away; soft brakes, the longest stop; steady, the
  // widest line.
  for (const char* other : {"Roadster", "Streetfighter", "Supermoto", "CafeRacer"}) {
    EXPECT_GT(tourer.zeroTo60, r[other].zeroTo60) << other;
    EXPECT_GT(tourer.brakeMetres, r[other].brakeMetres) << other;
    EXPECT_GT(tourer.turnRadius, r[other].turnRadius) << other;
  }
  EXPECT_GT(tourer.brakeMetres, 1.15f * road.brakeMetres);
  EXPECT_GT(tourer.turnRadius, 1.2f * road.turnRadius);
  // Supermoto: light with the sharpest steering, the tightest line; quicker away than the Roadster.
  for (const char* other : {"Roadster", "Streetfighter", "Tourer", "CafeRacer"})
    EXPECT_LT(moto.turnRadius, r[other].turnRadius) << other;
  EXPECT_LT(moto.zeroTo60, road.zeroTo60);
  // Café racer: between the Roadster and the Tourer, away and in the turn.
  EXPECT_GT(cafe.zeroTo60, road.zeroTo60);
  EXPECT_LT(cafe.zeroTo60, tourer.zeroTo60);
  EXPECT_GT(cafe.turnRadius, road.turnRadius);
  EXPECT_LT(cafe.turnRadius, tourer.turnRadius);
}

// A hard turn at speed, with `handlingLevel` stored for the selected bike as the garage stores it:
// the radius (metres) the bike holds with the handlebar at a third of its lock, throttle open,
// held to a speed figure of 120, and whether it came off.
struct FastTurn {
  float radius = 0;
  bool crashed = false;
};
FastTurn FastTurnOf(const std::string& bike, int handlingLevel) {
  Track t(bike);
  FastTurn r;
  BikeControl* b = t.control;
  if (!b) {
    ADD_FAILURE() << bike << " did not assemble";
    return r;
  }
  rl::PrefStore::Instance().SetInt(rl::keys::HandlingLevel(0), handlingLevel);  // bike 0 is selected
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      t.world.RunFrames(1, 0.02);
      r.crashed = r.crashed || b->crash;
    }
  };
  step(25);  // settled on the suspension; the bike's start-up has read the store
  b->bikeSetting.LimitForwardSpeed = 120;
  b->activeControl = true;
  b->BikeControlMode = 0;
  b->accelFwd = 1;
  for (int i = 0; i < 1500 && b->speed < 118; ++i) step(1);
  b->steerAmount = 0.33f;
  step(50);  // into the turn
  float turned = 0, metres = 0;
  for (int i = 0; i < 100; ++i) {
    const float before = b->transform().eulerAngles().y;
    step(1);
    turned += rl::Mathf::DeltaAngle(before, b->transform().eulerAngles().y);
    metres += b->speed / 2.7f * 0.02f;
  }
  r.radius = turned > 0 ? metres / (turned * rl::Mathf::Deg2Rad) : 1e9f;
  return r;
}

// The handling steps bought in the garage give the tyres more sideways grip: at speed, where the
// tyres slide, the bike holds a tighter line; a bike with none rides as its template sets it up.
TEST(BikeTemplates, HandlingStepsTightenAFastTurn) {
  for (const char* bike : {"Roadster", "CafeRacer"}) {
    SCOPED_TRACE(bike);
    const FastTurn stock = FastTurnOf(bike, 1), five = FastTurnOf(bike, 6), ten = FastTurnOf(bike, 11);
    std::printf("%-10s radius at 120 with 0, 5, 10 handling steps: %.1f, %.1f, %.1f m\n", bike,
                double(stock.radius), double(five.radius), double(ten.radius));
    EXPECT_FALSE(stock.crashed || five.crashed || ten.crashed);
    EXPECT_LT(five.radius, 0.9f * stock.radius);
    EXPECT_LT(ten.radius, 0.9f * five.radius);
  }
}

}  // namespace
}  // namespace bike_templates_test
