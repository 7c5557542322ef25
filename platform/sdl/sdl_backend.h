#pragma once
// Shared by the SDL-based parts of the layer (window, input, GPU). Internal to platform/.

#include <SDL.h>

#include "platform/window.h"

namespace platform::sdl {

// Initialises SDL's video (once); false when there is no display.
bool EnsureVideo();
SDL_Window* GetNativeWindow(WindowHandle window);

// Keyboard, mouse, text and joystick events bypass the window's message queue and go to the input side;
// window events go to both.
using EventObserver = void (*)(const SDL_Event& event, void* context);
void AddEventObserver(EventObserver observer, void* context);
void RemoveEventObserver(EventObserver observer, void* context);

} // namespace platform::sdl
