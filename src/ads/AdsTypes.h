// RegisterAdsTypes: registers the ads and analytics components (KavoAds, StoreManager,
// AnalyticsCall) with their fields and bindable operations. Call once at start-up, before any
// scene loads.
#pragma once

#include "platform/data/Reflection.h"

namespace redline::ads {

void RegisterAdsTypes(rl::TypeRegistry& registry);

}  // namespace redline::ads
