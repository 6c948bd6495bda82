#include "menus/ChoiceMarks.h"

#include "platform/prefs/PrefStore.h"

namespace redline::menus {

void ChoiceMarks::OnEnable() {
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  const int index = prefs.HasKey(prefKey) ? prefs.GetInt(prefKey, firstValue) - firstValue : defaultMark;
  Mark(index);
}

void ChoiceMarks::Mark(int index) {
  // A stored value with no tile (an older menu) marks nothing rather than a wrong tile.
  for (int i = 0; i < int(marks.size()); ++i)
    if (rl::GameObject* mark = marks[size_t(i)].get()) mark->SetActive(i == index);
}

RL_COMPONENT(ChoiceMarks) {
  f.Field("marks", &ChoiceMarks::marks);
  f.Field("prefKey", &ChoiceMarks::prefKey);
  f.Field("firstValue", &ChoiceMarks::firstValue);
  f.Field("defaultMark", &ChoiceMarks::defaultMark);
  f.Operation("Mark", &ChoiceMarks::Mark);
}

}  // namespace redline::menus
