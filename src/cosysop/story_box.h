// The StoryBox: the story file of STORYBOX= typed to the caller on the
// sysop's request, in the script language of the co-sysop. A keystroke of
// the caller asks whether to halt the story, and then whether to leave the
// chat altogether.
#pragma once

namespace gabby {

// Plays the story and returns to the chat: at its end, when the sysop
// presses a key, or when the caller halts it. Ends the session when the
// caller chooses to leave.
void RunStoryBox();

// A yes/no question to the caller, " (Y/n)" with defaultMark 32 (yes is the
// default) or " (y/N)" with 0, answered with Y, N or Enter. Without a caller
// to answer (test mode) the default is taken; a lost caller ends the session.
bool AskCallerYesNo(int defaultMark);

}  // namespace gabby
