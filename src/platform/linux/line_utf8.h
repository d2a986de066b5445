// A caller whose terminal speaks UTF-8: a line in front of another that
// converts what passes, CP437 out to UTF-8 and UTF-8 in to CP437. It sits
// above the connection's own coding, so telnet's commands are taken out of
// the input before the conversion, and its escapes put into the output
// after it.
#pragma once

#include <memory>

#include "platform/linux/line.h"

namespace gabby {

std::unique_ptr<LineBackend> ConvertUtf8Line(std::unique_ptr<LineBackend> line);
// The line ConvertUtf8Line put in front of, handed back; the line itself
// when it converts nothing.
std::unique_ptr<LineBackend> StopConvertingUtf8(std::unique_ptr<LineBackend> line);

}  // namespace gabby
