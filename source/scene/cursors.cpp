/*
 * Holds the one current cursor object as a plain pointer that owns nothing, initially null.
 */
#include "source/scene/cursors.h"

namespace {
cCursors* g_current = nullptr;
} // namespace

cCursors::~cCursors() {
    if (g_current == this)
        g_current = nullptr;
}

cCursors* cCursors::GetCurrent() {
    return g_current;
}

void cCursors::SetCurrent(cCursors* cursors) {
    g_current = cursors;
}
