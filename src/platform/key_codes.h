#pragma once

#include <cstdint>

namespace kagami {

// Keyboard key codes of the engine's 256-entry key state: the PC keyboard's set-1 scan codes,
// with 0xE0-prefixed keys at code | 0x80. The platform maps its own key events onto these.
namespace key {
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02;
constexpr uint8_t k2 = 0x03;
constexpr uint8_t k3 = 0x04;
constexpr uint8_t k4 = 0x05;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kReturn = 0x1C;
constexpr uint8_t kLeftCtrl = 0x1D;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kKeypad9 = 0x49;
constexpr uint8_t kKeypad3 = 0x51;
constexpr uint8_t kKeypadEnter = 0x9C;
constexpr uint8_t kRightCtrl = 0x9D;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kUp = 0xC8;
constexpr uint8_t kPageUp = 0xC9;
constexpr uint8_t kLeft = 0xCB;
constexpr uint8_t kRight = 0xCD;
constexpr uint8_t kDown = 0xD0;
constexpr uint8_t kPageDown = 0xD1;
} // namespace key

} // namespace kagami
