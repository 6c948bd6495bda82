// The UI components' own behaviour; layout, hit tests and drawing are in UISystem.cpp.
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UISystem.h"

namespace rl {

namespace {
// An existing rectangle is kept, so several UI components on one object share it.
void EnsureRect(GameObject& go) {
  if (!go.GetComponent<RectTransformData>()) go.AddComponent<RectTransformData>();
}
}  // namespace

// Layout is settled first so that the matrix, scale and canvas height are current. Screen y runs
// down and canvas y runs up, hence the flip: with a height of 720 and a scale of 2, screen (200,
// 120) becomes canvas point (100, 300). The third coordinate of 1 lets the matrix's translation
// take effect.
Vector2 RectTransformData::ScreenToLocal(Vector2 screen) const noexcept {
  detail::SettleUILayout();
  const float s = canvasScale_ > 0 ? canvasScale_ : 1;
  const glm::vec3 canvasPoint{screen.x / s, (canvasHeightPx_ - screen.y) / s, 1};
  const glm::vec3 local = glm::inverse(toCanvas_) * canvasPoint;
  return {local.x, local.y};
}

void Canvas::Awake() { EnsureRect(gameObject()); }

float Canvas::ScaleFor(Vector2 screen) const noexcept {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // Sizes of zero or less would break the divisions and logarithms below, so they give a neutral
  // factor.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float sw = screen.x / referenceResolution.x, sh = screen.y / referenceResolution.y;
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sw, sh);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(sw, sh);
  // Blending logarithms lets doubling and halving cancel out: ratios of 2 and 0.5 at a match of
  // 0.5 give 2^0 = 1, where a plain average would give 1.25.
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

void Graphic::Awake() { EnsureRect(gameObject()); }
RectTransformData* Graphic::rectTransform() const { return GetComponent<RectTransformData>(); }

void Selectable::Awake() { EnsureRect(gameObject()); }

Color Selectable::CurrentTint() const noexcept {
  // The disabled colour wins even while the control is still pressed.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

void Toggle::set_isOn(bool on) {
  // Stops a listener that sets the same value again from starting another round of calls. The
  // state and graphic are updated before the listeners run, so they see the new state.
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  // Runs even when the value is unchanged, which brings a graphic that was out of step back in
  // line.
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (graphic) graphic->SetActive(isOn_);
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) set_isOn(!isOn_);
}

float Slider::Constrain(float v) const noexcept {
  // The limits are sorted so that a slider with minValue above maxValue still clamps.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = Mathf::Round(v);
  return v;
}

void Slider::set_value(float v) {
  // Constraining comes before the comparison, so moves that end on the same value stay silent:
  // with whole numbers, 3.2 and then 3.4 both become 3 and only the first can notify.
  v = Constrain(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const noexcept {
  // Equal limits leave no range to divide by.
  if (maxValue == minValue) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::set_normalizedValue(float t) { set_value(Mathf::Lerp(minValue, maxValue, t)); }

// Only anchors are changed. At t = 0.25 the fill's anchors span 0 to 0.25 across, while both of
// the handle's sit at 0.25.
void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (fillRect) {
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {t, 1};
  }
  if (handleRect) {
    handleRect->anchorMin = {t, 0};
    handleRect->anchorMax = {t, 1};
  }
}

void Slider::OnDrag(Vector2 screenPos) {
  if (!IsInteractable()) return;
  RectTransformData* rt = GetComponent<RectTransformData>();
  // Before the first layout, or with no width, there is nothing to measure the pointer against.
  if (!rt || !rt->laidOut() || rt->rect().width <= 0) return;
  const Vector2 local = rt->ScreenToLocal(screenPos);
  // The rectangle's x is its left edge in local units: with x = -100 and width 200, a local x of
  // 50 gives 0.75.
  set_normalizedValue((local.x - rt->rect().x) / rt->rect().width);
}

namespace {
// Number of characters (not bytes) in UTF-8 text.
int CharCount(std::string_view s) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void InputField::OnPointerClick() {
  if (!IsInteractable()) return;
  // With no UI system, the field sets its own flag, which AppendText and Backspace require before
  // they change the text.
  if (UISystem* ui = UISystem::Current())
    ui->Focus(*this);
  else
    focused_ = true;
}

void InputField::OnDisable() {
  // A field disabled in mid-edit still reports its text through onEndEdit.
  if (focused_) EndEdit();
}

void InputField::AppendText(std::string_view utf8) {
  if (!focused_ || utf8.empty()) return;
  bool changed = false;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    // A sequence cut off at the end of the input must not count bytes past it.
    n = std::min(n, utf8.size() - i);
    if (c == '\n' || c == '\r') {
      i += n;
      continue;
    }  // one line only
    // Checked before each character, so a long paste is cut at the limit: with a limit of 5 and 3
    // characters present, two more fit.
    if (characterLimit > 0 && CharCount(text) >= characterLimit) break;
    text.append(utf8.substr(i, n));
    changed = true;
    i += n;
  }
  // Listeners are called once per call, not once per character.
  if (changed) onValueChanged.Invoke(text);
}

void InputField::Backspace() {
  if (!focused_ || text.empty()) return;
  size_t end = text.size();
  // Step back over continuation bytes to the start of the last character.
  size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  text.erase(start);
  onValueChanged.Invoke(text);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before anything else is called, so a nested EndEdit returns at once and onEndEdit is
  // not repeated.
  focused_ = false;
  if (UISystem* ui = UISystem::Current()) ui->Unfocus(*this);
  onEndEdit.Invoke(text);
}

void EventTrigger::Awake() { EnsureRect(gameObject()); }

void EventTrigger::Add(EventTriggerType type, std::function<void()> fn) {
  for (Entry& e : triggers)
    if (e.eventID == type) {
      e.callback.AddListener(std::move(fn));
      return;
    }
  // First listener for this type; later ones join the same entry.
  triggers.push_back({type, {}});
  triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Fire(EventTriggerType type) const {
  // The list is public and may hold several entries of one type, so the search does not stop at
  // the first match.
  for (const Entry& e : triggers)
    if (e.eventID == type) e.callback.Invoke();
}

}  // namespace rl
