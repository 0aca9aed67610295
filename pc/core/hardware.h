// The hardware facts that the programs' face (pc.h) and the machine behind
// it both need: the size of the mode 13h screen and the I/O ports the
// machine decodes. Kept apart so that the machine does not include the face.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kFrameBytes = 64000;

// I/O ports the machine decodes.
inline constexpr std::uint16_t kPortKeyboardData = 0x60;  // read: latest scan code
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;

}  // namespace pc
