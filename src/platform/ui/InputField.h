// InputField: a one-line text entry (the player's name).
//
// A tap focuses it; while focused, typed text (the UI system's TextInput, fed from SDL text
// input) is appended, Backspace removes the last character, Return ends the edit. Tapping
// elsewhere ends the edit too. onValueChanged gets the text after every change, onEndEdit the
// final text once when editing ends. characterLimit 0 means no limit (counted in characters,
// UTF-8 aware). The field draws its own text (or placeholder when empty) and, while focused, a
// caret; give it an Image on the same object for a background.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace rl {

class InputField : public Selectable {
 public:
  UIKind kind() const noexcept override { return UIKind::InputField; }

  std::string text;
  std::string placeholder;
  int characterLimit = 0;
  int fontSize = 24;  // canvas units
  Color textColor = Color::Black();
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1};
  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;

  bool isFocused() const noexcept { return focused_; }
  void OnPointerClick() override;
  void OnDisable() override;

  // Keyboard entry, called by the UI system while focused.
  void AppendText(std::string_view utf8);
  void Backspace();
  void EndEdit();

 private:
  friend class UISystem;
  bool focused_ = false;
};

}  // namespace rl
