// UIDrawList: what the UI looks like this frame, as triangles and text runs in screen pixels.
//
// Built by the UI system after each layout, in drawing order (first drawn first), and read by the
// drawing side (UIDraw) in the same frame. Owned by the UI system; its storage is reused from
// frame to frame. Screen pixels: x right, y down from the window's top-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

struct UIVertex {
  Vector2 pos;
  Vector2 uv;
};

struct UIDrawCmd {
  enum class Type : uint8_t { Triangles, Text };
  Type type = Type::Triangles;
  Color color;
  // Triangles: indices [firstIndex, firstIndex + indexCount) into `indices`, texture -1 for none
  // (else an index into `textures`).
  uint32_t firstIndex = 0, indexCount = 0;
  int texture = -1;
  // Text: bytes [textBegin, textBegin + textLength) of `text`, top-left of the line, pixel size,
  // font index into `fonts`.
  uint32_t textBegin = 0, textLength = 0;
  Vector2 origin{0, 0};
  float fontSize = 0;
  int font = 0;
};

struct UIDrawList {
  std::vector<UIDrawCmd> cmds;
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<char> text;
  std::vector<std::string> textures;  // sprite paths seen so far (indices stay stable)
  std::vector<std::string> fonts;     // font paths seen so far ("" is the default font)

  std::string_view TextOf(const UIDrawCmd& c) const { return {text.data() + c.textBegin, c.textLength}; }
  void Clear() {
    cmds.clear();
    vertices.clear();
    indices.clear();
    text.clear();
  }
};

}  // namespace rl
