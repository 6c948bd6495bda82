// JsonFile: reading a JSON data file (scenes, circuits, catalogues) with one message naming the
// file, the line and the column of a fault.
//   "content/circuits/GameScene1.json:12:7: malformed JSON: unexpected end of input; expected ']'"
// Files larger than kMaxDataFileBytes are refused before they are read, so a damaged or hostile
// file cannot exhaust memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rl {

inline constexpr size_t kMaxDataFileBytes = size_t(64) << 20;

// Parses `text`; false with `error` ("<label>:<line>:<column>: malformed JSON: ...").
bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error);
// Reads the whole file into `text`; false with `error` naming `label` when it cannot be read or is too large.
bool ReadDataFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::string& error);
// ReadDataFile then ParseJsonText.
bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error);

}  // namespace rl
