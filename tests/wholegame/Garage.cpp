/*
 * Reads and changes the stored career through the preference store, using the bike catalogue for
 * prices, limits and starting values. The object keeps no coins or upgrades of its own, so each
 * query reads the store again and sees what earlier purchases wrote. Purchases check every
 * condition before their first write, so a refusal leaves the store as it was. Bike indexes passed
 * in must lie within the catalogue.
 */
#include "Garage.h"

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace wholegame {

std::filesystem::path BikeCatalogueFile() {
  return std::filesystem::path(REDLINE_ASSETS_DIR) / "content" / "bikes.json";
}

Garage::Garage(std::vector<BikeSpec> bikes) : bikes_(std::move(bikes)) {}

int Garage::Coins() const { return rl::PrefStore::Instance().GetInt(rl::keys::TotalCoins, 0); }

// A stored index outside the catalogue falls back to bike 0.
int Garage::CurrentBike() const {
  const int b = rl::PrefStore::Instance().GetInt(rl::keys::CurrentBike, 0);
  return b >= 0 && b < int(bikes_.size()) ? b : 0;
}

// The catalogue's flag counts only while no lock status is stored; a stored 0 overrides it.
bool Garage::Owned(int bike) const {
  return rl::PrefStore::Instance().GetInt(rl::keys::LockStatus(bike), bikes_[size_t(bike)].owned ? 1 : 0) !=
         0;
}

int Garage::Speed(int bike) const {
  return rl::PrefStore::Instance().GetInt(rl::keys::Speed(bike), bikes_[size_t(bike)].speed);
}

int Garage::SpeedLevel(int bike) const {
  return rl::PrefStore::Instance().GetInt(rl::keys::SpeedLevel(bike), 1);
}

bool Garage::SpeedUpgrade(int bike) {
  const BikeSpec& b = bikes_[size_t(bike)];
  const int coins = Coins();
  if (!Owned(bike) || Speed(bike) >= b.maxSpeed || coins < b.upgradePrice) return false;
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // In the garage's order: the payment, then the level, then the value.
  prefs.SetInt(rl::keys::TotalCoins, coins - b.upgradePrice);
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

// Any name other than the two compared here reads torque.
int Garage::Value(const char* what, int bike) const {
  const BikeSpec& b = bikes_[size_t(bike)];
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  const std::string_view w(what);
  if (w == "Breaking") return prefs.GetInt(rl::keys::Breaking(bike), b.braking);
  if (w == "Handling") return prefs.GetInt(rl::keys::Handling(bike), b.handling);
  return prefs.GetInt(rl::keys::Torque(bike), b.torque);
}

void Garage::Select(int bike) {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  prefs.SetInt(rl::keys::CurrentBike, bike);
  prefs.SetInt(rl::keys::CurrentSelectedBike, bike);
  // Writing back the value just read turns a catalogue default into a stored one.
  prefs.SetInt(rl::keys::Speed(bike), Speed(bike));
  prefs.SetInt(rl::keys::Breaking(bike), Value("Breaking", bike));
  prefs.SetInt(rl::keys::Handling(bike), Value("Handling", bike));
  prefs.SetInt(rl::keys::Torque(bike), Value("Torque", bike));
}

int Garage::SpendLikeAPlayer() {
  const int before = Coins();
  int current = CurrentBike();
  const int next = current + 1;
  // Unlock comes last because it pays; an already owned next bike makes it return false, so the
  // current bike stays.
  if (next < int(bikes_.size()) && Speed(current) >= bikes_[size_t(current)].maxSpeed &&
      bikes_[size_t(next)].speed > Speed(current) && Unlock(next)) {
    Select(next);
    current = next;
  }
  // With 100 coins and steps at 40, two succeed and 20 coins remain.
  while (SpeedUpgrade(current)) {
  }
  return before - Coins();
}

}  // namespace wholegame
