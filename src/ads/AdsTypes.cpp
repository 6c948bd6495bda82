/*
 * Passes the one type registry to the registration function of each ads component in turn.
 */
#include "ads/AdsTypes.h"

#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "ads/StoreManager.h"

void RegisterAdsTypes(rl::TypeRegistry& registry) {
  RegisterKavoAds(registry);
  RegisterStoreManager(registry);
  RegisterAnalyticsCall(registry);
}
