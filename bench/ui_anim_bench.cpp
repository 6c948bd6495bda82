// Per-frame costs of the UI layout/draw-list pass and of the animation + IK pass.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

using namespace rl;

// A race HUD: 60 elements (images, labels, buttons), two of them changing every frame.
static void BM_UILayoutRaceHud(benchmark::State& state) {
  World world;
  UISystem& ui = world.AddSystem<UISystem>();
  GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<Canvas>();
  Text* speed = nullptr;
  Image* boost = nullptr;
  // Each of the 20 panels carries an image and has a label and a button as children, which makes
  // the 60 elements.
  for (int i = 0; i < 20; ++i) {
    GameObject& panel = world.CreateObject("Panel", &root.transform());
    auto& rt = panel.AddComponent<RectTransformData>();
    // Panels form a grid of 5 columns and 4 rows. The row uses integer division: i = 7 is column
    // 2, row 1, anchored at (0.4, 0.25).
    rt.anchorMin = rt.anchorMax = {float(i % 5) / 5, float(i / 5) / 4};
    rt.sizeDelta = {120, 60};
    Image& img = panel.AddComponent<Image>();
    img.type = Image::Type::Filled;
    // Alternating the fill method puts both horizontal and radial fills into the draw list.
    img.fillMethod = i % 2 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
    img.fillAmount = 0.6f;
    // The first image and the first label are remembered as the two elements that the timed loop
    // changes.
    if (!boost) boost = &img;
    GameObject& label = world.CreateObject("Label", &panel.transform());
    label.AddComponent<RectTransformData>().Stretch();
    Text& t = label.AddComponent<Text>();
    t.text = "123 Km/h";
    t.fontSize = 24;
    if (!speed) speed = &t;
    GameObject& button = world.CreateObject("Button", &panel.transform());
    button.AddComponent<RectTransformData>();
    button.AddComponent<Button>();
  }
  int frame = 0;
  for (auto _ : state) {
    // The text differs from the one before in each iteration, so the label never shows the same
    // string twice running.
    speed->text = std::to_string(frame % 300) + " Km/h";
    boost->fillAmount = float(frame % 100) / 100;
    ++frame;
    // The pass is called directly and no world frame is run, so other per-frame work stays out of
    // the figure.
    ui.Layout();
    benchmark::DoNotOptimize(ui.drawList().cmds.size());
  }
}
BENCHMARK(BM_UILayoutRaceHud);

// Gives the IK pass work on all four limbs and the head. Weights are full, and the targets are
// offsets from the rider's own position, so they would follow a rider that moved. The hands and
// feet share one target point, which is enough for measuring cost though not a riding pose.
struct Pin : Component {
  Handle<Animator> a;
  void OnAnimatorIK(int) override {
    for (AvatarIKGoal g :
         {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
      a->SetIKPositionWeight(g, 1);
      a->SetIKRotationWeight(g, 1);
      a->SetIKPosition(g, a->transform().position() + Vector3{0.3f, 1.1f, 0.4f});
    }
    a->SetLookAtWeight(1);
    a->SetLookAtPosition(a->transform().position() + Vector3{0, 1.6f, 5});
  }
};

// Six riders (the player and five opponents), every bone of the humanoid map present.
static void BM_AnimateSixRidersWithIK(benchmark::State& state) {
  World world;
  world.AddSystem<AnimationSystem>();
  auto controller = std::make_shared<AnimatorController>();
  AnimatorState ride;
  ride.name = "Ride";
  // The hash must come from the same string as the name above.
  ride.nameHash = AnimatorStringToHash("Ride");
  ride.pose = {{HumanBodyBones::Spine, Quat::Euler(20, 0, 0)},
               {HumanBodyBones::Head, Quat::Euler(-10, 0, 0)}};
  // The state is complete, pose included, before it is added to the controller.
  controller->states.push_back(ride);
  for (int r = 0; r < 6; ++r) {
    GameObject& root = world.CreateObject("Rider");
    Transform* parent = &root.transform();
    for (int b = 0; b < kHumanBoneCount; ++b) {
      // A chain is enough for the cost: each bone under the previous, 10 cm apart.
      GameObject& bone = world.CreateObject(std::string(HumanBoneName(HumanBodyBones(b))), parent);
      bone.transform().set_localPosition({0.1f, 0, 0});
      // The next bone hangs under this one, so the hierarchy is as deep as the bone count.
      parent = &bone.transform();
    }
    // The animator is added once all the bones exist under the root. The six riders share one
    // controller.
    Animator& a = root.AddComponent<Animator>();
    a.runtimeAnimatorController = controller;
    root.AddComponent<Pin>().a = &a;
  }
  // One untimed frame lets first-frame work finish before measuring.
  world.RunFrames(1, 0.02);
  for (auto _ : state) world.RunFrames(1, 1.0 / 60);
}
BENCHMARK(BM_AnimateSixRidersWithIK);
