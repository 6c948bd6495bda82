// UIDraw: draws the UI system's draw list on the renderer's overlay view, through Filament's ImGui
// helper (filagui; its own Dear ImGui is the only one linked).
//
// InstallUIDrawing(world) registers the overlay callback with the RenderSystem; the first drawn
// frame creates a UIRenderer for the engine and view it is handed, and the renderer's release
// callback frees it before the engine goes. Each frame the UI system's screen size follows the
// overlay view's viewport. Headless runs never call the callback, so nothing here runs.
// Sprites are PNG/JPG paths under the assets folder or the build's generated one (Resources::FindAsset).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/ui/DrawList.h"

namespace filament {
class Engine;
class View;
class Texture;
}  // namespace filament
namespace filagui {
class ImGuiHelper;
}

namespace rl {

class UIRenderer {
 public:
  UIRenderer(filament::Engine* engine, filament::View* view);
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  // Translates the list into ImGui draw commands and hands them to the view. dt in seconds.
  void Draw(const UIDrawList& list, int width, int height, float dt);

 private:
  void* TextureFor(const std::string& path);

  filament::Engine* engine_;
  std::unique_ptr<filagui::ImGuiHelper> helper_;
  std::unordered_map<std::string, filament::Texture*> textures_;  // null: failed to load
  void* font_ = nullptr;                                          // ImFont*
};

// Hooks UI drawing into the renderer's overlay pass.
void InstallUIDrawing(World& world);

}  // namespace rl
