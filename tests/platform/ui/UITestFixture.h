// A World with a UI system and one canvas, for building small layouts in tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/UISystem.h"

namespace rl::test {

class UIFixture : public ::testing::Test {
 protected:
  UIFixture() : ui(world.AddSystem<UISystem>()) {
    ui.set_screenSize({800, 600});
    canvasObject = &world.CreateObject("Canvas");
    canvas = &canvasObject->AddComponent<Canvas>();
    canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  }

  // An element under `parent` (the canvas when null) with fixed anchors at `anchor`, pivot at the
  // lower-left corner, placed at `pos` with `size` (canvas units).
  GameObject& Element(const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                      GameObject* parent = nullptr) {
    GameObject& go = world.CreateObject(name, &(parent ? parent : canvasObject)->transform());
    auto& rt = go.AddComponent<RectTransformData>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0, 0};
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
  }

  Button& MakeButton(const std::string& name, Vector2 pos, Vector2 size, int* clicks,
                     GameObject* parent = nullptr) {
    GameObject& go = Element(name, {0, 0}, pos, size, parent);
    go.AddComponent<Image>();
    auto& b = go.AddComponent<Button>();
    if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  static RectTransformData& RT(GameObject& go) { return *go.GetComponent<RectTransformData>(); }

  World world;
  UISystem& ui;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

inline void ExpectRect(const Rect& r, float x, float y, float w, float h, float tol = 1e-3f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.width, w, tol);
  EXPECT_NEAR(r.height, h, tol);
}

}  // namespace rl::test
