#include "runtime/platform/web/WebPage.h"

#include "runtime/platform/web/WebSaves.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace rf::web {
namespace {

bool paused = false;
bool started = false;
int canvasWidth = 0;
int canvasHeight = 0;
std::function<void(bool)> pauseHandler;

// Every OpenAL context of Emscripten's Web Audio backend: suspended while the
// page is hidden, resumed inside the player's tap (which is what unlocks sound
// on phones). Games without sound have no AL object at all.
EM_JS(void, SetAudioRunning, (int running), {
  if (typeof AL == 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var ctx = AL.contexts[id];
    if (!ctx || !ctx.audioCtx) continue;
    if (running) ctx.audioCtx.resume(); else ctx.audioCtx.suspend();
  }
});

EM_JS(void, PageFirstFrame, (), {
  if (window.ragfightPage) window.ragfightPage.firstFrame();
});

EM_JS(void, PageNotice, (const char* text), {
  var message = UTF8ToString(text);
  if (window.ragfightPage) window.ragfightPage.notice(message); else console.log(message);
});

// Insets as [left, top, right, bottom] in CSS pixels, from the page's probe
// element padded by env(safe-area-inset-*).
EM_JS(int, PageSafeInset, (int side), {
  if (!window.ragfightPage) return 0;
  return Math.round(window.ragfightPage.safeArea()[side] * (window.devicePixelRatio || 1));
});

// Copies the parameter's value into `out` (at most size - 1 bytes and a terminator); returns
// its full length in bytes, or -1 when the address has no such parameter.
EM_JS(int, PageSearchParameter, (const char* name, char* out, int size), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return -1;
  stringToUTF8(value, out, size);
  return lengthBytesUTF8(value);
});

}  // namespace

void InitPage() {
  UpdateCanvasSize();
}

int CanvasWidth() { return canvasWidth; }
int CanvasHeight() { return canvasHeight; }
double PixelRatio() { return emscripten_get_device_pixel_ratio(); }

SafeArea SafeInsets() {
  return SafeArea{PageSafeInset(0), PageSafeInset(1), PageSafeInset(2), PageSafeInset(3)};
}

bool UpdateCanvasSize() {
  double cssWidth = 0;
  double cssHeight = 0;
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  const double ratio = PixelRatio();
  const int width = static_cast<int>(cssWidth * ratio + 0.5);
  const int height = static_cast<int>(cssHeight * ratio + 0.5);
  // Something else may have set the drawing buffer since (the browser's GLFW does when it
  // makes its window): the element's own size is checked too.
  int elementWidth = 0;
  int elementHeight = 0;
  emscripten_get_canvas_element_size("#canvas", &elementWidth, &elementHeight);
  const bool changed = width != canvasWidth || height != canvasHeight;
  canvasWidth = width;
  canvasHeight = height;
  if (elementWidth != width || elementHeight != height) {
    emscripten_set_canvas_element_size("#canvas", width, height);
  }
  return changed;
}

bool Paused() { return paused; }
bool Started() { return started; }

void SetPauseHandler(std::function<void(bool)> handler) { pauseHandler = std::move(handler); }

std::string PageParameter(const char* name) {
  std::string value(64, '\0');
  int length = PageSearchParameter(name, value.data(), static_cast<int>(value.size()) + 1);
  if (length < 0) return {};
  if (length > static_cast<int>(value.size())) {
    value.assign(static_cast<size_t>(length), '\0');
    length = PageSearchParameter(name, value.data(), length + 1);
  }
  value.resize(static_cast<size_t>(length));
  return value;
}

void NotifyFirstFrame() { PageFirstFrame(); }

void Notice(const char* text) { PageNotice(text); }

}  // namespace rf::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void ragfight_set_paused(int value) {
  const bool pause = value != 0;
  if (pause == rf::web::paused) return;
  rf::web::paused = pause;
  // Hidden pages may be closed without another chance to write.
  if (pause) rf::web::FlushSaves();
  if (rf::web::started) rf::web::SetAudioRunning(pause ? 0 : 1);
  if (rf::web::pauseHandler) rf::web::pauseHandler(pause);
}

EMSCRIPTEN_KEEPALIVE void ragfight_start() {
  rf::web::started = true;
  // Browsers grant lasting storage only after the player has interacted with the page.
  rf::web::AskPersistentSaves();
  if (!rf::web::paused) rf::web::SetAudioRunning(1);
}

}
