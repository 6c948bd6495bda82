// FileBytes: a whole file's bytes in one read (sound files, the build's saved collision trees and
// terrain grids).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rl {

// Fills `bytes` with the file's contents; false with `error` set ("cannot open the file", "read
// error") when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace rl
