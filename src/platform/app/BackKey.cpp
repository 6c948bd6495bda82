/*
 * Turns an Escape press into a tap on one button of the current screen. OnFrameBegin asks
 * BackControl for the button; that filters the world's buttons with IsBack and a hit test at their
 * centres, then keeps the one drawn last. Nothing is cached between presses, so the choice follows
 * the interface as it stands at that moment.
 */
#include "platform/app/BackKey.h"

#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/UISystem.h"

namespace rl {

namespace {

// "BackButton", "HelmetBack", "Close": the word Back or Close in the object's name ("Backdrop"
// and "Closet" are not).
bool NamedAsBack(const std::string& name) {
  for (const std::string_view word : {"Back", "Close"}) {
    // Goes on past a rejected match, so "BackdropBack" is accepted through its second "Back". A
    // digit or underscore after the word is accepted too.
    for (size_t at = name.find(word); at != std::string::npos; at = name.find(word, at + 1)) {
      const size_t after = at + word.size();
      // The cast is needed because islower is undefined for negative char values, which non-ASCII
      // names can hold.
      if (after == name.size() || !std::islower(static_cast<unsigned char>(name[after]))) return true;
    }
  }
  return false;
}

// Drawing order of every object: canvases by sorting order, then the hierarchy depth first.
void Number(Transform& t, std::unordered_map<const GameObject*, long>& order, long& next) {
  order[&t.gameObject()] = next++;
  for (Transform* child : t.children()) Number(*child, order, next);
}

}  // namespace

BackKey::BackKey(std::vector<BackOperation> operations) : operations_(std::move(operations)) {
  order = -50;  // after the input and the UI's pointer events of the frame
}

bool BackKey::IsBack(const Button& b) const {
  if (NamedAsBack(b.gameObject().name())) return true;
  bool back = false;
  for (const EventBinding& call : b.onClick.bindings) {
    const BackOperation* listed = nullptr;
    for (const BackOperation& op : operations_) {
      if (call.component != op.component || call.operation != op.operation) continue;
      // An entry without an argument matches any call of that operation. If only
      // OpenProfile(false) is listed, OpenProfile(true) matches nothing and rules the button out.
      if (!op.arg || (call.arg.kind == ArgKind::Bool && call.arg.boolValue == *op.arg)) listed = &op;
    }
    if (!listed) return false;  // the button does more than go back
    back |= !listed->neutral;
  }
  // Still false for a button with no bindings or with neutral calls alone.
  return back;
}

Button* BackKey::BackControl() const {
  World* world = World::Current();
  UISystem* ui = UISystem::Current();
  if (!world || !ui) return nullptr;
  std::unordered_map<const GameObject*, long> drawn;
  long next = 0;
  Button* best = nullptr;
  long bestKey = -1;
  int bestSorting = 0;
  for (Button* b : world->FindObjectsOfType<Button>()) {
    if (!b->IsInteractable() || !IsBack(*b)) continue;
    const RectTransformData* rt = b->gameObject().GetComponent<RectTransformData>();
    if (!rt || !rt->laidOut()) continue;
    const Vector2 centre = rt->ScreenCenter(), screen = ui->screenSize();
    if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y) continue;
    if (ui->ControlAt(centre) != &b->gameObject()) continue;  // covered, or not laid out this frame
    // The hierarchy is numbered only once a candidate has passed the other tests, and then once
    // for the whole search.
    if (drawn.empty())
      for (GameObject* root : world->RootObjects()) Number(root->transform(), drawn, next);
    const Canvas* canvas = b->gameObject().GetComponentInParent<Canvas>();
    const int sorting = canvas ? canvas->sortingOrder : 0;
    const long key = drawn.count(&b->gameObject()) ? drawn[&b->gameObject()] : 0;
    // Sorting order decides first; the hierarchy number only breaks ties. Sorting 5 with number 3
    // beats sorting 0 with number 90.
    if (!best || sorting > bestSorting || (sorting == bestSorting && key > bestKey)) {
      best = b;
      bestKey = key;
      bestSorting = sorting;
    }
  }
  return best;
}

void BackKey::OnFrameBegin() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  UISystem* ui = UISystem::Current();
  if (Button* b = BackControl(); b && ui) ui->Tap(b->gameObject());
}

BackKey& InstallBackKey(World& world, std::vector<BackOperation> operations) {
  // A second call returns the system already there and ignores the operations it was given.
  if (BackKey* existing = world.GetSystem<BackKey>()) return *existing;
  return world.AddSystem<BackKey>(std::move(operations));
}

}  // namespace rl
