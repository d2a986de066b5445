// How the co-sysop converses: the caller's answer to a question or a wait,
// the REPLY lines that compare it, and the jumps to labels.
//
//   [QUESTION]Do you like pizza?
//   [REPLY][YES]Me too! [GOTO][PIZZA]   tried in order; the first match
//   [REPLY][DEFAULT]Oh well.            types its text, then jumps, or
//   [ENDQUESTION]                       goes on after this line
//
// A label is a bracketed word that is no keyword, found by its text: the
// first line holding it where it counts (script/script_language.h) is where the
// script goes on, after typing what follows the label on that line.
#pragma once

#include <string_view>

#include "cosysop/script_run.h"

namespace gabby {

// Fills callerReply: the caller's words up to CR (then a 1 s pause), a key
// at the console, or 3 to 4 quiet seconds on the whole-second clock.
void ReadCallerAnswer(ScriptRun& run);
// The REPLY keyword once its word is in workText and the response line in
// scriptLine: follows the response when the word matches the answer.
void CompareReply(ScriptRun& run);
// Types the response, then jumps to its [GOTO] label or skips to the end
// of the question block.
void FollowReply(ScriptRun& run);
// Reads lines until one holds target; types what follows it there. No such
// line before the script ends is error 6.
void SkipToMarker(ScriptRun& run, std::string_view target);
// Reads the script again from its start up to the label's line.
void JumpToLabel(ScriptRun& run, std::string_view label);

}  // namespace gabby
