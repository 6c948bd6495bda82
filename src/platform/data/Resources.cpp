#include "platform/data/Resources.h"

namespace rl::Resources {

namespace {
std::filesystem::path& Root() {
  static std::filesystem::path root = "assets";
  return root;
}
}  // namespace

void SetAssetsRoot(std::filesystem::path root) { Root() = std::move(root); }
const std::filesystem::path& AssetsRoot() { return Root(); }

}  // namespace rl::Resources
