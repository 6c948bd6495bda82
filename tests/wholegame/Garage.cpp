/*
 * Reads the bike list from JSON into specs and applies the purchase rules to the preference store.
 * A Garage holds just the catalogue: coins, ownership and speeds are read from the store on each
 * call, with the catalogue's value standing in for a key not yet written, so a change made
 * elsewhere between calls counts at once. SpendLikeAPlayer builds on Unlock, Select and
 * SpeedUpgrade. Apart from CurrentBike, which checks the stored index, the methods index the
 * catalogue unchecked, so callers pass 0 to size - 1.
 */
#include "Garage.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace wholegame {

std::filesystem::path BikeCatalogueFile() {
  return std::filesystem::path(REDLINE_ASSETS_DIR) / "content" / "bikes.json";
}

// The list is built in a local vector and moved to `out` after the last check, so a failed load
// leaves `out` as it was.
bool LoadBikeCatalogue(const std::filesystem::path& file, std::vector<BikeSpec>& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // With the last argument false, a syntax error gives a discarded value instead of an exception.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("bikes") || !j["bikes"].is_array() || j["bikes"].empty()) {
    error = file.string() + ": no \"bikes\" list";
    return false;
  }
  std::vector<BikeSpec> bikes;
  for (size_t i = 0; i < j["bikes"].size(); ++i) {
    const nlohmann::json& b = j["bikes"][i];
    BikeSpec s;
    const std::string where = file.string() + ": bikes[" + std::to_string(i) + "]";
    // Reports its own error, so a caller only has to return false.
    auto integer = [&](const char* field, int& to) {
      if (!b.contains(field) || !b[field].is_number_integer()) {
        error = where + "." + field + ": missing or not an integer";
        return false;
      }
      to = b[field].get<int>();
      return true;
    };
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
      error = where + ".name: missing or not a string";
      return false;
    }
    s.name = b["name"].get<std::string>();
    // Optional, unlike the other fields: a bike without it starts locked.
    s.owned = b.value("owned", false);
    // The chain stops at the first bad field, so `error` names that one.
    if (!integer("price", s.price) || !integer("speed", s.speed) || !integer("braking", s.braking) ||
        !integer("handling", s.handling) || !integer("torque", s.torque) || !integer("maxSpeed", s.maxSpeed) ||
        !integer("maxBraking", s.maxBraking) || !integer("maxHandling", s.maxHandling) ||
        !integer("maxTorque", s.maxTorque) || !integer("upgradePrice", s.upgradePrice))
      return false;
    if (s.price < 0 || s.upgradePrice <= 0) {
      error = where + ": prices must not be negative and an upgrade must cost something";
      return false;
    }
    bikes.push_back(std::move(s));
  }
  // CurrentBike falls back to index 0, so that bike has to be rideable. front() is valid because
  // an empty list was refused above.
  if (!bikes.front().owned) {
    error = file.string() + ": the first bike must be owned from the start";
    return false;
  }
  out = std::move(bikes);
  return true;
}

Garage::Garage(std::vector<BikeSpec> bikes) : bikes_(std::move(bikes)) {}

int Garage::Coins() const { return rl::PrefStore::Instance().GetInt(rl::keys::TotalCoins, 0); }

int Garage::CurrentBike() const {
  const int b = rl::PrefStore::Instance().GetInt(rl::keys::CurrentBike, 0);
  return b >= 0 && b < int(bikes_.size()) ? b : 0;
}

bool Garage::Owned(int bike) const {
  return rl::PrefStore::Instance().GetInt(rl::keys::LockStatus(bike), bikes_[size_t(bike)].owned ? 1 : 0) != 0;
}

int Garage::Speed(int bike) const {
  return rl::PrefStore::Instance().GetInt(rl::keys::Speed(bike), bikes_[size_t(bike)].speed);
}

int Garage::SpeedLevel(int bike) const { return rl::PrefStore::Instance().GetInt(rl::keys::SpeedLevel(bike), 1); }

bool Garage::SpeedUpgrade(int bike) {
  const BikeSpec& b = bikes_[size_t(bike)];
  const int coins = Coins();
  if (!Owned(bike) || Speed(bike) >= b.maxSpeed || coins < b.upgradePrice) return false;
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // In the garage's order: the payment, then the level, then the value.
  prefs.SetInt(rl::keys::TotalCoins, coins - b.upgradePrice);
  // Level and speed are read back from the store, so a bike's first step goes from level 1 to 2,
  // and from the catalogue speed, say 70, to 72.
  prefs.SetInt(rl::keys::SpeedLevel(bike), SpeedLevel(bike) + 1);
  prefs.SetInt(rl::keys::Speed(bike), Speed(bike) + 2);
  return true;
}

bool Garage::Unlock(int bike) {
  const int coins = Coins();
  const int price = bikes_[size_t(bike)].price;
  if (Owned(bike) || coins < price) return false;
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  prefs.SetInt(rl::keys::TotalCoins, coins - price);
  prefs.SetInt(rl::keys::LockStatus(bike), 1);
  return true;
}

int Garage::Value(const char* what, int bike) const {
  const BikeSpec& b = bikes_[size_t(bike)];
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  const std::string_view w(what);
  if (w == "Breaking") return prefs.GetInt(rl::keys::Breaking(bike), b.braking);
  if (w == "Handling") return prefs.GetInt(rl::keys::Handling(bike), b.handling);
  // Any other name reads the torque.
  return prefs.GetInt(rl::keys::Torque(bike), b.torque);
}

void Garage::Select(int bike) {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  prefs.SetInt(rl::keys::CurrentBike, bike);
  prefs.SetInt(rl::keys::CurrentSelectedBike, bike);
  // Writes back what is already in force: an upgraded bike keeps its values, and a new one gets
  // its catalogue values stored under its keys.
  prefs.SetInt(rl::keys::Speed(bike), Speed(bike));
  prefs.SetInt(rl::keys::Breaking(bike), Value("Breaking", bike));
  prefs.SetInt(rl::keys::Handling(bike), Value("Handling", bike));
  prefs.SetInt(rl::keys::Torque(bike), Value("Torque", bike));
}

// Example: the bike is at its top speed of 80, the next costs 500 and starts at 84 with steps at
// 40, and 600 coins are held. The unlock leaves 100, two steps leave 20, and 580 is returned.
int Garage::SpendLikeAPlayer() {
  const int before = Coins();
  int current = CurrentBike();
  const int next = current + 1;
  if (next < int(bikes_.size()) && Speed(current) >= bikes_[size_t(current)].maxSpeed &&
      bikes_[size_t(next)].speed > Speed(current) && Unlock(next)) {
    Select(next);
    current = next;
  }
  // Ends because each step costs at least one coin and raises the speed towards its maximum.
  while (SpeedUpgrade(current)) {
  }
  return before - Coins();
}

}  // namespace wholegame
