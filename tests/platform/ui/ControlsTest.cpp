/*
 * Drives a slider, an input field and a toggle with simulated pointer, text and key events, then
 * checks their state and the callbacks they raised. Events go in through the fixture's UI system,
 * which finds the control under the pointer and tracks the focused field. Listeners append to
 * local vectors or counters, so the checks cover how often a change was reported as well as its
 * value.
 */
#include "UITestFixture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace rl::test {
namespace {

using Controls = UIFixture;

TEST_F(Controls, SliderTakesTheValueUnderThePointerAndReportsChanges) {
  GameObject& go = Element("Volume", {0, 0}, {100, 100}, {200, 20});  // screen x 100…300
  Slider& s = go.AddComponent<Slider>();
  s.minValue = 0;
  s.maxValue = 10;
  std::vector<float> seen;
  s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  ui.Layout();
  // The height comes from the laid-out rectangle, so the layout has to run first.
  const float y = RT(go).ScreenCenter().y;
  // 250 is 150 into a track 200 wide: 150 / 200 of the range 0 to 10 gives 7.5.
  ui.PointerDown({250, y});
  EXPECT_NEAR(s.value(), 7.5f, 1e-4f);
  ui.PointerMove({350, y});  // dragged past the end: clamps
  EXPECT_FLOAT_EQ(s.value(), 10);
  ui.PointerMove({400, y});  // no change, no call
  ui.PointerUp({400, y});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[1], 10);

  s.wholeNumbers = true;
  // Rounds to 3 and notifies, which makes the third entry in seen.
  s.set_value(3.4f);
  EXPECT_FLOAT_EQ(s.value(), 3);
  // Clamped to minValue like any other value, but the listener stays silent, so the count remains
  // 3.
  s.SetValueWithoutNotify(-5);
  EXPECT_FLOAT_EQ(s.value(), 0);
  EXPECT_EQ(seen.size(), 3u);
  s.interactable = false;
  ui.PointerDown({250, y});
  ui.PointerUp({250, y});
  EXPECT_FLOAT_EQ(s.value(), 0);
}

TEST_F(Controls, SliderMovesItsFillAndHandle) {
  GameObject& go = Element("Slider", {0, 0}, {0, 0}, {200, 20});
  Slider& s = go.AddComponent<Slider>();
  GameObject& fill = Element("Fill", {0, 0}, {0, 0}, {0, 0}, &go);
  GameObject& handle = Element("Handle", {0, 0}, {0, 0}, {10, 0}, &go);
  s.fillRect = &RT(fill);
  s.handleRect = &RT(handle);
  // A quarter of the 200 wide track is 50: the fill grows to that width and the handle's left edge
  // moves there.
  s.set_value(0.25f);
  ui.Layout();
  EXPECT_NEAR(RT(fill).rect().width, 50, 1e-4f);
  EXPECT_NEAR(RT(handle).rect().x, 50, 1e-4f);
}

TEST_F(Controls, InputFieldTakesTypedTextUntilReturn) {
  GameObject& go = Element("Name", {0, 0}, {100, 100}, {300, 50});
  InputField& f = go.AddComponent<InputField>();
  f.characterLimit = 5;
  std::vector<std::string> ends, changes;
  f.onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });
  f.onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });

  ui.TextInput("ignored");  // not focused yet
  EXPECT_TRUE(f.text.empty());
  ASSERT_TRUE(ui.Tap(go));
  EXPECT_TRUE(f.isFocused());
  EXPECT_EQ(ui.focusedField(), &f);
  ui.TextInput("Zo\xC3\xAB");  // "Zoë": three characters, four bytes
  // Only two of the five characters still fit under the limit, so the rest is dropped.
  ui.TextInput("rider");
  EXPECT_EQ(f.text,
            "Zo\xC3\xAB"
            "ri");  // five characters
  ui.KeyBackspace();
  ui.KeyBackspace();
  ui.KeyBackspace();
  EXPECT_EQ(f.text, "Zo");  // the two-byte character went in one step
  ui.KeySubmit();
  EXPECT_FALSE(f.isFocused());
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], "Zo");
  EXPECT_EQ(changes.back(), "Zo");
  ui.KeySubmit();  // nothing focused: no second end
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(Controls, TappingElsewhereOrHidingTheFieldEndsTheEdit) {
  GameObject& go = Element("Name", {0, 0}, {100, 100}, {300, 50});
  InputField& f = go.AddComponent<InputField>();
  int ends = 0;
  f.onEndEdit.AddListener([&](std::string) { ++ends; });
  ui.Tap(go);
  // The field covers x 100 to 400, so a press at 700 misses it and takes the focus away.
  ui.PointerDown({700, 50});
  ui.PointerUp({700, 50});
  EXPECT_FALSE(f.isFocused());
  EXPECT_EQ(ends, 1);
  ui.Tap(go);
  ui.Tap(go);  // a second tap on the focused field keeps it
  EXPECT_TRUE(f.isFocused());
  // Deactivation ends the edit within the call, with no frame or layout in between, and clears the
  // system's focused field.
  go.SetActive(false);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(ui.focusedField());
}

// Counts polls and keeps the text input requests in order, so a repeated request would show up as
// an extra entry.
struct RecordingSource : UIInputSource {
  std::vector<bool> textInput;
  int polls = 0;
  void Poll(UISystem&) override { ++polls; }
  void SetTextInputActive(bool on) override { textInput.push_back(on); }
};

TEST_F(Controls, TheInputSourceIsPolledEachFrameAndAskedForTextInput) {
  RecordingSource src;
  ui.SetInputSource(&src);
  world.RunFrames(3, 1.0 / 60);
  EXPECT_EQ(src.polls, 3);
  GameObject& go = Element("Name", {0, 0}, {100, 100}, {300, 50});
  go.AddComponent<InputField>();
  ui.Tap(go);
  ui.KeySubmit();
  // Focusing the field asks for text input once, and submitting withdraws it once.
  EXPECT_EQ(src.textInput, (std::vector<bool>{true, false}));
  // The source is a local of this test, so it is detached before it goes out of scope.
  ui.SetInputSource(nullptr);
}

TEST_F(Controls, ToggleFlipsAndShowsItsMark) {
  GameObject& go = Element("Music", {0, 0}, {10, 10}, {60, 60});
  Toggle& t = go.AddComponent<Toggle>();
  GameObject& mark = Element("Check", {0, 0}, {0, 0}, {60, 60}, &go);
  t.graphic = &mark;
  std::vector<bool> seen;
  t.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  // A new toggle starts on, so the first tap turns it off and deactivates the mark.
  ui.Tap(go);
  EXPECT_FALSE(t.isOn());
  EXPECT_FALSE(mark.activeSelf());
  ui.Tap(go);
  EXPECT_TRUE(t.isOn());
  EXPECT_TRUE(mark.activeSelf());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  t.interactable = false;
  ui.Tap(go);
  EXPECT_TRUE(t.isOn());
}

}  // namespace
}  // namespace rl::test
