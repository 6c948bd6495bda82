/*
 * Shows the stored bike and rider on the menu stage and keeps the turntable moving. Start fills
 * the stands with model copies first, because ShowBike then takes a stand's first child as model_.
 * With BikeModels set, ShowBike only switches stands; without them it destroys the old copy and
 * makes a new one. Stored choices are read when a ShowStored method runs, so it has to be called
 * again after a change.
 */
#include "menus/Showroom.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::menus {

void Showroom::Start() {
  // Bounded by both lists, as CopyModel indexes BikeNames without a check of its own.
  for (size_t i = 0; i < BikeModels.size() && i < BikeNames.size(); ++i)
    if (rl::GameObject* stand = BikeModels[i].get()) CopyModel(int(i), stand->transform());
  ShowStoredBike();
  ShowStoredRider();
}

void Showroom::ShowStoredRider() {
  if (RiderModels.empty()) return;
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  int rider = prefs.GetInt(rl::keys::CurrentCharacter, 0);
  if (rider < 0 || rider >= int(RiderModels.size())) rider = 0;
  const std::string helmet = "Helmet" + std::to_string(prefs.GetInt(rl::keys::CurrentHelmet, 0));
  for (size_t i = 0; i < RiderModels.size(); ++i) {
    rl::GameObject* model = RiderModels[i].get();
    if (!model) continue;
    model->SetActive(int(i) == rider);
    // Only the visible rider's helmets are set; another rider's are set when that rider is shown.
    if (int(i) != rider) continue;
    for (int c = 0; c < model->transform().childCount(); ++c) {
      rl::GameObject& child = model->transform().GetChild(c)->gameObject();
      // With 2 stored, Helmet2 goes on and other children whose names start with Helmet go off;
      // the remaining children keep their state.
      if (child.name().rfind("Helmet", 0) == 0) child.SetActive(child.name() == helmet);
    }
  }
}

void Showroom::ShowStoredBike() { ShowBike(rl::PrefStore::Instance().GetInt(rl::keys::CurrentBike, 0)); }

void Showroom::Update() {
  // Scaling by frame time keeps the speed independent of the frame rate: at 12 degrees per second
  // a full turn takes 30 seconds.
  if (rl::Transform* table = Turntable.get())
    table->Rotate(rl::Vector3(0, 1, 0), turnSpeed * rl::Time::deltaTime());
}

void Showroom::ShowBike(int index) {
  // With 5 names, index 7 becomes 0. An empty list also gives 0, so the next check must come
  // before BikeNames is indexed.
  if (index < 0 || index >= int(BikeNames.size())) index = 0;
  if (BikeNames.empty()) return;
  shown_ = index;
  if (rl::Text* label = BikeNameText.get())
    label->text = size_t(index) < BikeTitles.size() ? BikeTitles[size_t(index)] : BikeNames[size_t(index)];
  if (!BikeModels.empty()) {
    // Every bike has its stand: show this one's alone.
    model_ = nullptr;
    for (size_t i = 0; i < BikeModels.size(); ++i) {
      rl::GameObject* stand = BikeModels[i].get();
      if (!stand) continue;
      stand->SetActive(int(i) == index);
      if (int(i) == index && stand->transform().childCount() > 0)
        model_ = &stand->transform().GetChild(0)->gameObject();
    }
    return;
  }
  if (rl::GameObject* old = model_.get()) world().Destroy(*old);
  // Cleared so that model_ does not keep naming the destroyed copy when BikeSetPos is unset.
  model_ = nullptr;
  if (rl::Transform* stand = BikeSetPos.get()) model_ = CopyModel(index, *stand);
}

rl::GameObject* Showroom::CopyModel(int index, rl::Transform& parent) {
  const rl::GameObject* bike = rl::Resources::Load(ResourceFolder + BikeNames[size_t(index)]);
  if (!bike) return nullptr;
  // Only the body model: the template's root would build a whole racing bike with its physics.
  const rl::Transform* body = bike->transform().Find("Model");
  if (!body) {
    rl::Log("Showroom: " + BikeNames[size_t(index)] + " has no Model to show");
    return nullptr;
  }
  rl::GameObject& copy = world().Instantiate(body->gameObject(), &parent, /*worldPositionStays=*/false);
  // Replaces whatever offset the Model child had inside its template, so the copy stands at the
  // parent's origin.
  copy.transform().SetLocalPositionAndRotation(rl::Vector3(0, 0, 0), rl::Quaternion(1, 0, 0, 0));
  return &copy;
}

RL_COMPONENT(Showroom) {
  f.Field("BikeNames", &Showroom::BikeNames);
  f.Field("BikeTitles", &Showroom::BikeTitles);
  f.Field("ResourceFolder", &Showroom::ResourceFolder);
  f.Field("Turntable", &Showroom::Turntable);
  f.Field("BikeSetPos", &Showroom::BikeSetPos);
  f.Field("BikeNameText", &Showroom::BikeNameText);
  f.Field("turnSpeed", &Showroom::turnSpeed);
  f.Field("BikeModels", &Showroom::BikeModels);
  f.Field("RiderModels", &Showroom::RiderModels);
  f.Operation("ShowBike", &Showroom::ShowBike);
  f.Operation("ShowStoredBike", &Showroom::ShowStoredBike);
  f.Operation("ShowStoredRider", &Showroom::ShowStoredRider);
}

}  // namespace redline::menus
