/*
 * Holds a light's description and places it in one of the shared device slots while it is enabled.
 * The setters change only the stored record; the device and the arrays for the effects see a
 * change at the next Enable. The static slot table and count are shared by the lights, and Enable
 * and Disable keep them in step with each light's own slot number.
 */
#include "source/directx/light.h"

#include "source/directx/graphics.h"

cLight* cLight::s_slots[cLight::kSlots] = {};
uint32_t cLight::s_enabledCount = 0;
float cLight::s_positions[cLight::kSlots][4] = {};
float cLight::s_colors[cLight::kSlots][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};

cLight::cLight() {
    m_light = platform::sGpuLight();
    m_light.type = platform::kLightPoint;
    m_light.diffuse = m_light.specular = m_light.ambient = platform::sGpuColor{1, 1, 1, 1};
    m_light.direction[2] = 0.0f;
    m_light.attenuation0 = 1.0f;
    m_light.range = 1000.0f;
}

cLight::~cLight() {
    // Without this the slot table would keep a pointer to a destroyed light and its slot would
    // stay taken.
    Disable();
}

void cLight::SetDiffuse(const sColor& c) {
    m_light.diffuse = platform::sGpuColor{c.r, c.g, c.b, c.a};
}

void cLight::SetAmbient(const sColor& c) {
    m_light.ambient = platform::sGpuColor{c.r, c.g, c.b, c.a};
}

void cLight::SetSpecular(const sColor& c) {
    m_light.specular = platform::sGpuColor{c.r, c.g, c.b, c.a};
}

void cLight::SetTransform(const cMatrix& m) {
    m_light.position[0] = m.m[3][0];
    m_light.position[1] = m.m[3][1];
    m_light.position[2] = m.m[3][2];
    m_light.direction[0] = m.m[2][0];
    m_light.direction[1] = m.m[2][1];
    m_light.direction[2] = m.m[2][2];
}

void cLight::SetType(int type) {
    m_light.type = type == 0   ? platform::kLightPoint
                   : type == 1 ? platform::kLightSpot
                               : platform::kLightDirectional;
}

void cLight::Enable() {
    // A light that already has a slot skips the search, so enabling it again only uploads its
    // record and does not count it twice.
    if (m_slot < 0) {
        int32_t free = -1;
        // The loop ends at the first empty slot because finding one makes the number non-negative.
        for (uint32_t i = 0; i < kSlots && free < 0; ++i) {
            if (!s_slots[i])
                free = static_cast<int32_t>(i);
        }
        if (free < 0)
            return; // all four held: this light stays unlit
        m_slot = free;
        s_slots[free] = this;
        ++s_enabledCount;
    }
    if (cGraphics::s_shadersAvailable) {
        float* position = s_positions[m_slot];
        position[0] = m_light.position[0];
        position[1] = m_light.position[1];
        position[2] = m_light.position[2];
        position[3] = 1.0f;
        float* colour = s_colors[m_slot];
        colour[0] = m_light.diffuse.r;
        colour[1] = m_light.diffuse.g;
        colour[2] = m_light.diffuse.b;
        colour[3] = m_light.diffuse.a;
    }
    if (cGraphics::s_device) {
        cGraphics::s_device->SetLight(static_cast<uint32_t>(m_slot), m_light);
        cGraphics::s_device->EnableLight(static_cast<uint32_t>(m_slot), true);
    }
}

void cLight::Disable() {
    if (m_slot < 0)
        return;
    // The device call and the table entry both need the slot number, so it is reset to -1 only
    // after them.
    if (cGraphics::s_device)
        cGraphics::s_device->EnableLight(static_cast<uint32_t>(m_slot), false);
    s_slots[m_slot] = nullptr;
    m_slot = -1;
    --s_enabledCount;
}
