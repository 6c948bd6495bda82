// The gameplay camera: finding the bike, the control hooks and desktop keys, the gauges and the
// three kinds of view.
#include "BikeTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "racing/bike/PoliceLights.h"

using namespace redline::racing;

namespace bike_test {
namespace {

using rl::Vector3;

// A stand-in bike: an object tagged "Player" whose controller does not run (its fields are set by
// the test), so the camera's own work is seen alone.
class BikeCameraTest : public BikeWorld {
 protected:
  void SetUp() override {
    rl::GameObject& b = world.CreateObject("Bike");
    // The tag is how the camera finds its bike in the first frame.
    b.set_tag("Player");
    // Kinematic, so gravity and forces leave the bike where the test puts it.
    b.AddComponent<rl::Rigidbody>().isKinematic = true;
    bike = &b.AddComponent<BikeControl>();
    // A running controller would overwrite the inputs, gear, speed and revolutions that the tests
    // write or read.
    bike->set_enabled(false);
    rl::GameObject& c = world.CreateObject("PlayerCam");
    c.transform().set_position({0, 3, -10});
    camera = &c.AddComponent<rl::Camera>();
    cam = &c.AddComponent<BikeCamera>();
    // Without this the desktop key test would have no path from the keys to the hooks.
    cam->keyboardDrivesHooks = true;
    rl::GameObject& ui = world.CreateObject("Gauges");
    cam->BikeUI.speedText = &world.CreateObject("Speed", &ui.transform()).AddComponent<rl::Text>();
    cam->BikeUI.GearText = &world.CreateObject("Gear", &ui.transform()).AddComponent<rl::Text>();
    cam->BikeUI.tachometerNeedle = &world.CreateObject("Needle", &ui.transform()).AddComponent<rl::Image>();
    cam->BikeUI.barShiftGUI = &world.CreateObject("Boost", &ui.transform()).AddComponent<rl::Image>();
  }
  void Frame() { world.RunFrames(1, 0.02); }
  rl::Transform& BikeT() { return bike->transform(); }

  BikeControl* bike = nullptr;
  BikeCamera* cam = nullptr;
  rl::Camera* camera = nullptr;
};

TEST_F(BikeCameraTest, FindsThePlayerAndForwardsTheFiveHooks) {
  cam->BikeAccelForward(1);  // before the bike is found: nothing
  EXPECT_EQ(bike->accelFwd, 0);
  Frame();
  ASSERT_TRUE(cam->bikeScript == bike);
  EXPECT_TRUE(cam->target == &BikeT());
  // No frame runs between these calls and the checks: each hook writes straight into the
  // controller's field.
  cam->BikeAccelForward(0.8f);
  cam->BikeAccelBack(-1);
  cam->BikeSteer(-0.5f);
  cam->BikeHandBrake(true);
  cam->BikeShift(true);
  EXPECT_FLOAT_EQ(bike->accelFwd, 0.8f);
  EXPECT_FLOAT_EQ(bike->accelBack, -1);
  EXPECT_FLOAT_EQ(bike->steerAmount, -0.5f);
  EXPECT_TRUE(bike->brake);
  EXPECT_TRUE(bike->shift);
}

TEST_F(BikeCameraTest, DesktopKeysDriveTheHooksInButtonMode) {
  Frame();
  // Points to the controller field that a key should change, so one loop can check different
  // inputs.
  struct Case {
    rl::KeyCode key;
    float BikeControl::*field;
    float held;
  };
  for (const Case& c :
       {Case{rl::KeyCode::UpArrow, &BikeControl::accelFwd, 1},
        Case{rl::KeyCode::W, &BikeControl::accelFwd, 1}, Case{rl::KeyCode::S, &BikeControl::accelBack, -1}}) {
    rl::Input::SimulateKeyDown(c.key);
    Frame();
    EXPECT_FLOAT_EQ(bike->*c.field, c.held);
    rl::Input::SimulateKeyUp(c.key);
    // Releasing the key has to write 0 once, as the hook otherwise keeps its last value.
    Frame();
    EXPECT_FLOAT_EQ(bike->*c.field, 0);
  }
  // Steering keys send the "Horizontal" axis, which moves towards the held side and back.
  for (const Case& c : {Case{rl::KeyCode::LeftArrow, &BikeControl::steerAmount, -1},
                        Case{rl::KeyCode::D, &BikeControl::steerAmount, 1}}) {
    rl::Input::SimulateKeyDown(c.key);
    Frame();
    EXPECT_FLOAT_EQ(bike->*c.field, rl::Input::GetAxis("Horizontal"));
    // Multiplying by the expected end value removes the sign, so left and right share the same
    // bounds. With left held, a steer of -0.1 gives 0.1.
    EXPECT_GT(bike->*c.field * c.held, 0);
    EXPECT_LT(bike->*c.field * c.held, 0.5f);
    // 40 frames of 0.02 s are 0.8 s, time enough for the axis to reach its end.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(bike->*c.field, c.held);
    rl::Input::SimulateKeyUp(c.key);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(bike->*c.field, 0);
  }
  // While the axis rests, an on-screen steering control keeps what it wrote.
  cam->BikeSteer(-0.5f);
  Frame();
  EXPECT_FLOAT_EQ(bike->steerAmount, -0.5f);
  rl::Input::SimulateKeyDown(rl::KeyCode::LeftShift);
  rl::Input::SimulateKeyDown(rl::KeyCode::Space);
  Frame();
  EXPECT_TRUE(bike->shift);
  EXPECT_TRUE(bike->brake);
  // Untouched keys leave what an on-screen control wrote.
  cam->BikeAccelForward(0.5f);
  Frame();
  EXPECT_FLOAT_EQ(bike->accelFwd, 0.5f);
}

TEST_F(BikeCameraTest, GearTextFollowsTheGearbox) {
  struct Case {
    bool automatic, neutral;
    int gear;
    float speed;
    const char* text;
    rl::Color color;
  };
  const rl::Color white = rl::Color::White(), green = rl::Color::Green(), red = rl::Color::Red();
  // The automatic gearbox shows N by speed: gear 3 at speed 1 is still N, and gear 0 at speed 10
  // is R. The manual one goes by the neutral flag alone, so gear 1 at speed 40 is N when the flag
  // is set, and gear 4 reads "4" even at a standstill.
  const Case cases[] = {
      {true, false, 3, 1, "N", white},  {true, false, 0, 0.5f, "N", white}, {true, false, 0, 10, "R", red},
      {true, false, 2, 40, "2", green}, {false, true, 1, 40, "N", white},   {false, false, 0, 5, "R", red},
      {false, false, 4, 0, "4", green},
  };
  for (const Case& c : cases) {
    bike->bikeSetting.automaticGear = c.automatic;
    bike->NeutralGear = c.neutral;
    bike->currentGear = c.gear;
    bike->speed = c.speed;
    Frame();
    EXPECT_EQ(cam->BikeUI.GearText->text, c.text) << c.automatic << c.neutral << c.gear << " " << c.speed;
    EXPECT_EQ(cam->BikeUI.GearText->color, c.color);
    // The field keeps the raw gear number even while the text reads N or R.
    EXPECT_EQ(cam->gearst, c.gear);
  }
  // The speed text drops the fraction instead of rounding, so 87.9 shows as 87.
  bike->speed = 87.9f;
  Frame();
  EXPECT_EQ(cam->BikeUI.speedText->text, "87");
}

TEST_F(BikeCameraTest, TachometerNeedleStopsAtItsEndsAndTheBoostBarScales) {
  struct Case {
    float rpm, angle;
  };
  // The angle is a twentieth of the revolutions minus 175: 3500 gives 175 - 175 = 0 and 5300 gives
  // 265 - 175 = 90. At 5500 the sum would be 100, but the needle stops at 90.
  for (const Case& c : {Case{0, -175}, Case{3500, 0}, Case{5300, 90}, Case{5500, 90}}) {
    bike->motorRPM = c.rpm;
    bike->powerShift = 40;
    Frame();
    EXPECT_FLOAT_EQ(cam->thisAngle, c.angle) << c.rpm;
    const rl::Quaternion q = cam->BikeUI.tachometerNeedle->transform().rotation();
    // The needle turns by the negative angle about z. Comparing rotations by the angle between
    // them avoids trouble with equal rotations written as different Euler values.
    EXPECT_NEAR(rl::Quat::Angle(q, rl::Quat::Euler(0, 0, -c.angle)), 0, 0.01f);
    // A reserve of 40 out of 100 scales the bar to 0.4.
    EXPECT_FLOAT_EQ(cam->BikeUI.barShiftGUI->transform().localScale().x, 0.4f);
  }
}

TEST_F(BikeCameraTest, FieldOfViewWidensWithSpeedExceptInTheChaseViewAndTheThirdView) {
  std::vector<rl::Handle<rl::Transform>> points;
  for (int i = 0; i < 3; ++i) {
    rl::GameObject& p = world.CreateObject("View" + std::to_string(i), &BikeT());
    p.transform().set_localPosition({float(i), 2, -2});
    points.emplace_back(&p.transform());
  }
  // Three points plus the chase view make a cycle of four, which is why Switch is compared with
  // the presses modulo 4.
  bike->bikeSetting.cameraSwitchView = points;
  struct Case {
    int presses;  // C presses from the chase view
    float speed, fov;
  };
  // In the first two alternative views the values fit 60 plus a tenth of the speed: 150 gives 75,
  // and 400 would give 100 but is held at 90. The third view shows 90 even at rest, and the fourth
  // press returns to the chase view's fixed 60. The first case presses nothing, so its frame has
  // found the bike before CameraSwitch is first called.
  for (const Case& c : {Case{0, 150, 60}, Case{1, 0, 60}, Case{1, 150, 75}, Case{2, 400, 90}, Case{3, 0, 90},
                        Case{4, 150, 60}}) {
    cam->Switch = 0;
    for (int k = 0; k < c.presses; ++k) cam->CameraSwitch();
    bike->speed = c.speed;
    Frame();
    EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov) << c.presses << " " << c.speed;
    EXPECT_EQ(cam->Switch, c.presses % 4);
  }
  // The C key cycles too; an alternative view snaps to its point with a long frame.
  cam->Switch = 0;
  rl::Input::SimulateKeyDown(rl::KeyCode::C);
  world.RunFrames(1, 0.5);
  // Released after a single frame, so the held key counts as one press and Switch ends at 1.
  rl::Input::SimulateKeyUp(rl::KeyCode::C);
  EXPECT_EQ(cam->Switch, 1);
  EXPECT_NEAR(rl::Vec3::Distance(cam->transform().position(), points[0]->position()), 0, 1e-4f);
  EXPECT_NEAR(rl::Quat::Angle(cam->transform().rotation(), points[0]->rotation()), 0, 0.01f);
}

TEST_F(BikeCameraTest, AnEmptyViewListKeepsTheChaseView) {
  Frame();
  // With no view points there is nothing to step to, so the index must stay at the chase view.
  cam->CameraSwitch();
  EXPECT_EQ(cam->Switch, 0);
}

TEST_F(BikeCameraTest, ChaseViewSitsBehindAndIsPulledInByAWall) {
  BikeT().set_position({0, 0, 0});
  Frame();
  for (int i = 0; i < 200; ++i) Frame();  // the yaw settles behind the bike
  const Vector3 pivot(0, cam->height, 0);
  // The camera hangs on an arm from the pivot above the bike: straight back, tilted by Angle about
  // x, and distance long.
  Vector3 expected = pivot + (rl::Quat::Euler(cam->Angle, 0, 0) * rl::Vec3::back) * cam->distance;
  EXPECT_NEAR(rl::Vec3::Distance(cam->transform().position(), expected), 0, 0.02f);
  EXPECT_NEAR(cam->transform().eulerAngles().x, cam->Angle, 0.01f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);

  // A wall 3 m behind: the camera stands where the line of sight meets it.
  Box("Wall", {0, 0, -3}, {20, 20, 0.2f});
  // Set only now, so the wall's layer counts as blocking the line of sight.
  cam->lineOfSightMask = rl::LayerMask::GetMask({"Default"});
  Frame();
  Frame();
  const Vector3 dir = rl::Quat::Euler(cam->Angle, 0, 0) * rl::Vec3::back;
  // The wall is 0.2 m thick and centred 3 m back, so its near face is at 2.9 m. The tilted line
  // travels further to get there: at 20 degrees, for example, 2.9 / 0.94 is about 3.09 m. The
  // camera's normal distance must be longer than this for the wall to matter.
  const float hitDistance = (3 - 0.1f) / -dir.z;
  EXPECT_NEAR(rl::Vec3::Distance(cam->transform().position(), pivot + dir * hitDistance), 0, 0.02f);
}

TEST_F(BikeCameraTest, WhileCrashedTheCameraStaysAndLooksAtTheRider) {
  rl::GameObject& rider = world.CreateObject("Rider");
  rider.transform().set_position({4, 0, 3});
  bike->bikeSetting.bikerMan = &rider;
  // The bike has to be found before the crash flag can mean anything to the camera.
  Frame();
  bike->crash = true;
  const Vector3 before = cam->transform().position();
  // Moves the bike far away, so a camera that still followed it would clearly leave its place.
  BikeT().set_position({50, 0, 50});
  Frame();
  EXPECT_EQ(cam->transform().position(), before);
  const Vector3 look = rl::Vec3::Normalized(rider.transform().position() - before);
  // The dot product of two unit vectors is 1 only when they point the same way.
  EXPECT_NEAR(rl::Vec3::Dot(cam->transform().forward(), look), 1, 1e-4f);
}

TEST_F(BikeCameraTest, PoliceLightSwitchTogglesOnlyABikeWithPoliceLights) {
  Frame();
  cam->PoliceLightSwitch();
  EXPECT_EQ(cam->PLValue, 0);
  // Added after the camera has found the bike, so the lights must be looked up later than that,
  // not remembered from the first frame.
  PoliceLights& lights = bike->gameObject().AddComponent<PoliceLights>();
  rl::Input::SimulateKeyDown(rl::KeyCode::E);
  Frame();
  rl::Input::SimulateKeyUp(rl::KeyCode::E);
  EXPECT_EQ(cam->PLValue, 1);
  EXPECT_TRUE(lights.activeLight);
  cam->PoliceLightSwitch();
  EXPECT_FALSE(lights.activeLight);
}

TEST_F(BikeCameraTest, ResetPushesTheBikeOnceEveryTwoSeconds) {
  Frame();
  cam->RestBike();
  EXPECT_FLOAT_EQ(cam->restTime, 2);
  Frame();
  EXPECT_LT(cam->restTime, 2);
  cam->restTime = 0.5f;
  cam->RestBike();
  // A refused call leaves the remaining time as it is. Starting again at 2 would let repeated
  // presses put off the next reset for ever.
  EXPECT_FLOAT_EQ(cam->restTime, 0.5f);
}

}  // namespace
}  // namespace bike_test
