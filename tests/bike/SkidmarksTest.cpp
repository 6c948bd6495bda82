// The skid-mark ring and mesh, and the wheel component that lays the marks.
#include "BikeTestSupport.h"
#include "platform/render/MeshFilter.h"
#include "racing/bike/Skidmarks.h"

using namespace redline::racing;

namespace bike_test {
namespace {

using rl::Vector3;

class SkidmarksTest : public BikeWorld {
 protected:
  Skidmarks& Marks(const Vector3& at = {0, 0, 0}) {
    rl::GameObject& go = world.CreateObject("Skidmarks");
    go.transform().set_position(at);
    go.AddComponent<rl::MeshFilter>();
    return go.AddComponent<Skidmarks>();
  }
  // Quads drawn by the mesh as it is now.
  static int Quads(const Skidmarks& s) { return int(s.mesh()->triangles.size() / 6); }
};

TEST_F(SkidmarksTest, ATrailDrawsFromItsSecondMarkAndBreaksWhereItStartsAgain) {
  Skidmarks& s = Marks();
  world.RunFrames(1, 0.02);
  int last = -1;
  for (int i = 0; i < 4; ++i) last = s.AddSkidMark({0, 0, float(i)}, {0, 1, 0}, 0.5f, last);
  EXPECT_EQ(last, 3);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(Quads(s), 3);
  // A new trail: its first mark draws nothing, its second one quad.
  int trail = s.AddSkidMark({5, 0, 0}, {0, 1, 0}, 0.5f, -1);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(Quads(s), 3);
  s.AddSkidMark({5, 0, 1}, {0, 1, 0}, 0.5f, trail);
  world.RunFrames(1, 0.02);
  ASSERT_EQ(Quads(s), 4);
  // The mark lies on the ground lifted by groundOffset, markWidth wide, across its direction.
  const auto& v = s.mesh()->vertices;
  EXPECT_NEAR(rl::Vec3::Distance(v[12], v[13]), s.markWidth, 1e-5f);
  EXPECT_NEAR(v[14].y, s.groundOffset, 1e-6f);
  EXPECT_NEAR(v[14].x - v[15].x, -s.markWidth, 1e-5f);  // left edge towards -x for a mark heading +z
  EXPECT_EQ(s.mesh()->colors[12].a, 0.5f);
}

TEST_F(SkidmarksTest, IntensityIsCappedAndNegativeOnesAddNothing) {
  Skidmarks& s = Marks();
  EXPECT_EQ(s.AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);
  EXPECT_EQ(s.numMarks, 0);
  EXPECT_EQ(s.AddSkidMark({0, 0, 0}, {0, 1, 0}, 1.25f, -1), 0);
  EXPECT_EQ(s.skidmarks[0].intensity, 1);
  // Two marks at one place make a zero-width mark, not a NaN.
  s.AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, 0);
  EXPECT_EQ(s.skidmarks[1].posl, s.skidmarks[1].pos);
}

TEST_F(SkidmarksTest, TheRingOverwritesItsOldestSectionAndStopsDrawingWhatLostItsPredecessor) {
  Skidmarks& s = Marks();
  int last = -1;
  for (int i = 0; i < 1023; ++i) last = s.AddSkidMark({0, 0, 0.1f * float(i)}, {0, 1, 0}, 0.5f, last);
  s.RebuildMesh();
  EXPECT_EQ(Quads(s), 1022);  // every mark but the trail's first
  last = s.AddSkidMark({0, 0, 102.3f}, {0, 1, 0}, 0.5f, last);
  s.RebuildMesh();
  // Mark 1's predecessor (mark 0) is now maxMarks behind: mark 1 is no longer drawn.
  EXPECT_EQ(Quads(s), 1022);
  last = s.AddSkidMark({0, 0, 102.4f}, {0, 1, 0}, 0.5f, last);  // number 1024 → section 0
  EXPECT_EQ(last, 1024);
  EXPECT_EQ(s.skidmarks[0].lastIndex, 1023);
  s.RebuildMesh();
  EXPECT_EQ(Quads(s), 1022);  // section 0 drawn again, mark 2 dropped
  EXPECT_EQ(s.mesh()->vertices[2], s.skidmarks[0].posl);
}

TEST_F(SkidmarksTest, TheMarkObjectMovesToTheOriginAndEveryWheelGetsAMarker) {
  Ground();
  Skidmarks& s = Marks({3, 4, 5});
  BikeControl& bike = Bike();
  world.RunFrames(1, 0.02);
  EXPECT_EQ(s.transform().position(), Vector3(0));
  EXPECT_TRUE(s.skidmake);
  for (const WheelComponent& w : bike.wheels) EXPECT_NE(w.collider->GetComponent<WheelSkidmarks>(), nullptr);
}

TEST_F(SkidmarksTest, WithoutAMarkObjectTheWheelsSayItOnce) {
  rl::GameObject& holder = world.CreateObject("Wheel");
  holder.AddComponent<rl::WheelCollider>();
  holder.AddComponent<WheelSkidmarks>();
  world.RunFrames(3, 0.02);
  EXPECT_EQ(log.Count("No skidmarks object found. Skidmarks will not be drawn"), 1);
}

TEST_F(SkidmarksTest, ASlidingWheelMarksWithHalfItsSlipAndTheAirBreaksTheTrail) {
  Ground();
  Skidmarks& s = Marks();
  BikeControl& bike = Bike();
  world.RunFrames(30, 0.02);
  rl::Rigidbody& body = *bike.myRigidbody;
  WheelSkidmarks& rear = *bike.wheels[1].collider->GetComponent<WheelSkidmarks>();
  const int before = s.numMarks;
  // Sliding sideways: the slip angle is far above 0.4.
  body.set_velocity({4, 0, 0});
  world.RunFrames(1, 0.02);
  rl::WheelHit hit;
  ASSERT_TRUE(bike.wheels[1].collider->GetGroundHit(hit));
  body.set_velocity({4, 0, 0});
  world.RunFrames(1, 0.02);
  ASSERT_GT(s.numMarks, before);
  ASSERT_GE(rear.lastSkidmark, 0);
  const markSection& m = s.skidmarks[size_t(rear.lastSkidmark % s.maxMarks)];
  EXPECT_NEAR(m.intensity, std::min(std::fabs(hit.sidewaysSlip) * 0.5f, 1.0f), 1e-5f);
  // Into the air: the bike switches the marker off and the trail ends.
  body.set_position(body.position() + Vector3(0, 10, 0));
  world.RunFrames(2, 0.02);
  EXPECT_FALSE(rear.enabled());
  EXPECT_EQ(rear.lastSkidmark, -1);
  // Rolling straight marks nothing.
  body.set_position(body.position() - Vector3(0, 10, 0));
  body.set_velocity({0, 0, 5});
  world.RunFrames(20, 0.02);
  EXPECT_TRUE(rear.enabled());
  EXPECT_EQ(rear.lastSkidmark, -1);
}

}  // namespace
}  // namespace bike_test
