/*
 * Forwards the save calls to the page's ragfightSaves object, which must exist before the first
 * call; no save state is kept in C++.
 */
#include "runtime/platform/web/WebSaves.h"

#include <emscripten/emscripten.h>

namespace rf::web {
namespace {

EM_JS(int, JsSavesDurable, (), { return ragfightSaves.durable ? 1 : 0; });
EM_JS(void, JsFlushSaves, (), { ragfightSaves.flush(); });
EM_JS(int, JsSavesFlushed, (), { return ragfightSaves.flushed; });

}  // namespace

bool SavesDurable() { return JsSavesDurable() != 0; }
void FlushSaves() { JsFlushSaves(); }
int SavesFlushed() { return JsSavesFlushed(); }

}  // namespace rf::web
