#include "cosysop/story_box.h"

namespace gabby {

// The story player comes with the co-sysop's script interpreter.
void RunStoryBox() {}

}  // namespace gabby
