#include "source/path.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Paths are also made on the loading thread.
uint64_t NextRevision() {
    static std::atomic<uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

sPathPoint MakePoint(const cVector3d& p, float start, float end) {
    sPathPoint point;
    point.x = p.x;
    point.y = p.y;
    point.z = p.z;
    point.start = start;
    point.end = end;
    return point;
}

} // namespace

cPath::cPath(bool looped) : m_revision(NextRevision()), m_looped(looped) {}

cPath::cPath(cPath&& other) noexcept
    : m_revision(other.m_revision), m_length(other.m_length), m_looped(other.m_looped),
      m_points(std::move(other.m_points)) {
    other.Clear();
}

cPath& cPath::operator=(cPath&& other) noexcept {
    if (this != &other) {
        m_points = std::move(other.m_points);
        m_length = other.m_length;
        m_revision = other.m_revision;
        m_looped = other.m_looped;
        other.Clear();
    }
    return *this;
}

void cPath::Clear() {
    m_points.clear();
    m_length = 0.0f;
    m_revision = NextRevision();
}

void cPath::AddPoint(const cVector3d& p) {
    AppendPoint(p);
    m_length = m_points.back().end;
    m_revision = NextRevision();
}

void cPath::AppendPoint(const cVector3d& p) {
    if (!m_looped) {
        if (m_points.empty()) {
            m_points.push_back(MakePoint(p, 0.0f, 0.0f));
            return;
        }
        const sPathPoint& last = m_points.back();
        const float start = last.end;
        m_points.push_back(MakePoint(p, start, start + (p - last.Position()).Length()));
        return;
    }

    // Looped: the last entry is the closing copy of the first point. It becomes p, and a new
    // closing copy follows.
    if (m_points.size() < 2) {
        m_points.clear();
        m_points.push_back(MakePoint(p, 0.0f, 0.0f));
        m_points.push_back(MakePoint(p, 0.0f, 0.0f));
        return;
    }
    const cVector3d first = m_points.front().Position();
    const cVector3d previous = m_points[m_points.size() - 2].Position();
    sPathPoint& closing = m_points.back();
    const float start = closing.start;
    closing = MakePoint(p, start, start + (p - previous).Length());
    const float end = closing.end;
    m_points.push_back(MakePoint(first, end, end + (first - p).Length()));
}

void cPath::WrapDistance(float& distance) const {
    const float total = GetLength();
    if (!m_looped || m_points.empty() || total == 0.0f)
        return;
    if (!std::isfinite(distance)) {
        // fmod of an infinite or NaN distance is NaN, which would stick in the caller's variable.
        distance = 0.0f;
        return;
    }
    distance = std::fmod(distance, total);
    // fmod keeps the sign: a walk backwards around the loop counts from the end.
    if (distance < 0.0f)
        distance += total;
    // Rounding of the addition may land exactly on the total; that is the start again.
    if (distance >= total)
        distance = 0.0f;
}

size_t cPath::Locate(cVector3d& out, float distance, size_t& segment) const {
    // The point found is the first whose stretch holds the distance. Stretches follow each other (a point's
    // start is the end before it), so when the remembered point starts strictly below the distance, no
    // earlier stretch can hold it: the search may begin there and finds the same point.
    const size_t first = segment < m_points.size() && m_points[segment].start < distance ? segment : 0;
    for (size_t i = first; i < m_points.size(); ++i) {
        const sPathPoint& point = m_points[i];
        if (!(point.start <= distance && distance <= point.end))
            continue;
        segment = i;
        if (i == 0)
            out = point.Position();
        else
            PointOnStretch(out, point, m_points[i - 1].Position(), distance);
        return i;
    }

    out = m_points.empty() ? cVector3d() : m_points.back().Position();
    return m_points.size();
}

cVector3d& cPath::Evaluate(cVector3d& out, float& distance, size_t& segment) const {
    WrapDistance(distance);
    Locate(out, distance, segment);
    return out;
}

cVector3d& cPath::EvaluateAndTake(cVector3d& out, float& distance, sPathCursor& cursor) const {
    WrapDistance(distance);
    if (OnCursor(cursor, distance))
        return FromCursor(out, cursor, distance);
    if (cursor.revision == TakenRevision() && StepOntoNext(out, distance, cursor))
        return out;
    const size_t found = Locate(out, distance, cursor.segment);
    if (found == m_points.size())
        return out;
    Take(cursor, found, found > 0 ? m_points[found - 1].Position() : cVector3d());
    return out;
}
