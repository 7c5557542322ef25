#pragma once
// A fixed-function light that holds one of four light slots while enabled and mirrors itself into the
// light arrays the effects read.

#include <cstdint>

#include "platform/gpu.h"
#include "source/color.h"
#include "source/directx/graphics_object.h"
#include "source/matrix.h"

class cLight : public cDirectXGraphicsObject {
public:
    static constexpr uint32_t kSlots = 4;

    // A white point light of range 1000 without a slot.
    cLight();
    ~cLight() override;

    void SetDiffuse(const sColor& colour);
    void SetAmbient(const sColor& colour);
    void SetSpecular(const sColor& colour);
    // Position from the translation row, direction from the third row.
    void SetTransform(const cMatrix& m);
    // 0 point, 1 spot, anything else directional.
    void SetType(int type);
    // Takes the lowest free slot (nothing happens when all four are held) and uploads the light; again
    // while holding a slot, uploads the changed light.
    void Enable();
    void Disable();

    int32_t GetSlot() const { return m_slot; }
    const platform::sGpuLight& GetRecord() const { return m_light; }

    // Process-wide light state.
    static cLight* s_slots[kSlots];
    static uint32_t s_enabledCount;
    static float s_positions[kSlots][4];
    static float s_colors[kSlots][4];

private:
    int32_t m_slot = -1;
    platform::sGpuLight m_light;
};
