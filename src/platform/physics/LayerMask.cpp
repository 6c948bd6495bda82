/*
 * Keeps the program's single table of layer names, filled with the built-in ones on first use, and
 * searches it to turn names into indices and masks.
 */
#include "platform/physics/LayerMask.h"

#include <array>

#include "platform/core/Log.h"

namespace rl {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Player";
    n[9] = "IgnoreCollision";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
  // layer 3.
  if (name.empty()) return -1;
  const auto& n = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (n[size_t(i)] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= kLayerCount) return empty;
  // Refers to the live entry: a later Define of this layer changes the text the caller sees.
  return Names()[size_t(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    // Shifted as unsigned because layer 31 lands on the sign bit; "Water" and "UI" give 16 | 32 =
    // 48.
    if (layer >= 0) mask |= 1u << unsigned(layer);
  }
  return int(mask);
}

bool LayerMask::Define(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log("LayerMask: layer index " + std::to_string(layer) + " is outside 0..31");
    return false;
  }
  int existing = NameToLayer(name);
  // Repeating a layer's own name passes; an empty name finds -1 and so clears the layer's name.
  if (existing >= 0 && existing != layer) {
    Log("LayerMask: layer name '" + std::string(name) + "' is already layer " + std::to_string(existing));
    return false;
  }
  Names()[size_t(layer)] = std::string(name);
  return true;
}

}  // namespace rl
