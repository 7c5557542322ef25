#pragma once
// What another X client may do to the program's window, for tests of how the program meets it.

#include <string>

// Sends the drag-and-drop messages of a drag over the middle of `target`, naming as their source a window
// that has already gone (its program closed it mid-drag): the program asks the source for its types and
// answers it, and both requests fail. False with the reason in `error` when the display cannot be opened.
bool DragFromAGoneWindow(const std::string& display, unsigned long target, std::string& error);
