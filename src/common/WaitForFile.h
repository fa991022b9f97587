#pragma once
// Waiting for a file that another program (a CAD program, a macro) writes:
// first a sleeping polling loop, then, unless the caller wants a silent
// time-out, the wait dialog, which checks the file once a second until it
// appears or the user gives up ("Przerwij").
#include <string>

namespace velmora {

enum class WaitFileMode {
  Exists = 1,    // the file's existence is enough (polled every 10 ms)
  HasContent = 2 // the file must exist and not be empty (polled every 700 ms)
};

enum class WaitMode {
  CheckOnce = 0,       // one check, then the wait dialog
  DialogAfterLoop = 1, // poll until the time is up; the dialog waits off screen
                       // until the same time has passed again, then shows itself
  Silent = 2,          // poll until the time is up, then give up without a dialog
};

// Results: 0 time-out or abort, 1 the file exists (Exists), 2 the file has content.
inline constexpr int kWaitGivenUp = 0;
inline constexpr int kWaitFileExists = 1;
inline constexpr int kWaitFileHasContent = 2;

// The state and rules of the wait dialog, without the window: the desktop
// program's dialog shows Label() under Caption(), starts off screen when
// StartsOffScreen(), calls Tick() from its one-second timer, moves back on
// screen when OffScreen() turns false, and closes with the result Tick()
// returns once it is not 0. Closing it any other way gives 0.
class WaitFileWatch {
 public:
  WaitFileWatch(std::string path, WaitFileMode mode, std::string infoText, WaitMode waitMode,
                int seconds, std::string timeOutText);

  bool StartsOffScreen() const { return waitMode_ == WaitMode::DialogAfterLoop; }
  bool OffScreen() const { return offScreen_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Label() const { return label_; }
  bool TimedOut() const { return timedOut_; }
  int Ticks() const { return ticks_; }

  // One second has passed: counts it, applies the time-out texts when the
  // time is up, and checks the file. Returns 1 or 2 when the dialog should
  // close with that result, 0 to go on waiting.
  int Tick();

 private:
  std::string path_;
  WaitFileMode mode_;
  WaitMode waitMode_;
  int seconds_;
  std::string timeOutText_;
  std::string caption_;
  std::string label_;
  bool offScreen_;
  bool timedOut_ = false;
  int ticks_ = 0;
};

// The window part of the wait, implemented by the desktop program: shows the
// dialog modally (translated) and returns the result it closed with.
class WaitDialog {
 public:
  virtual ~WaitDialog() = default;
  virtual int ShowModal(WaitFileWatch& watch) = 0;
};

// The wait dialog of the program (nullptr until the desktop program sets one:
// without a dialog a wait that would show it gives up with 0).
WaitDialog* ProgramWaitDialog();
void SetProgramWaitDialog(WaitDialog* dialog);

// Checks the file as the wait does: 1 (Exists mode) or 2 (content found), else 0.
int CheckAwaitedFile(const std::string& path, WaitFileMode mode);

// Waits for the file (see above). `dialog` nullptr means ProgramWaitDialog().
int WaitForFile(const std::string& path, WaitFileMode mode, const std::string& infoText,
                WaitMode waitMode, int seconds, const std::string& timeOutText,
                WaitDialog* dialog = nullptr);

}  // namespace velmora
