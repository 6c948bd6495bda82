// What the advertising banner hides from the player: the texts and controls of the game's screens
// that lie under the banner's strip while it shows. The banner stays at the top of the screen
// from the garage on, through the menus and the races, so nothing a player reads or presses may
// sit there.
//
//   EXPECT_EQ(testsupport::UnderTheBanner(world), std::vector<std::string>{});
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/AdsLayer.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace testsupport {

// Where a label's lines are drawn, in screen pixels: the laid-out block placed by its alignment in
// its rectangle.
inline rl::Rect LinesOf(const rl::Text& label) {
  const auto* rt = label.GetComponent<rl::RectTransformData>();
  const rl::Rect box = rt->ScreenRect();
  const float scale = rt->canvasScale();
  float width = 0;
  for (const auto& line : label.lines()) width = std::max(width, line.width * scale);
  const float height = std::min(box.height, label.preferredHeight() * scale);
  const int column = int(label.alignment) % 3, row = int(label.alignment) / 3;
  const float x = box.x + (box.width - width) * 0.5f * float(column);
  const float y = box.y + (box.height - height) * 0.5f * float(row);
  return {x, y, width, height};
}

// "path (text)" of every shown text with words and every enabled control under the banner; empty
// when the banner is not up.
inline std::vector<std::string> UnderTheBanner(rl::World& world) {
  std::vector<std::string> hidden;
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  rl::UISystem* ui = world.GetSystem<rl::UISystem>();
  if (!ads || !ui || !ads->bannerVisible() || !ads->bannerObject()) return hidden;
  ui->Layout();
  rl::GameObject& banner = *ads->bannerObject();
  const rl::Rect strip = banner.GetComponent<rl::RectTransformData>()->ScreenRect();
  auto isBanner = [&](const rl::GameObject& go) {
    for (const rl::Transform* t = &go.transform(); t; t = t->parent())
      if (&t->gameObject() == &banner) return true;
    return false;
  };
  auto path = [](const rl::GameObject& go) {
    std::string p = go.name();
    for (const rl::Transform* t = go.transform().parent(); t; t = t->parent())
      p = t->gameObject().name() + "/" + p;
    return p;
  };
  for (const rl::Text* t : world.FindObjectsOfType<rl::Text>()) {
    if (!t->enabled() || t->text.empty() || t->color.a < 0.05f || isBanner(t->gameObject())) continue;
    if (LinesOf(*t).Overlaps(strip)) hidden.push_back(path(t->gameObject()) + " (" + t->text + ")");
  }
  for (const rl::Selectable* s : world.FindObjectsOfType<rl::Selectable>()) {
    if (!s->enabled() || isBanner(s->gameObject())) continue;
    const auto* rt = s->GetComponent<rl::RectTransformData>();
    if (rt && rt->ScreenRect().Overlaps(strip)) hidden.push_back(path(s->gameObject()));
  }
  return hidden;
}

}  // namespace testsupport
