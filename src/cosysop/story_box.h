// The StoryBox: a story file played to the caller on the sysop's request.
#pragma once

namespace gabby {

void RunStoryBox();

}  // namespace gabby
