// USB HID keyboard usage IDs (usage page 07h) of the keys the PC's key maps
// know: the physical key positions, independent of the layout. SDL's
// scancodes have these same values, and a browser's key codes map onto them,
// so every front end shares one key map.
#pragma once

namespace pc::hid {

// The letters run A..Z and the digits 1..9 then 0, each without gaps.
inline constexpr int kA = 0x04;
inline constexpr int kZ = 0x1D;
inline constexpr int kDigit1 = 0x1E;
inline constexpr int kDigit0 = 0x27;
inline constexpr int kReturn = 0x28;
inline constexpr int kEscape = 0x29;
inline constexpr int kBackspace = 0x2A;
inline constexpr int kTab = 0x2B;
inline constexpr int kSpace = 0x2C;
inline constexpr int kMinus = 0x2D;
inline constexpr int kEquals = 0x2E;
inline constexpr int kLeftBracket = 0x2F;
inline constexpr int kRightBracket = 0x30;
inline constexpr int kBackslash = 0x31;
inline constexpr int kNonUsHash = 0x32;
inline constexpr int kSemicolon = 0x33;
inline constexpr int kApostrophe = 0x34;
inline constexpr int kGrave = 0x35;
inline constexpr int kComma = 0x36;
inline constexpr int kPeriod = 0x37;
inline constexpr int kSlash = 0x38;
inline constexpr int kCapsLock = 0x39;
inline constexpr int kF1 = 0x3A;
inline constexpr int kF5 = 0x3E;
inline constexpr int kF8 = 0x41;
inline constexpr int kF9 = 0x42;
inline constexpr int kF10 = 0x43;
inline constexpr int kF11 = 0x44;
inline constexpr int kF12 = 0x45;
inline constexpr int kPrintScreen = 0x46;
inline constexpr int kScrollLock = 0x47;
inline constexpr int kPause = 0x48;
inline constexpr int kInsert = 0x49;
inline constexpr int kHome = 0x4A;
inline constexpr int kPageUp = 0x4B;
inline constexpr int kDelete = 0x4C;
inline constexpr int kEnd = 0x4D;
inline constexpr int kPageDown = 0x4E;
inline constexpr int kRight = 0x4F;
inline constexpr int kLeft = 0x50;
inline constexpr int kDown = 0x51;
inline constexpr int kUp = 0x52;
inline constexpr int kNumLock = 0x53;
inline constexpr int kKeypadDivide = 0x54;
inline constexpr int kKeypadMultiply = 0x55;
inline constexpr int kKeypadMinus = 0x56;
inline constexpr int kKeypadPlus = 0x57;
inline constexpr int kKeypadEnter = 0x58;
inline constexpr int kKeypad1 = 0x59;
inline constexpr int kKeypad2 = 0x5A;
inline constexpr int kKeypad3 = 0x5B;
inline constexpr int kKeypad4 = 0x5C;
inline constexpr int kKeypad5 = 0x5D;
inline constexpr int kKeypad6 = 0x5E;
inline constexpr int kKeypad7 = 0x5F;
inline constexpr int kKeypad8 = 0x60;
inline constexpr int kKeypad9 = 0x61;
inline constexpr int kKeypad0 = 0x62;
inline constexpr int kKeypadPeriod = 0x63;
inline constexpr int kNonUsBackslash = 0x64;
inline constexpr int kApplication = 0x65;
inline constexpr int kLeftCtrl = 0xE0;
inline constexpr int kLeftShift = 0xE1;
inline constexpr int kLeftAlt = 0xE2;
inline constexpr int kLeftGui = 0xE3;
inline constexpr int kRightCtrl = 0xE4;
inline constexpr int kRightShift = 0xE5;
inline constexpr int kRightAlt = 0xE6;
inline constexpr int kRightGui = 0xE7;

}  // namespace pc::hid
