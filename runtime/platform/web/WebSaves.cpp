/*
 * Each function forwards to a script stub that reads or calls the page's ragfightSaves object
 * afresh, so C++ keeps no copy of the save state.
 */
#include "runtime/platform/web/WebSaves.h"

#include <emscripten/emscripten.h>

namespace rf::web {
namespace {

EM_JS(int, JsSavesDurable, (), { return ragfightSaves.durable ? 1 : 0; });
EM_JS(int, JsSavesOwned, (), { return ragfightSaves.owner ? 1 : 0; });
// null is tested first because it is falsy: without that, "not known" would come out as 0, a plain
// no.
EM_JS(int, JsSavesPersistent, (), {
  return ragfightSaves.persistent === null ? -1 : (ragfightSaves.persistent ? 1 : 0);
});
EM_JS(void, JsAskPersistentSaves, (), { ragfightSaves.askPersistence(); });
EM_JS(void, JsFlushSaves, (), { ragfightSaves.flush(); });
EM_JS(int, JsSavesFlushed, (), { return ragfightSaves.flushed; });

}  // namespace

bool SavesDurable() { return JsSavesDurable() != 0; }
bool SavesOwned() { return JsSavesOwned() != 0; }
int SavesPersistent() { return JsSavesPersistent(); }
void AskPersistentSaves() { JsAskPersistentSaves(); }
void FlushSaves() { JsFlushSaves(); }
int SavesFlushed() { return JsSavesFlushed(); }

}  // namespace rf::web
