#pragma once
// The frame-rate overlay: counts drawn frames, averages them into frames per second over at least one
// second, and prints the rate with the frame's triangle and draw-call counters at the top left of the
// logical screen through its own orthographic camera.

#include <cstdint>

class cCamera;

class cDebugManager {
public:
    // The overlay camera covers width x height from the origin, seen from 1000 units in front of it;
    // position is where the line is printed.
    cDebugManager(float width, float height, float zNear, float zFar, const float position[3]);
    virtual ~cDebugManager();
    cDebugManager(const cDebugManager&) = delete;
    cDebugManager& operator=(const cDebugManager&) = delete;

    // Every update, shown or not. Only Draw counts frames, so a hidden overlay's rate falls to 0.
    void UpdateFps(float dt);
    // Prints "FPS=..., tri: ..., dip: ..." with font 0; the depth state is left as it was found.
    void Draw();

    float GetFps() const { return m_fps; }
    int32_t GetFrameCount() const { return m_frameCount; }
    const cCamera& GetCamera() const { return *m_camera; }

private:
    cCamera* m_camera;
    float m_position[3];
    int32_t m_frameCount = 0;
    float m_time = 0.0f;
    float m_fps = 0.0f;
};
