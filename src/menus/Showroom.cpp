#include "menus/Showroom.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

void Showroom::Start() { ShowBike(rl::PrefStore::Instance().GetInt(rl::keys::CurrentBike, 0)); }

void Showroom::Update() {
  if (rl::Transform* table = Turntable.get()) table->Rotate(rl::Vector3(0, 1, 0), turnSpeed * rl::Time::deltaTime());
}

void Showroom::ShowBike(int index) {
  if (index < 0 || index >= int(BikeNames.size())) index = 0;
  if (BikeNames.empty()) return;
  if (rl::GameObject* old = model_.get()) world().Destroy(*old);
  model_ = nullptr;
  shown_ = index;
  if (rl::Text* label = BikeNameText.get())
    label->text = size_t(index) < BikeTitles.size() ? BikeTitles[size_t(index)] : BikeNames[size_t(index)];
  rl::Transform* stand = BikeSetPos.get();
  const rl::GameObject* bike = rl::Resources::Load(ResourceFolder + BikeNames[size_t(index)]);
  if (!stand || !bike) return;
  // Only the body model: the template's root would build a whole racing bike with its physics.
  const rl::Transform* body = bike->transform().Find("Model");
  if (!body) {
    rl::Log("Showroom: " + BikeNames[size_t(index)] + " has no Model to show");
    return;
  }
  rl::GameObject& copy = world().Instantiate(body->gameObject(), stand, /*worldPositionStays=*/false);
  copy.transform().SetLocalPositionAndRotation(rl::Vector3(0, 0, 0), rl::Quaternion(1, 0, 0, 0));
  model_ = &copy;
}

RL_COMPONENT(Showroom) {
  f.Field("BikeNames", &Showroom::BikeNames);
  f.Field("BikeTitles", &Showroom::BikeTitles);
  f.Field("ResourceFolder", &Showroom::ResourceFolder);
  f.Field("Turntable", &Showroom::Turntable);
  f.Field("BikeSetPos", &Showroom::BikeSetPos);
  f.Field("BikeNameText", &Showroom::BikeNameText);
  f.Field("turnSpeed", &Showroom::turnSpeed);
  f.Operation("ShowBike", &Showroom::ShowBike);
}
