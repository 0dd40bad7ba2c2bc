/*
 * Turns the browser's touch and mouse events on the canvas into one stream of TouchEvents for a
 * single sink. InstallTouch stores the sink and then registers the two callbacks, which scale
 * positions to drawing-buffer pixels and call it directly. The mouse poses as one more finger that
 * exists only while its left button is held.
 */
#include "web/glue/WebTouch.h"

#include <emscripten/html5.h>

#include <utility>

namespace rf::web {
namespace {

std::function<void(const TouchEvent&)> touchSink;
// True between a left press on the canvas and its release; without it, hovering would look like a
// moving finger.
bool mouseDown = false;

EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* event, void*) {
  if (!touchSink) return EM_FALSE;
  // Stays Move unless the event type below says otherwise.
  TouchPhase phase = TouchPhase::Move;
  if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) phase = TouchPhase::Down;
  if (eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
    phase = TouchPhase::Up;
  }
  const float ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    // The list holds every finger on the screen; only the changed ones matter.
    if (!touch.isChanged) continue;
    touchSink(TouchEvent{phase, static_cast<int>(touch.identifier),
                         static_cast<float>(touch.targetX) * ratio,
                         static_cast<float>(touch.targetY) * ratio});
  }
  // Consumed: no scrolling, zooming or emulated mouse events after it.
  return EM_TRUE;
}

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void*) {
  // Move events also report button 0, so they pass this check and mouseDown decides about them.
  if (!touchSink || event->button != 0) return EM_FALSE;
  TouchPhase phase = TouchPhase::Move;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    phase = TouchPhase::Down;
    mouseDown = true;
  } else if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) {
    // A release whose press began outside the canvas would otherwise send an Up with no Down
    // before it.
    if (!mouseDown) return EM_FALSE;
    phase = TouchPhase::Up;
    mouseDown = false;
  } else if (!mouseDown) {
    return EM_FALSE;
  }
  const float ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
  touchSink(TouchEvent{phase, kMouseFinger, static_cast<float>(event->targetX) * ratio,
                       static_cast<float>(event->targetY) * ratio});
  return EM_TRUE;
}

}  // namespace

void InstallTouch(std::function<void(const TouchEvent&)> sink) {
  // Stored before the callbacks are registered, so the first event already finds it.
  touchSink = std::move(sink);
  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback("#canvas", nullptr, EM_TRUE, OnMouse);
}

}  // namespace rf::web
