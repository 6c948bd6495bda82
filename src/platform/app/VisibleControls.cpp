/*
 * Reads the screen back as a player would: the text in the UI's draw list, and the control that a
 * label belongs to. VisibleTexts feeds both ShowsText and the failure message from ShownTexts.
 * FindControlShowing works from the World's components instead: it collects controls whose text
 * matches, drops those that cannot be pressed at their centre, and returns the first of the rest
 * in reading order. Nothing is cached, so answers follow the UI system's current draw list and
 * layout.
 */
#include "platform/app/VisibleControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace rl {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// With symbolsToo, ASCII punctuation at the ends goes as well, so "<  BACK" becomes "BACK". Bytes
// from 0x80 up are not treated as symbols, which keeps UTF-8 letters from being cut apart.
std::string Trim(std::string_view s, bool symbolsToo) {
  auto strip = [symbolsToo](unsigned char c) {
    return std::isspace(c) || (symbolsToo && !std::isalnum(c) && c < 0x80);
  };
  size_t a = 0, b = s.size();
  while (a < b && strip(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && strip(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// A control a player can press: an enabled Button, Toggle, Slider or InputField, or an
// EventTrigger (the race's hold controls).
bool IsControl(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    if (FastCast<Selectable>(c.get()) || FastCast<EventTrigger>(c.get())) return true;
  }
  return false;
}

// The control a text belongs to: the nearest control at or above its object.
GameObject* ControlOf(GameObject& textObject) {
  // The walk starts at the text's own object, so an InputField found by its own text yields
  // itself, and a caption inside a button yields the button.
  for (Transform* t = &textObject.transform(); t; t = t->parent())
    if (IsControl(t->gameObject())) return &t->gameObject();
  return nullptr;
}

// One enabled Selectable that refuses interaction is enough to fail. An object without a
// Selectable, such as a bare EventTrigger, passes.
bool Interactable(const GameObject& go) {
  for (const auto& c : go.components()) {
    const Selectable* s = FastCast<Selectable>(c.get());
    if (s && s->enabled() && !s->IsInteractable()) return false;
  }
  return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::vector<std::string> VisibleTexts(UISystem& ui) {
  const UIDrawList& list = ui.drawList();
  const Vector2 screen = ui.screenSize();
  std::vector<std::string> out;
  std::string run;
  for (const UIDrawCmd& c : list.cmds) {
    if (c.type != UIDrawCmd::Type::Text) continue;
    // The command's width is not looked at, so text starting left of the screen still counts;
    // nearly transparent text does not.
    const bool onScreen =
        c.color.a > 0.01f && c.origin.x < screen.x && c.origin.y < screen.y && c.origin.y + c.fontSize > 0;
    if (!onScreen) continue;
    const std::string line(list.TextOf(c));
    out.push_back(line);
    run += (run.empty() ? "" : " ") + line;
  }
  // Added even when nothing was drawn, so the result is never empty and ShownTexts can drop the
  // last entry unchecked. The lines "YOU" and "WON!" end with "YOU WON!", which lets a search
  // match across a line break.
  out.push_back(run);
  return out;
}

bool ShowsText(UISystem& ui, std::string_view wanted) {
  const std::vector<std::string> texts = VisibleTexts(ui);
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(wanted) != std::string::npos; });
}

std::string ShownTexts(UISystem& ui) {
  std::vector<std::string> texts = VisibleTexts(ui);
  texts.pop_back();  // the joined run
  if (texts.empty()) return " (no text is drawn)";
  std::string out = " (drawn:";
  for (size_t i = 0; i < texts.size() && i < 12; ++i) out += (i ? ", " : " ") + Quoted(texts[i]);
  return out + (texts.size() > 12 ? ", ...)" : ")");
}

ControlSearch FindControlShowing(World& world, UISystem& ui, std::string_view label) {
  // Controls whose own text matches (case aside); failing that, with the decoration round
  // the words left out on both sides ("<  BACK" for "back").
  const std::string exact = Lower(Trim(label, false)), bare = Lower(Trim(label, true));
  std::vector<GameObject*> matches;
  // The looser pass runs only when the exact one found no control at all; an exact match that
  // later proves unreachable does not bring it back.
  for (int pass = 0; pass < 2 && matches.empty(); ++pass) {
    auto consider = [&](GameObject& owner, const std::string& shown) {
      const std::string own = Lower(Trim(shown, pass == 1));
      // Text that trims to nothing matches nothing. Without this, a label made only of symbols
      // would match every purely decorative text in the second pass.
      if (own.empty() || own != (pass == 0 ? exact : bare)) return;
      GameObject* control = ControlOf(owner);
      // An input field and the Text inside it can both lead to the same control, which must be
      // counted once.
      if (control && std::find(matches.begin(), matches.end(), control) == matches.end())
        matches.push_back(control);
    };
    for (Text* t : world.FindObjectsOfType<Text>())
      if (t->enabled()) consider(t->gameObject(), t->text);
    // An input field shows its text, or its placeholder while empty.
    for (InputField* f : world.FindObjectsOfType<InputField>())
      if (f->enabled()) consider(f->gameObject(), f->text.empty() ? f->placeholder : f->text);
  }
  ControlSearch out;
  if (matches.empty()) {
    out.why = "no control shows the text " + Quoted(std::string(label)) + ShownTexts(ui);
    return out;
  }
  // Of several, the first a reader meets: top to bottom, then left to right.
  std::vector<std::pair<GameObject*, Vector2>> reachable;
  // Keeps the reason of the last control rejected; it is reported only if none is reachable.
  std::string why;
  for (GameObject* c : matches) {
    RectTransformData* rt = c->GetComponent<RectTransformData>();
    if (!rt || !rt->laidOut()) {
      why = "the control is not on a canvas";
      continue;
    }
    if (!Interactable(*c)) {
      why = "the control is not enabled";
      continue;
    }
    const Vector2 centre = rt->ScreenCenter();
    const Vector2 screen = ui.screenSize();
    if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y) {
      why = "the control is off the screen";
      continue;
    }
    // A press lands on whatever is topmost at that point, so the control must itself be the one
    // found there; HitAt is asked only to name what is in the way.
    if (ui.ControlAt(centre) != c) {
      GameObject* over = ui.HitAt(centre);
      why = "the control is covered by '" + (over ? over->name() : std::string("nothing")) + "'";
      continue;
    }
    reachable.emplace_back(c, centre);
  }
  out.why = why;
  if (reachable.empty()) return out;
  std::stable_sort(reachable.begin(), reachable.end(), [](const auto& a, const auto& b) {
    if (std::fabs(a.second.y - b.second.y) > 1) return a.second.y < b.second.y;
    return a.second.x < b.second.x;
  });
  out.control = reachable.front().first;
  out.centre = reachable.front().second;
  // A rejected match may have left a reason behind, but a control was found, so the reason is
  // emptied.
  out.why.clear();
  out.matches = int(reachable.size());
  return out;
}

}  // namespace rl
