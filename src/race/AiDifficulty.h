// AiDifficulty: the AI rider's difficulty setting, handed to every AI rider at spawn by the race
// manager (the career races on Hard). Value names and numbers are fixed; scenes give them by name.
#pragma once

namespace Zelvo {

enum class AiDifficulty { Custom = 0, Easy = 1, Meduim = 2, Hard = 3 };

}  // namespace Zelvo
