// A copy at a printer's pace: the demo's printer command passes the report on no faster than a
// slow printer takes it, so that the percentage and Esc can be watched while the report prints.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace demo {

// The time a paced copy keeps: the real one sleeps, a test's one only moves its hands.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual std::chrono::nanoseconds Now() = 0;
  // Returns once Now() has reached `when` (at once when it has).
  virtual void SleepUntil(std::chrono::nanoseconds when) = 0;
};

// The steady clock of the machine.
class RealPaceClock : public PaceClock {
 public:
  std::chrono::nanoseconds Now() override;
  void SleepUntil(std::chrono::nanoseconds when) override;
};

// The most bytes passed on at a time: a twentieth of a second's worth, at least one byte.
size_t PacePiece(uint64_t bytes_per_second);

// Reads descriptor `in` to its end and writes every byte unchanged to descriptor `out`, piece by
// piece, never more than one piece ahead of `bytes_per_second` since the start. True at the end
// of the input; false, with the failing call and its error in *error, when a read or a write
// fails.
bool PacedCopy(int in, int out, uint64_t bytes_per_second, PaceClock& clock, std::string* error);

}  // namespace demo
