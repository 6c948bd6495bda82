/*
 * Reads the bike list from JSON and checks each entry field by field, stopping at the first fault
 * with a message that says where it is. Entries gather in a local list that replaces the caller's
 * only after the last check, so a failed load leaves `out` as it was.
 */
#include "content/BikeCatalogue.h"

#include <nlohmann/json.hpp>

#include "platform/data/JsonFile.h"

namespace redline::content {

bool LoadBikeCatalogue(const std::filesystem::path& file, std::vector<BikeSpec>& out, std::string& error,
                       const std::string& label) {
  const std::string name = label.empty() ? file.string() : label;
  nlohmann::json j;
  if (!rl::ReadJsonFile(file, name, j, error)) return false;
  if (!j.is_object() || !j.contains("bikes") || !j["bikes"].is_array() || j["bikes"].empty()) {
    error = name + ": no \"bikes\" list";
    return false;
  }
  std::vector<BikeSpec> bikes;
  for (size_t i = 0; i < j["bikes"].size(); ++i) {
    const nlohmann::json& b = j["bikes"][i];
    BikeSpec s;
    // The index counts from 0, so a bad price in the third bike is reported at bikes[2].price.
    const std::string where = name + ": bikes[" + std::to_string(i) + "]";
    // Coins and attribute values the wallet and the upgrade screens can add up without overflow.
    auto integer = [&](const char* field, int& to, int lo, int hi) {
      // The type is tested before the value is read, and the range is compared in 64 bits before
      // narrowing, so 5000000000 is refused and not wrapped into an int.
      if (!b.contains(field) || !b[field].is_number_integer() || b[field].get<int64_t>() < lo ||
          b[field].get<int64_t>() > hi) {
        error = where + "." + field + ": expected a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
      }
      to = int(b[field].get<int64_t>());
      return true;
    };
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
      error = where + ".name: missing or not a string";
      return false;
    }
    s.name = b["name"].get<std::string>();
    // Checked first because value() below throws on a wrong type; it falls back to false only when
    // the field is absent.
    if (b.contains("owned") && !b["owned"].is_boolean()) {
      error = where + ".owned: expected true or false";
      return false;
    }
    s.owned = b.value("owned", false);
    constexpr int kCoins = 100000000, kValue = 100000;
    // The maxima must be read before the current values, whose upper limits they are: with
    // maxSpeed 90, a speed of 91 is refused. In the other order the struct's default of 70 would
    // be the limit.
    if (!integer("price", s.price, 0, kCoins) || !integer("maxSpeed", s.maxSpeed, 1, kValue) ||
        !integer("maxBraking", s.maxBraking, 1, kValue) ||
        !integer("maxHandling", s.maxHandling, 1, kValue) || !integer("maxTorque", s.maxTorque, 1, kValue) ||
        !integer("speed", s.speed, 0, s.maxSpeed) || !integer("braking", s.braking, 0, s.maxBraking) ||
        !integer("handling", s.handling, 0, s.maxHandling) || !integer("torque", s.torque, 0, s.maxTorque) ||
        !integer("upgradePrice", s.upgradePrice, 1, kCoins))
      return false;
    bikes.push_back(std::move(s));
  }
  // front() is valid here because an empty list was turned away above.
  if (!bikes.front().owned) {
    error = name + ": the first bike must be owned from the start";
    return false;
  }
  out = std::move(bikes);
  return true;
}

}  // namespace redline::content
