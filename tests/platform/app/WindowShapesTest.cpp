// The shipped screens in windows of other shapes than the 1280 × 720 they are laid out for (a
// wide phone, a short desktop window, a 4:3 tablet, a narrow window): every control the player
// can press is on screen whole and no two of them overlap, so the reference canvas scales
// without pushing one control over another. The game runs headless at that window size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/KavoAds.h"
#include "ads/StoreManager.h"
#include "game/GameSetup.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/UISystem.h"

using namespace redline::ads;

namespace {

struct Shape {
  const char* name;
  int width, height;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class WindowShapes : public ::testing::TestWithParam<Shape> {
 protected:
  rl::World world;
  rl::UISystem* ui = nullptr;

  void SetUp() override {
    redline::PrepareGameData(REDLINE_ASSETS_DIR, REDLINE_BINARY_DIR "/generated");
    rl::AppOptions options;
    options.headless = true;
    options.width = GetParam().width;
    options.height = GetParam().height;
    rl::Input::Reset();
    redline::InstallGameSystems(world, options);
    ui = world.GetSystem<rl::UISystem>();
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::PrefStore::Instance().SetString(rl::keys::FirstInstall,
                                        "NO");  // the home screen, not the first-run profile
    rl::Time::set_timeScale(1);
    KavoAds::_KavoAds = nullptr;
    StoreManager::_storeManager = nullptr;
  }
  void TearDown() override {
    rl::Input::Reset();
    rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
  }

  // Every control a press at its centre reaches: what the player sees and can press.
  std::vector<rl::Button*> PressableControls() {
    std::vector<rl::Button*> out;
    for (rl::Button* b : world.FindObjectsOfType<rl::Button>()) {
      auto* rt = b->GetComponent<rl::RectTransformData>();
      if (b->IsInteractable() && rt && rt->laidOut() && ui->ControlAt(rt->ScreenCenter()) == &b->gameObject())
        out.push_back(b);
    }
    return out;
  }

  void ExpectEachOnScreenAndApart(const std::string& where) {
    const rl::Vector2 screen = ui->screenSize();
    const std::vector<rl::Button*> controls = PressableControls();
    EXPECT_FALSE(controls.empty()) << where;
    for (size_t i = 0; i < controls.size(); ++i) {
      const rl::Rect a = controls[i]->GetComponent<rl::RectTransformData>()->ScreenRect();
      EXPECT_TRUE(a.x >= -1 && a.y >= -1 && a.x + a.width <= screen.x + 1 && a.y + a.height <= screen.y + 1)
          << where << ": " << controls[i]->gameObject().name() << " runs off the screen";
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const rl::Rect b = controls[j]->GetComponent<rl::RectTransformData>()->ScreenRect();
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        EXPECT_FALSE(w > 1 && h > 1) << where << ": " << controls[i]->gameObject().name() << " overlaps "
                                     << controls[j]->gameObject().name();
      }
    }
  }

  rl::GameObject& Named(const std::string& name) {
    for (rl::Button* b : PressableControls())
      if (b->gameObject().name() == name) return b->gameObject();
    ADD_FAILURE() << "no pressable " << name;
    return world.CreateObject("missing");
  }
};

TEST_P(WindowShapes, MenuAndRaceControlsStayOnScreenAndApart) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  world.RunFrames(3, 1.0 / 60.0);
  ExpectEachOnScreenAndApart("home");
  ui->Tap(Named("PlayButton"));
  world.RunFrames(3, 1.0 / 60.0);
  ExpectEachOnScreenAndApart("career board");
  ASSERT_TRUE(rl::SceneManager::LoadScene("GameScene1"));
  world.RunSeconds(12, 1.0 / 60.0);  // the intro and the count-down: racing
  ExpectEachOnScreenAndApart("race");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         ::testing::Values(Shape{"Reference", 1280, 720}, Shape{"WidePhone", 1600, 720},
                                           Shape{"ShortWindow", 1600, 600}, Shape{"Tablet", 960, 720},
                                           Shape{"Narrow", 900, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
