/*
 * Moves the platform's file errors into hostIoError, where the first one waits until taken;
 * LastIoError notes before it takes, so the newest counts too.
 */
#include "hostkit/io_errors.h"

#include "hostkit/hostkit_state.h"
#include "platform/platform.h"

namespace gabby {

void NoteIoError() {
  const uint16_t result = Plat().Files().TakeIoResult();
  if (result > 0 && hostKit.hostIoError == 0) hostKit.hostIoError = result;
}

uint16_t TakeIoError() {
  const uint16_t error = hostKit.hostIoError;
  hostKit.hostIoError = 0;
  return error;
}

uint16_t LastIoError() {
  NoteIoError();
  return TakeIoError();
}

}  // namespace gabby
