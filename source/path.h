#pragma once

// A polyline walked by arc length. Point i describes the stretch from point i-1 to point i:
// `start` is the path length at point i-1 and `end` the length at point i (0 and 0 for the first
// point), so the last point's `end` is the total length. A looped path always ends with a closing
// copy of its first point.

#include "source/vector3d.h"

#include <vector>

struct sPathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    cVector3d Position() const { return cVector3d(x, y, z); }
};

class cPath {
public:
    explicit cPath(bool looped = false) : m_looped(looped) {}

    bool IsLooped() const { return m_looped; }
    // Removes every point; the looped flag stays.
    void Clear() { m_points.clear(); }
    void AddPoint(const cVector3d& p);

    // The point at `distance` along the path. On a looped path the distance is first wrapped into
    // 0..total and written back (negative distances count back from the end; a non-finite distance
    // becomes 0). Past either end of an open path, and on an empty path, out is the last point or
    // (0, 0, 0).
    cVector3d& Evaluate(cVector3d& out, float& distance) const;

    float GetLength() const { return m_points.empty() ? 0.0f : m_points.back().end; }
    const std::vector<sPathPoint>& GetPoints() const { return m_points; }

private:
    std::vector<sPathPoint> m_points;
    bool m_looped;
};
