// File-error capture. Opening, creating and closing a file never stop the
// program; their failures are collected here and looked at by the caller
// right after the operation.
#pragma once

#include <cstdint>

namespace gabby {

// Takes the platform's result of the last file operation (clearing it there)
// and keeps it in hostIoError when it is an error and no earlier error is
// waiting. A later error never replaces an earlier one.
void NoteIoError();

// The waiting error (0 for none); it is cleared.
uint16_t TakeIoError();

// NoteIoError, then TakeIoError: the error of the operation just done, or of
// an earlier one still waiting. Non-zero means failure.
uint16_t LastIoError();

}  // namespace gabby
