/*
 * Keeps each light registered from Awake until OnDestroy or destruction, whichever comes first,
 * then releases its proxy.
 */
#include "platform/render/Light.h"

namespace rl {

void Light::Awake() { detail::Registry<Light>::Add(this); }

void Light::OnDestroy() {
  detail::Registry<Light>::Remove(this);
  detail::ReleaseProxy(proxy_);
}

Light::~Light() {
  detail::Registry<Light>::Remove(this);
  detail::ReleaseProxy(proxy_);
}

}  // namespace rl
