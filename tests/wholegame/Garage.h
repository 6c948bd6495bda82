// Garage: the bike catalogue (assets/content/bikes.json) and the garage's buying rules, as the
// career soak's player uses them between races until the menu's garage screens exist. Every
// operation writes the keys the garage writes: "Speed"+i / "SpeedLevel"+i on a speed step,
// "LockStatus"+i on an unlock, "CurrentBike", "CurrentSelectedBike" and the four values on a
// selection, and "TotalCoins" on every payment. The store is rl::PrefStore::Instance().
//
// Rules: a speed step adds 2 to the stored speed value (a braking, handling or torque step 1) and
// 1 to its level, costs the bike's upgradePrice, and is allowed while the value is below its
// maximum; an unlock costs the bike's price; a price equal to the coin total is enough.
//
//   std::vector<wholegame::BikeSpec> bikes;
//   std::string error;
//   ASSERT_TRUE(wholegame::LoadBikeCatalogue(wholegame::BikeCatalogueFile(), bikes, error)) << error;
//   wholegame::Garage garage(bikes);
//   garage.SpendLikeAPlayer();
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/BikeCatalogue.h"

namespace wholegame {

using redline::content::BikeSpec;
using redline::content::LoadBikeCatalogue;  // false with `error` naming the entry and field at fault

std::filesystem::path BikeCatalogueFile();

class Garage {
 public:
  explicit Garage(std::vector<BikeSpec> bikes);

  const std::vector<BikeSpec>& bikes() const noexcept { return bikes_; }
  int Coins() const;
  int CurrentBike() const;
  bool Owned(int bike) const;
  int Speed(int bike) const;       // stored value, else the catalogue's
  int SpeedLevel(int bike) const;  // 1 for a bike never upgraded

  // One speed step on `bike`; false (nothing changed) without enough coins or at the maximum.
  bool SpeedUpgrade(int bike);
  // Pays the bike's price and marks it owned; false (nothing changed) without enough coins.
  bool Unlock(int bike);
  // Makes `bike` the one that races and stores its four values.
  void Select(int bike);

  // A career player's visit: buys the next bike once the current one has reached its top speed
  // and the next one is both faster and affordable, then spends what is left on speed steps of the
  // bike that races. Returns the coins spent.
  int SpendLikeAPlayer();

 private:
  int Value(const char* what, int bike) const;
  std::vector<BikeSpec> bikes_;
};

}  // namespace wholegame
