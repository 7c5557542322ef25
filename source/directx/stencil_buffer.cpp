#include "source/directx/stencil_buffer.h"

#include "source/directx/graphics.h"

cStencilBuffer::cStencilBuffer() {
    // The device's surface is read and ours made in one piece with the entry: not across a reset.
    cDeviceObjectsLock hold;
    if (cGraphics::s_depthStencil) {
        m_width = cGraphics::s_depthStencil->GetWidth();
        m_height = cGraphics::s_depthStencil->GetHeight();
    }
    OnDeviceReset();
    AddDeviceObject(this);
}

cStencilBuffer::~cStencilBuffer() {
    cDeviceObjectsLock hold;
    RemoveDeviceObject(this);
    if (m_surface)
        m_surface->Release();
    m_surface = nullptr;
}

void cStencilBuffer::OnDeviceLost() {
    // The device's own surface may already be gone after a failed reset: never hand over a released one.
    if (cGraphics::s_device && cGraphics::s_depthStencil)
        cGraphics::s_device->SetDepthStencil(cGraphics::s_depthStencil);
    if (m_surface)
        m_surface->Release();
    m_surface = nullptr;
}

void cStencilBuffer::OnDeviceReset() {
    if (!m_surface && cGraphics::s_device && m_width && m_height)
        m_surface = cGraphics::s_device->CreateDepthStencil(m_width, m_height);
}

void cStencilBuffer::Clear() {
    if (cGraphics::s_device)
        cGraphics::s_device->Clear(platform::kClearDepth, 0, 1.0f, 0);
}
