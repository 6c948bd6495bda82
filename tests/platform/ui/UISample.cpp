// ui_sample: a window with one of each UI control (and, with --ad, the test network's rewarded ad
// card and banner), for looking at the UI and for screenshots:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/tests/platform/ui/ui_sample --frames 30 --screenshot ui.png
//   ... ui_sample --ad --frames 30 --screenshot ui-ad.png
#include <cstring>
#include <iostream>
#include <vector>

#include "platform/ads/AdsLayer.h"
#include "platform/app/App.h"
#include "platform/data/Resources.h"
#include "platform/render/InstallRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UISystem.h"

using namespace rl;

namespace {

// Both anchors are the same point, so sizeDelta is the full size whatever the parent's size, and
// the centred pivot makes `pos` the offset of the element's centre from the anchor. The title,
// anchored at the top with pos -60 and height 80, spans 20 to 100 units below the top edge.
GameObject& Element(World& w, const char* name, Transform& parent, Vector2 anchor, Vector2 pos,
                    Vector2 size) {
  GameObject& go = w.CreateObject(name, &parent);
  auto& rt = go.AddComponent<RectTransformData>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return go;
}

// The Text goes on `go` itself and uses its rectangle, so a button can carry its image and its
// caption on one object.
Text& Label(GameObject& go, const char* s, int size, TextAnchor a = TextAnchor::MiddleCenter,
            Color c = Color::White()) {
  Text& t = go.AddComponent<Text>();
  t.text = s;
  t.fontSize = size;
  t.alignment = a;
  t.color = c;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  bool ad = false;
  // Collects what is left once --ad is taken out, since that flag is handled here and not by
  // ParseCommandLine. The loop starts at 0 to keep the program name in the first place.
  std::vector<const char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ad") == 0)
      ad = true;
    else
      args.push_back(argv[i]);
  }
  ParsedCommandLine cl = ParseCommandLine(int(args.size()), args.data());
  if (!cl.error.empty()) {
    std::cerr << cl.error << "\n" << UsageText();
    return 2;
  }
  World world;
  UISystem& ui = world.AddSystem<UISystem>();
  ui.set_screenSize({float(cl.options.width), float(cl.options.height)});
  InstallRenderer();
  rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
  InstallUIDrawing(world);

  GameObject& root = world.CreateObject("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.referenceResolution = {1280, 720};
  canvas.matchWidthOrHeight = 0.5f;
  // Made first, so the later siblings are drawn over it. The zero size is only a placeholder:
  // Stretch then makes the element follow its parent's rectangle.
  GameObject& bg = Element(world, "Background", root.transform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
  bg.GetComponent<RectTransformData>()->Stretch();
  bg.AddComponent<Image>().color = {0.12f, 0.14f, 0.2f, 1};

  Label(Element(world, "Title", root.transform(), {0.5f, 1}, {0, -60}, {900, 80}), "Redline UI sample", 56);
  Text& body =
      Label(Element(world, "Body", root.transform(), {0.5f, 1}, {0, -150}, {700, 80}),
            "Text wraps between words when a label is narrower than its line, and aligns in its rectangle.",
            22, TextAnchor::UpperCenter, {0.8f, 0.85f, 0.9f, 1});
  (void)body;

  // A round gauge (radial fill) with a needle turned about its pivot, and a boost bar.
  GameObject& gauge = Element(world, "Gauge", root.transform(), {0, 0}, {200, 200}, {240, 240});
  Image& dial = gauge.AddComponent<Image>();
  dial.color = {0.95f, 0.45f, 0.1f, 1};
  dial.type = Image::Type::Filled;
  dial.fillMethod = Image::FillMethod::Radial360;
  dial.fillOrigin = 0;
  // 0.7 of a full turn fills 252 of the 360 degrees.
  dial.fillAmount = 0.7f;
  GameObject& needle = Element(world, "Needle", gauge.transform(), {0.5f, 0.5f}, {0, 0}, {110, 8});
  // Replaces the centred pivot from Element with the middle of the left end. That end then sits on
  // the gauge's centre and the needle turns about it; with the old pivot it would spin about its
  // own middle. Its length of 110 stays inside the dial's radius of 120.
  needle.GetComponent<RectTransformData>()->pivot = {0, 0.5f};
  needle.AddComponent<Image>().color = Color::White();
  needle.transform().set_localEulerAngles({0, 0, 150});
  GameObject& boost = Element(world, "Boost", root.transform(), {0, 0}, {200, 50}, {300, 24});
  Image& bar = boost.AddComponent<Image>();
  bar.color = {0.2f, 0.8f, 0.3f, 1};
  bar.type = Image::Type::Filled;
  bar.fillAmount = 0.6f;

  GameObject& button = Element(world, "PlayButton", root.transform(), {0.5f, 0.5f}, {0, 60}, {260, 70});
  button.AddComponent<Image>().color = {0.15f, 0.55f, 1, 1};
  button.AddComponent<Button>();
  Label(button, "Play", 32);
  GameObject& disabled = Element(world, "Locked", root.transform(), {0.5f, 0.5f}, {0, -30}, {260, 70});
  // The same image colour as the Play button, so a difference in the background between the two
  // comes from the disabled state.
  disabled.AddComponent<Image>().color = {0.15f, 0.55f, 1, 1};
  disabled.AddComponent<Button>().interactable = false;
  Label(disabled, "Locked", 32);

  GameObject& slider = Element(world, "Volume", root.transform(), {0.5f, 0.5f}, {0, -120}, {360, 40});
  slider.AddComponent<Slider>().set_value(0.35f);
  GameObject& field = Element(world, "Name", root.transform(), {0.5f, 0.5f}, {0, -200}, {360, 56});
  field.AddComponent<Image>().color = {0.95f, 0.95f, 0.95f, 1};
  InputField& input = field.AddComponent<InputField>();
  input.placeholder = "Enter your name";
  input.text = "Rider";
  GameObject& toggle = Element(world, "Music", root.transform(), {1, 0}, {-200, 120}, {48, 48});
  toggle.AddComponent<Toggle>();
  // A child of the toggle, so it moves along with it. Centred 90 units to the left and 120 wide,
  // it ends 30 left of the toggle's centre, which leaves 6 units to the toggle's edge at 24.
  Label(Element(world, "MusicLabel", toggle.transform(), {0.5f, 0.5f}, {-90, 0}, {120, 48}), "Music", 24);

  if (ad) {
    AdsSettings s;
    // The list holds pointers, so the loops change the fills inside `s` and not copies. This has
    // to come before `s` is handed to AddSystem; with no load delay, the ads need not wait out a
    // loading time in a short screenshot run.
    for (auto* fills : {&s.interstitial, &s.rewarded, &s.banner})
      for (AdFill& f : *fills) f.loadDelay = 0;
    AdsLayer& ads = world.AddSystem<AdsLayer>(s);
    ads.Initialize();
    ads.ShowBanner(AdNetwork::AppLovin);
    ads.ShowRewarded(AdNetwork::AppLovin);
  }
  // The frame loop runs here, after the whole scene is built, and its result becomes the exit
  // status.
  return RunApp(world, cl.options);
}
