#pragma once
// The two places where the text helpers reach beyond plain values: a trace line on the debug
// console and a key put into the keyboard's type-ahead buffer. Both belong to layers above this
// one (the debug console and the GUI), which install their entry points at start; until then a
// trace goes nowhere and a stuffed key is dropped. The entry points are plain function pointers,
// set and read atomically, so a worker thread may trace while the GUI installs its console.

namespace vt {

using DebugTraceFn = void (*)(const char* text, const char* colour);
using KeyStuffFn = void (*)(int keyCode);

void installDebugTrace(DebugTraceFn fn);
void installKeyStuffer(KeyStuffFn fn);

// Calls the installed entry point, if any.
void traceDebug(const char* text, const char* colour);
void stuffKey(int keyCode);

}  // namespace vt
