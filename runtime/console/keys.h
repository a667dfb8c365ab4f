// The program's key codes, as the keyboards this program was first written for deliver them.
#pragma once

namespace console::key {

inline constexpr int kNone = 0;
inline constexpr int kHome = 1;
inline constexpr int kPgDn = 3;  // also Ctrl-C: ends a form
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDel = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kPgUp = 18;
inline constexpr int kLeft = 19;
inline constexpr int kIns = 22;
inline constexpr int kCtrlEnd = 23;
inline constexpr int kDown = 24;
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlPgUp = 31;
// F2..F10 are -1..-9.
constexpr int F(int n) { return n == 1 ? kF1 : -(n - 1); }
inline constexpr int kF3 = -2;
inline constexpr int kF8 = -7;
// Ctrl-A..Ctrl-Z are 1..26 (but where the terminal's settings make Ctrl-Z and Ctrl-\ the stop
// and quit keys, they stop and quit the program instead).
constexpr int Ctrl(char letter) { return letter - 'A' + 1; }

}  // namespace console::key
