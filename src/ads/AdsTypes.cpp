/*
 * Hands the registry to the three ads and analytics components in turn, so that their fields and
 * operations can be looked up by name.
 */
#include "ads/AdsTypes.h"

#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "ads/StoreManager.h"

namespace redline::ads {

void RegisterAdsTypes(rl::TypeRegistry& registry) {
  RegisterKavoAds(registry);
  RegisterStoreManager(registry);
  RegisterAnalyticsCall(registry);
}

}  // namespace redline::ads
