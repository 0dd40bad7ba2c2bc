#pragma once
// The browser's animation frames as the game's frame loop.

#include <functional>

namespace rf::web {

// The longest real time one frame is given, in seconds; a stall is not played.
constexpr double kLongestFrame = 0.25;

// Runs `frame(realDt)` once per animation frame of the browser from now on and
// returns at once (main() may then return; the page keeps the program alive).
// realDt is the real time since the previous frame in seconds, at most
// kLongestFrame, and 0 on the first frame and on the first one after a pause.
// Not called while the page is paused. The loop ends when `frame` returns false.
// The first frame tells the page that the game is on screen; files changed
// under kSaveFolder during a frame are flushed to disk at its end.
void RunFrameLoop(std::function<bool(double realDt)> frame);

// Mean milliseconds of main-thread time per frame call, over recent frames.
double FrameCostMs();
// Frame calls made so far.
long FramesRun();
// Milliseconds of main-thread time spent in frame calls so far: the cost of any stretch of frames
// is the difference of two readings over the difference of FramesRun().
double TotalFrameMs();

}  // namespace rf::web

extern "C" {
// For the page and the browser tests: FrameCostMs(), FramesRun() and TotalFrameMs().
double ragfight_frame_ms();
long ragfight_frames();
double ragfight_frame_ms_total();
}
