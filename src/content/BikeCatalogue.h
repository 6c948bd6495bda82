// BikeCatalogue: the garage's bike catalogue (assets/content/bikes.json), in the order of the race
// scenes' `BikeNames`: each bike's price, whether it is owned from the start, its four initial
// attribute values with their maxima, and the price of one upgrade step. --check-data reads it.
//
//   {"bikes": [{"name": "Roadster", "price": 0, "owned": true, "speed": 70, ..., "upgradePrice": 250}]}
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace redline::content {

struct BikeSpec {
  std::string name;  // the race scenes' BikeNames entry of the same index
  int price = 0;     // coins to unlock
  bool owned = false;
  int speed = 70, braking = 10, handling = 10, torque = 10;
  int maxSpeed = 70, maxBraking = 10, maxHandling = 10, maxTorque = 10;
  int upgradePrice = 0;  // coins per upgrade step
};

// False with `error` naming the file, the entry and the field at fault (`label` names the file).
bool LoadBikeCatalogue(const std::filesystem::path& file, std::vector<BikeSpec>& out, std::string& error,
                       const std::string& label = "");

}  // namespace redline::content
