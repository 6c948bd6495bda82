#include "platform/ui/UIDraw.h"

#include <filagui/ImGuiHelper.h>
#include <filament/Engine.h>
#include <filament/Texture.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <imgui.h>
#include <stb/stb_image.h>
#include <utils/Path.h>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Resources.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/UISystem.h"

namespace rl {

namespace {
// The atlas is rasterised once at this size; other sizes are scaled from it.
constexpr float kAtlasFontSize = 48;

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
}  // namespace

UIRenderer::UIRenderer(filament::Engine* engine, filament::View* view) : engine_(engine) {
  helper_ = std::make_unique<filagui::ImGuiHelper>(engine, view, utils::Path());
  ImGuiIO& io = ImGui::GetIO();
  if (Font::Get().loaded()) {
    // The helper uploads the atlas without copying it: let that upload finish before adding our
    // font rebuilds (and frees) the atlas pixels.
    engine->flushAndWait();
    font_ = io.Fonts->AddFontFromFileTTF(Font::kDefaultPath, kAtlasFontSize);
    helper_->createAtlasTexture(engine);
  }
  // Once the GPU has the atlas, its pixels (and the font file and settings they were made from)
  // are never read again: about 3 MB freed.
  engine->flushAndWait();
  io.Fonts->ClearTexData();
  io.Fonts->ClearInputData();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
}

UIRenderer::~UIRenderer() {
  for (auto& [path, tex] : textures_)
    if (tex) engine_->destroy(tex);
  helper_.reset();
}

void* UIRenderer::TextureFor(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  // Sprites live under assets/ or among the build's generated pictures.
  const std::string full = Resources::FindAsset(path).string();
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load(full.c_str(), &w, &h, &n, 4);
  filament::Texture* tex = nullptr;
  if (!pixels) {
    Log("UI: sprite " + full + " could not be read; drawing its colour only");
  } else {
    tex = filament::Texture::Builder()
              .width(uint32_t(w))
              .height(uint32_t(h))
              .levels(1)
              .sampler(filament::Texture::Sampler::SAMPLER_2D)
              .format(filament::Texture::InternalFormat::RGBA8)
              .build(*engine_);
    filament::Texture::PixelBufferDescriptor buffer(
        pixels, size_t(w) * size_t(h) * 4, filament::Texture::Format::RGBA, filament::Texture::Type::UBYTE,
        [](void* buf, size_t, void*) { stbi_image_free(buf); });
    tex->setImage(*engine_, 0, std::move(buffer));
  }
  textures_.emplace(path, tex);
  return tex;
}

void UIRenderer::Draw(const UIDrawList& list, int width, int height, float dt) {
  helper_->setDisplaySize(width, height);
  helper_->render(dt > 0 ? dt : 1.0f / 60, [&](filament::Engine*, filament::View*) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ImFont* font = static_cast<ImFont*>(font_) ? static_cast<ImFont*>(font_) : ImGui::GetFont();
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    for (const UIDrawCmd& c : list.cmds) {
      const ImU32 col = ToImColor(c.color);
      if (c.type == UIDrawCmd::Type::Text) {
        const std::string_view s = list.TextOf(c);
        // Layout sizes text by its em; ImGui sizes a font by its line (ascent to descent), so the
        // same em needs the line height as ImGui's size, or centred text drifts left.
        dl->AddText(font, Font::Get().LineHeight(c.fontSize), ImVec2(c.origin.x, c.origin.y), col, s.data(),
                    s.data() + s.size());
        continue;
      }
      void* tex = c.texture >= 0 ? TextureFor(list.textures[size_t(c.texture)]) : nullptr;
      dl->PushTextureID(tex ? static_cast<ImTextureID>(tex) : atlas);
      // Vertices of one command are contiguous; the indices refer to them.
      uint32_t lo = UINT32_MAX, hi = 0;
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        lo = std::min(lo, list.indices[i]);
        hi = std::max(hi, list.indices[i]);
      }
      const int nv = int(hi - lo + 1);
      dl->PrimReserve(int(c.indexCount), nv);
      const ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
      for (uint32_t v = lo; v <= hi; ++v) {
        const UIVertex& vx = list.vertices[v];
        dl->PrimWriteVtx(ImVec2(vx.pos.x, vx.pos.y), tex ? ImVec2(vx.uv.x, vx.uv.y) : white, col);
      }
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
        dl->PrimWriteIdx(ImDrawIdx(base + (list.indices[i] - lo)));
      dl->PopTextureID();
    }
  });
}

void InstallUIDrawing(World& world) {
  UISystem* system = world.GetSystem<UISystem>();
  if (!system) system = &world.AddSystem<UISystem>();
  system->set_drawEveryFrame(true);
  auto renderer = std::make_shared<std::unique_ptr<UIRenderer>>();
  RenderSystem::SetOverlayCallback(
      [renderer](filament::Engine* engine, filament::View* view) {
        if (!*renderer) *renderer = std::make_unique<UIRenderer>(engine, view);
        const filament::Viewport& vp = view->getViewport();
        UISystem* ui = UISystem::Current();
        if (!ui) return;
        ui->set_drawEveryFrame(true);
        const Vector2 size{float(vp.width), float(vp.height)};
        if (size != ui->screenSize()) {
          // The layout of this frame used the old size: lay out again for what is drawn.
          ui->set_screenSize(size);
          ui->Layout();
        }
        (*renderer)->Draw(ui->drawList(), int(vp.width), int(vp.height), Time::unscaledDeltaTime());
      },
      [renderer](filament::Engine*) { renderer->reset(); });
}

}  // namespace rl
