#include "hostkit/hostkit_startup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostkit/host_parameters.h"
#include "hostkit/hostkit_state.h"
#include "hostkit/timing.h"
#include "platform/platform.h"

namespace gabby {

namespace {

// The banner's last line, stored shifted so that it does not stand in the
// program file as plain text: each byte is the character's code plus its
// position (1 to 46).
constexpr std::array<uint8_t, 46> kHiddenText = {
    0x29, 0x65, 0x2C, 0x24, 0x4D, 0x75, 0x7A, 0x7C, 0x54, 0x73, 0x7F, 0x46,
    0x2D, 0x82, 0x77, 0x75, 0x31, 0x54, 0x55, 0x67, 0x35, 0x7C, 0x80, 0x84,
    0x7E, 0x3A, 0x7C, 0x7F, 0x80, 0x83, 0x92, 0x93, 0x41, 0x91, 0x89, 0x44,
    0x6C, 0x67, 0x69, 0x6A, 0x82, 0x57, 0x7F, 0x6D, 0x79, 0x79,
};

constexpr uint16_t kBannerYear = 1988;
constexpr uint8_t kBannerMonth = 4;
constexpr uint8_t kBannerDay = 4;
constexpr uint16_t kBannerPauseMs = 1000;

}  // namespace

void HostKitStartUp() {
  hostKit.hostIoError = 0;

  const DosDate today = Plat().Date();
  if (today.year != kBannerYear || today.month != kBannerMonth || today.day != kBannerDay) return;

  TextScreen& console = Plat().console;
  console.WriteLine("");
  // E0h is the alpha of code page 437.
  console.WriteLine(std::string("HostKit Version ") + "0.01" + '\xE0' +
                    " For OPUS V1.0x or 1.10 (CTL-Version " +
                    std::to_string(kHostParameterVersion) + ")");
  console.WriteLine("");
  std::string hidden;
  for (std::size_t i = 0; i < kHiddenText.size(); ++i) {
    hidden += static_cast<char>(kHiddenText[i] - (i + 1));
  }
  console.Write(hidden);
  console.WriteLine("");
  console.WriteLine("");
  DelayMs(kBannerPauseMs);
}

}  // namespace gabby
