/*
 * Turns a visual's place in the draw order into a depth clear.
 */
#include "source/scene/clear_z_object.h"

#include "source/directx/stencil_buffer.h"

void cClearZVisual::Draw() {
    cStencilBuffer::Clear();
}
