#include "platform/core/FileBytes.h"

#include <fstream>

namespace rl {

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  // In one read of the file's size (character by character took a tenth of a race scene's load).
  const std::streamoff size = in.tellg();
  in.seekg(0);
  bytes.resize(size > 0 ? size_t(size) : 0);
  if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    error = "read error";
    return false;
  }
  return true;
}

}  // namespace rl
