/*
 * Turns touch events and, on request, left-button mouse drags on the canvas into one stream of
 * finger changes. The two callbacks scale positions to drawing-buffer pixels and pass each change
 * to Apply, which updates the shared finger list and then calls the sink. A sink that reads
 * Touches() therefore already sees the new state.
 */
#include "runtime/platform/web/WebTouch.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

namespace rf::web {
namespace {

std::function<void(const TouchEvent&)> touchSink;
std::vector<TouchPoint> touches;
bool touchSeen = false;
bool mouseFollowed = false;
bool mouseDown = false;

// The list holds one entry per id: a Down for an id already present moves that entry instead of
// adding a second, and an Up for an unknown id is dropped before it reaches the sink.
void Apply(const TouchEvent& event) {
  auto found = std::find_if(touches.begin(), touches.end(),
                            [&](const TouchPoint& t) { return t.id == event.id; });
  if (event.phase == TouchPhase::Up) {
    if (found == touches.end()) return;
    touches.erase(found);
  } else if (found != touches.end()) {
    found->x = event.x;
    found->y = event.y;
  } else if (event.phase == TouchPhase::Down) {
    touches.push_back(TouchPoint{event.id, event.x, event.y});
  } else {
    return;  // a move of a finger that never came down here
  }
  if (touchSink) touchSink(event);
}

EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* event, void*) {
  touchSeen = true;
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
    // CSS pixels become drawing-buffer pixels: targetX 100 at a ratio of 2 gives x = 200.
    Apply(TouchEvent{phase, static_cast<int>(touch.identifier),
                     static_cast<float>(touch.targetX) * ratio,
                     static_cast<float>(touch.targetY) * ratio});
  }
  // Consumed: no scrolling, zooming or emulated mouse events after it.
  return EM_TRUE;
}

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void*) {
  // A mouse move also reports button 0, so this turns away only presses and releases of the other
  // buttons.
  if (event->button != 0) return EM_FALSE;
  TouchPhase phase = TouchPhase::Move;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    phase = TouchPhase::Down;
    mouseDown = true;
  } else if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) {
    // A release counts only after a press seen here, so each mouse Up has its Down.
    if (!mouseDown) return EM_FALSE;
    phase = TouchPhase::Up;
    mouseDown = false;
  } else if (!mouseDown) {
    return EM_FALSE;
  }
  const float ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
  Apply(TouchEvent{phase, kMouseFinger, static_cast<float>(event->targetX) * ratio,
                   static_cast<float>(event->targetY) * ratio});
  return EM_TRUE;
}

}  // namespace

void InstallTouch(std::function<void(const TouchEvent&)> sink, bool withMouse) {
  // Stored before the callbacks are registered, so the first event already finds its sink.
  touchSink = std::move(sink);
  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  mouseFollowed = withMouse;
  if (withMouse) {
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  }
}

// This is the live list, not a copy: later events change it and can invalidate iterators into it.
const std::vector<TouchPoint>& Touches() { return touches; }

bool TouchSeen() { return touchSeen; }

bool MouseFollowed() { return mouseFollowed; }

}  // namespace rf::web
