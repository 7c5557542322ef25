#pragma once
// Backend choice, made once per process: the real SDL2/OpenGL/POSIX backend, or the headless one
// (ZT_PLATFORM=headless) with scripted time, messages and input.

namespace platform {

enum class eBackend { Sdl, Headless };

eBackend GetBackend();
inline bool IsHeadless() {
    return GetBackend() == eBackend::Headless;
}

// Tests may switch the backend before any window exists.
void SetBackendForTests(eBackend backend);

} // namespace platform
