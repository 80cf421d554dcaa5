#pragma once

#include <optional>

// The state of the keyboard's lock keys as the windowing system tells it. Qt has no portable call
// for it: on X11 the keyboard extension's indicator is read; where the platform does not tell it
// (Wayland, the offscreen platform of the tests, a build without the X11 headers) the state is
// unknown (nullopt), never guessed.
namespace KeyboardLocks {

std::optional<bool> numLock();

} // namespace KeyboardLocks
