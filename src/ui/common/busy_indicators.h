#pragma once
// Three small animations that tell the user a job is running: the turning hourglass pointer
// (HOURGLASSCURSOR, HourGlass, SETPOINTER), the turning hourglass in an icon control
// (HourGlassIcon) and the general animation of a control or a window's pointer (Animation, the
// printing indicator's).
//
// Each steps through a fixed list of picture resources at a fixed pace. The steps run on the GUI
// thread from a timer (a job on the GUI thread keeps them moving by letting events run, as the
// progress bar's increment does); `advance` is one step, so tests can drive the frames by hand.
// Stop requests and statuses are atomic and may come from any thread. A frame whose picture is
// missing leaves the previous picture on screen.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <vector>

class QTimer;

namespace vt {

// The number that stands for the standard arrow pointer.
inline constexpr int kArrowPointer = 2;

// Sets pointer resource `nPointer` on the parent of `oWindow` and on the windows below it, down
// to the fourth level under the parent; deeper windows keep theirs. The arrow (2) gives each
// window back the pointer it had before. A window without a parent (or none at all, the desktop)
// stands for the whole application: every top-level window and four levels below it.
void SETPOINTER(QWidget* oWindow, int nPointer = kArrowPointer);

// Base of the three: a frame timer on the GUI thread and a stop request.
class FrameAnimator : public QObject {
 public:
  explicit FrameAnimator(int frameMs);
  ~FrameAnimator() override;

  // Shows the first frame now and the next ones from the timer; nothing when already running.
  void Start();
  bool running() const;
  // One step of the run body: a frame, or the end when a stop was asked for.
  virtual void advance() = 0;

 protected:
  // Ends the run: no more steps.
  void finish();

 private:
  QTimer* timer_;
};

class HourGlass : public FrameAnimator {
 public:
  explicit HourGlass(QWidget* oParent);

  // Asks the run to end; the arrow comes back at the next step, which is due at once.
  void Stop();
  bool Active() const { return lIsActive; }
  void advance() override;

  // The pointer shown last (frame numbers from aImageList), for tests and callers that look.
  int frameShown() const;

  // Whether the object deletes itself once its run has ended (the process-wide one does).
  bool deleteWhenDone = false;

 protected:
  std::vector<int> aImageList{2301, 2302, 2303, 2304, 2305, 2306, 2308, 2308, 2310, 2311};
  QPointer<QWidget> oParent;
  bool desktop_ = false;
  int nFrameCount = 10;
  int nCurrentFrame = 0;
  std::atomic<bool> Terminated{false};
  std::atomic<bool> lIsActive{true};
  int nDelay = 40;
};

// Turns the pointer of `oWindow`'s parent and its descendants into the turning hourglass (lOn) or
// stops it; one hourglass for the whole process. Returns lOn.
bool HOURGLASSCURSOR(QWidget* oWindow, bool lOn);
// The process-wide hourglass while one is kept (tests).
HourGlass* currentHourGlass();

class HourGlassIcon : public FrameAnimator {
 public:
  // `oParent` is an icon static (a QLabel showing a picture).
  explicit HourGlassIcon(QWidget* oParent);

  HourGlassIcon& Stop();
  int Status() const { return nStatus; }
  void advance() override;

  static constexpr int kRestIcon = 3212;
  // The icon shown last (tests).
  int frameShown() const { return shown_; }

 protected:
  std::vector<int> aImageList{3201, 3202, 3203, 3204, 3205, 3206, 3208,
                              3208, 3210, 3211, 3212, 3213, 3214, 3215};
  QPointer<QWidget> oParent;
  int nFrameCount = 14;
  int nCurrentFrame = 11;
  std::atomic<int> nStatus{1};

 private:
  int shown_ = 0;
};

class Animation : public FrameAnimator {
 public:
  // How a frame is shown: as the pointer of oXbp (0), as an icon control's picture with a
  // re-layout (3), as a bitmap control's picture (5); any other kind only keeps time.
  Animation(QWidget* oXbp, int nXbpType, std::vector<int> aImageList);

  void Stop() { Terminated = true; }
  void advance() override;
  void CheckTermination();

  int currentFrame() const { return nCurrentFrame; }
  bool stopAsked() const { return Terminated; }

  static constexpr const char* kSound = "Printing.Wav";

 protected:
  std::vector<int> aImageList;
  QPointer<QWidget> oXbp;
  int nXbpType = 0;
  int nCurrentFrame = 0;
  std::atomic<bool> Terminated{false};
};

// Shows picture `number` on a picture static (icon or bitmap); a missing picture changes nothing.
void setPictureCaption(QWidget* control, int number);

}  // namespace vt
