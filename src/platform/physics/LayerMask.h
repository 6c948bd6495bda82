// LayerMask: names for the 32 object layers and bit masks built from them.
//
// A layer is an index 0…31 (GameObject::layer()); a mask is a 32-bit set of layers, bit i for
// layer i. The names are one table for the whole program (not per World): built in are
// "Default"(0), "TransparentFX"(1), "Ignore Raycast"(2), "Water"(4), "UI"(5), "Player"(8) and
// "IgnoreCollision"(9); tracks add theirs with Define before loading scenes that use them.
//
//   int player = rl::LayerMask::NameToLayer("Player");          // 8
//   int mask = rl::LayerMask::GetMask({"Default", "Player"});   // (1 << 0) | (1 << 8)
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace rl {

struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }

  static constexpr int kLayerCount = 32;

  // Index of a named layer, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Name of a layer, or "" for an unnamed or out-of-range index.
  static const std::string& LayerToName(int layer);
  // Mask of the named layers; unknown names are skipped.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Names (or renames) a layer. Returns false (and logs) for an index outside 0…31 or a name that
  // another layer already has.
  static bool Define(int layer, std::string_view name);
};

}  // namespace rl
