// How a message box's flag word reads: buttons, icon, default button and
// modality. Kept apart from the toolkit so it can be checked directly.
#pragma once

#include <vector>

namespace rv::plat {

enum class BoxIcon { None, Stop, Question, Exclamation, Information };
enum class BoxModality { Owner, Task, System };

struct BoxSpec {
    bool valid = false;        // false: the button set is unknown
    std::vector<int> buttons;  // result ids, left to right
    BoxIcon icon = BoxIcon::None;
    int default_index = 0;  // into buttons; clamped to the last one
    BoxModality modality = BoxModality::Owner;
};

BoxSpec box_spec(unsigned flags);

}  // namespace rv::plat
