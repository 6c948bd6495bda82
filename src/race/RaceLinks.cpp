/*
 * Turns string names into component lookups, field reads and writes, and operation calls through
 * the type registry. A caller first finds a component on an object, in its subtree or in the
 * current world, then hands the pointer to a getter, a setter or Call; those accept null, so the
 * two steps chain without a check between them. The field functions share one path walker, which
 * yields an address and a value type that they test before touching memory. The service functions
 * at the end are fixed chains of this kind and look their component up afresh on each call, so no
 * pointer is kept between calls.
 */
#include "race/RaceLinks.h"

#include <initializer_list>

#include "platform/audio/AudioListener.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace Zelvo::links {

namespace {

const rl::ComponentType* TypeNamed(std::string_view type) { return rl::TypeRegistry::Instance().Find(type); }

// Walks "a.b.c" from the component's own fields into nested records; null when a step is missing.
void* FieldAddress(const rl::Component* c, std::string_view path, const rl::ValueType*& type) {
  if (!c) return nullptr;
  const rl::ComponentType* ct = rl::TypeRegistry::Instance().TypeOf(*c);
  if (!ct) return nullptr;
  // Self gives the base address from which the first field's access() starts. The const is cast
  // away because getters and setters share this walk.
  void* at = const_cast<void*>(ct->Self(*c));
  const rl::FieldInfo* field = nullptr;
  const rl::ValueType* owner = nullptr;
  // For "BikeUI.speedText" the first pass finds "BikeUI" on the component type, steps into that
  // record and cuts the path to "speedText"; the second pass finds that on the record's type, sees
  // no further dot and leaves the loop.
  while (true) {
    const size_t dot = path.find('.');
    const std::string_view step = path.substr(0, dot);
    field = owner ? owner->FindField(step) : ct->FindField(step);
    if (!field || !field->type) return nullptr;
    at = field->access(at);
    if (dot == std::string_view::npos) break;
    if (field->type->kind != rl::ValueKind::Record) return nullptr;
    owner = field->type;
    path.remove_prefix(dot + 1);
  }
  // Written only on success, so callers must test the returned address before they read the type.
  type = field->type;
  return at;
}

bool IsRef(rl::ValueKind k) {
  return k == rl::ValueKind::ObjectRef || k == rl::ValueKind::TransformRef ||
         k == rl::ValueKind::ComponentRef;
}

// The race sound manager of the race framework; its registered name differs from the sound switch
// widget's, so it is told apart by its music operation.
rl::Component* SoundManagerInstance() {
  for (std::string_view name : {"Zelvo.SoundManager"}) {
    const rl::ComponentType* ct = TypeNamed(name);
    if (!ct || !ct->FindOperation("StartMusic")) continue;
    if (rl::Component* c = FindInWorld(name)) return c;
  }
  return nullptr;
}

}  // namespace

rl::Component* FindOn(const rl::GameObject& go, std::string_view type) {
  const rl::ComponentType* ct = TypeNamed(type);
  if (!ct) return nullptr;
  for (const auto& c : go.components())
    if (ct->IsInstance(*c)) return c.get();
  return nullptr;
}

rl::Component* FindInChildren(const rl::GameObject& go, std::string_view type) {
  if (rl::Component* c = FindOn(go, type)) return c;
  for (const rl::Transform* child : go.transform().children())
    if (rl::Component* c = FindInChildren(child->gameObject(), type)) return c;
  return nullptr;
}

rl::Component* FindInWorld(std::string_view type) {
  const rl::ComponentType* ct = TypeNamed(type);
  rl::World* world = rl::World::Current();
  if (!ct || !world) return nullptr;
  rl::Component* found = nullptr;
  world->ForEachComponent([&](rl::Component& c) {
    // Templates are passed over so that a call reaches a live object and not the prototype it is
    // copied from. The walk itself runs on after a match; the test on `found` keeps the first one.
    if (!found && !c.gameObject().isTemplate() && ct->IsInstance(c)) found = &c;
  });
  return found;
}

bool SetBool(rl::Component* c, std::string_view field, bool value) {
  const rl::ValueType* type = nullptr;
  void* at = FieldAddress(c, field, type);
  // The kind must be exactly Bool because the value is written through a raw bool pointer; SetInt
  // instead goes through the type's own setter.
  if (!at || type->kind != rl::ValueKind::Bool) return false;
  *static_cast<bool*>(at) = value;
  return true;
}

bool SetInt(rl::Component* c, std::string_view field, int value) {
  const rl::ValueType* type = nullptr;
  void* at = FieldAddress(c, field, type);
  if (!at || !type->setInt) return false;
  type->setInt(at, value);
  return true;
}

bool GetInt(const rl::Component* c, std::string_view field, int& out) {
  const rl::ValueType* type = nullptr;
  void* at = FieldAddress(c, field, type);
  // On failure `out` keeps the caller's value, and MusicStart relies on that for its default.
  if (!at || !type->getInt) return false;
  out = int(type->getInt(at));
  return true;
}

bool GetRef(const rl::Component* c, std::string_view field, rl::SlotId& out) {
  const rl::ValueType* type = nullptr;
  void* at = FieldAddress(c, field, type);
  if (!at || !IsRef(type->kind) || !type->getRef) return false;
  out = type->getRef(at);
  return true;
}

bool SetRef(rl::Component* c, std::string_view field, rl::SlotId value) {
  const rl::ValueType* type = nullptr;
  void* at = FieldAddress(c, field, type);
  if (!at || !IsRef(type->kind) || !type->setRef) return false;
  type->setRef(at, value);
  return true;
}

bool Call(rl::Component* c, std::string_view operation, const rl::EventArg& arg) {
  if (!c) return false;
  const rl::ComponentType* ct = rl::TypeRegistry::Instance().TypeOf(*c);
  const rl::OperationInfo* op = ct ? ct->FindOperation(operation) : nullptr;
  if (!op) return false;
  // Argument kinds must be equal, nothing is converted: an integer argument is refused by an
  // operation registered for a string.
  if (op->arg != arg.kind) return false;
  op->call(*c, arg);
  return true;
}

// ---- services ----

void ShowApplovinIS() { Call(FindInWorld("KavoAds"), "ShowApplovinIS"); }
void ShowISAds() { Call(FindInWorld("KavoAds"), "ShowISAds"); }
void ShowRewardedAd() { Call(FindInWorld("KavoAds"), "ShowRewardedAd"); }

void LogEvent(const std::string& name) {
  Call(FindInWorld("AnalyticsCall"), "LogEvent", rl::EventArg::String(name));
}

void PlaySound(const std::string& name, bool sound2D) {
  rl::Component* sm = SoundManagerInstance();
  if (!sm) return;
  // A bound operation takes one argument: the registry's binding plays the named sound
  // two-dimensionally, which is what every caller here asks for.
  (void)sound2D;
  Call(sm, "PlaySound", rl::EventArg::String(name));
}

int MusicStart() {
  // Without a sound manager the 0 stays, which matches neither music check in the race flow (1 in
  // Countdown, 2 in StartRace), so no start is attempted.
  int value = 0;
  GetInt(SoundManagerInstance(), "musicStart", value);
  return value;
}

void SetMusicStart(int value) { SetInt(SoundManagerInstance(), "musicStart", value); }

void StartMusic() { Call(SoundManagerInstance(), "StartMusic"); }

void SetVolume() {
  if (Call(SoundManagerInstance(), "SetVolume")) return;
  // No sound manager in the scene: the same rule applied here, so a resumed race never stays muted.
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  rl::AudioListener::volume =
      prefs.HasKey(rl::keys::MasterVolume) ? prefs.GetFloat(rl::keys::MasterVolume) : 1.0f;
}

}  // namespace Zelvo::links
