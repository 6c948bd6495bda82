/*
 * Binds the data tests' enum, record and component types to the names under which rl's type
 * registry knows them. Each registration block pairs strings with members or operations, and
 * RegisterDataTestTypes passes the one registry instance through all of them. The static members
 * defined here are shared by all instances and keep their values from one test to the next unless
 * reset. Ticker's Update also lets a test request a scene load from within a frame.
 */
#include "DataTestTypes.h"

#include "platform/data/SceneManager.h"

namespace datatest {

// Being a handle and not a pointer, it stops resolving once the Keeper it names is destroyed.
rl::Handle<Keeper> Keeper::instance;
int Keeper::awakes = 0;
int Ticker::created = 0;

void Ticker::Update() {
  ++updates;
  if (!loadOnUpdate.empty()) {
    std::string name = loadOnUpdate;
    // Cleared before the load so that one request causes one load. The local copy keeps the name
    // for the call.
    loadOnUpdate.clear();
    rl::SceneManager::LoadScene(name);
  }
  // Zero is a valid scene index, so -1 stands for no request.
  if (loadIndexOnUpdate >= 0) {
    int index = loadIndexOnUpdate;
    loadIndexOnUpdate = -1;
    rl::SceneManager::LoadScene(index);
  }
}

RL_ENUM(Mode) {
  e.Value("Off", Mode::Off);
  e.Value("Low", Mode::Low);
  e.Value("High", Mode::High);
}

RL_RECORD(Inner) {
  f.Field("a", &Inner::a);
  f.Field("s", &Inner::s);
}

RL_RECORD(Outer) {
  f.Field("inner", &Outer::inner);
  f.Field("list", &Outer::list);
  f.Field("where", &Outer::where);
}

RL_COMPONENT(Probe) {
  f.Field("i", &Probe::i);
  f.Field("big", &Probe::big);
  f.Field("small", &Probe::small);
  f.Field("f", &Probe::f);
  f.Field("d", &Probe::d);
  f.Field("b", &Probe::b);
  f.Field("s", &Probe::s);
  f.Field("mode", &Probe::mode);
  f.Field("gear", &Probe::gear);
  f.Field("v2", &Probe::v2);
  f.Field("v3", &Probe::v3);
  f.Field("v4", &Probe::v4);
  f.Field("q", &Probe::q);
  f.Field("col", &Probe::col);
  f.Field("rec", &Probe::rec);
  f.Field("outer", &Probe::outer);
  f.Field("recs", &Probe::recs);
  f.Field("ints", &Probe::ints);
  f.Field("names", &Probe::names);
  f.Field("grid", &Probe::grid);
  f.Field("fixed", &Probe::fixed);
  f.Field("carr", &Probe::carr);
  f.Field("modes", &Probe::modes);
  f.Field("obj", &Probe::obj);
  f.Field("xf", &Probe::xf);
  f.Field("probe", &Probe::probe);
  f.Field("anyComp", &Probe::anyComp);
  f.Field("anyTarget", &Probe::anyTarget).Refers("Target");
  f.Field("objs", &Probe::objs);
  f.Field("asset", &Probe::asset);
  f.Field("onClick", &Probe::onClick);
}

RL_COMPONENT(Target) {
  f.Field("bumps", &Target::bumps);
  f.Operation("Bump", &Target::Bump);
  f.Operation("Add", &Target::Add);
  f.Operation("Scale", &Target::Scale);
  f.Operation("Flag", &Target::Flag);
  f.Operation("Say", &Target::Say);
  f.Operation("Pick", &Target::Pick);
  f.Operation("Count", &Target::Count);
}

RL_COMPONENT(LoudTarget) {
  // Takes in what Target lists, so only the added field is named here.
  f.Base<Target>();
  f.Field("volume", &LoudTarget::volume);
}

RL_COMPONENT(Keeper) { f.Field("serial", &Keeper::serial); }

RL_COMPONENT(Ticker) {
  f.Field("loadOnUpdate", &Ticker::loadOnUpdate);
  f.Field("loadIndexOnUpdate", &Ticker::loadIndexOnUpdate);
}

void RegisterDataTestTypes() {
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  RegisterMode(r);
  RegisterInner(r);
  RegisterOuter(r);
  RegisterProbe(r);
  RegisterTarget(r);
  RegisterLoudTarget(r);
  RegisterKeeper(r);
  RegisterTicker(r);
  r.Layer("Player", 8);
}

}  // namespace datatest
