#pragma once
// Hands every message the window has waiting to its handlers, as the application's loop does between frames.

#include "platform/window.h"

namespace test {

inline void PumpMessages() {
    platform::sMessage message;
    while (platform::PeekMessage(message) && platform::GetMessage(message)) {
        platform::TranslateMessage(message);
        platform::DispatchMessage(message);
    }
}

} // namespace test
