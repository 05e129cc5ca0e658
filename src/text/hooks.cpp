#include "text/hooks.h"

#include <atomic>

namespace vt {
namespace {
std::atomic<DebugTraceFn> g_trace{nullptr};
std::atomic<KeyStuffFn> g_stuffer{nullptr};
}  // namespace

void installDebugTrace(DebugTraceFn fn) { g_trace.store(fn); }
void installKeyStuffer(KeyStuffFn fn) { g_stuffer.store(fn); }

void traceDebug(const char* text, const char* colour) {
  if (auto fn = g_trace.load()) fn(text, colour);
}

void stuffKey(int keyCode) {
  if (auto fn = g_stuffer.load()) fn(keyCode);
}

}  // namespace vt
