/*
 * Loads a data file into memory and parses it as JSON, turning read and parse failures into a
 * false result and a message that starts with the caller's label. The size check and read come
 * first; parsing works on the bytes in memory, so a fault's byte offset can become a line and
 * column.
 */
#include "platform/data/JsonFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace rl {

namespace {
// "[json.exception.parse_error.101] parse error at line 3, column 1: syntax error ..." → the reason.
std::string ShortReason(const char* what) {
  // The order matters: only once the bracketed tag is gone can the text start with "parse error".
  // That prefix carries the library's own position, which ParseJsonText replaces.
  std::string s = what;
  if (size_t p = s.find("] "); p != std::string::npos && s.rfind("[json.exception", 0) == 0)
    s = s.substr(p + 2);
  if (size_t p = s.find(": "); p != std::string::npos && s.rfind("parse error", 0) == 0) s = s.substr(p + 2);
  return s;
}
}  // namespace

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error) {
  try {
    // When parse throws, the assignment never runs, so out keeps its old value.
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The byte the parser stopped at (1-based; past the end for a truncated file).
    const size_t at = std::min(e.byte == 0 ? size_t(0) : size_t(e.byte - 1), text.size());
    const auto begin = text.begin(), stop = text.begin() + std::ptrdiff_t(at);
    const size_t line = 1 + size_t(std::count(begin, stop, '\n'));
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t column = lineStart == std::string_view::npos || at == 0 ? at + 1 : at - lineStart;
    error = label + ":" + std::to_string(line) + ":" + std::to_string(column) +
            ": malformed JSON: " + ShortReason(e.what());
  } catch (const nlohmann::json::exception& e) {  // a number too large for a double, ...
    error = label + ": malformed JSON: " + ShortReason(e.what());
  }
  return false;
}

bool ReadDataFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // A failed size query is not an error here; the open below decides.
  if (!ec && size > kMaxDataFileBytes) {
    error = label + ": the file is too large (" + std::to_string(size) + " bytes; at most " +
            std::to_string(kMaxDataFileBytes) + ")";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = label + ": cannot read the file (" + file.string() + ")";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = label + ": read error";
    return false;
  }
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error) {
  std::string text;
  return ReadDataFile(file, label, text, error) && ParseJsonText(text, label, out, error);
}

}  // namespace rl
