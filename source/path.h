#pragma once

// A polyline walked by arc length. Point i describes the stretch from point i-1 to point i:
// `start` is the path length at point i-1 and `end` the length at point i (0 and 0 for the first
// point), so the last point's `end` is the total length. A looped path always ends with a closing
// copy of its first point.

#include "source/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct sPathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    cVector3d Position() const { return cVector3d(x, y, z); }
};

// What a walker keeps of the stretch its last point lay on: the search's index and the stretch's own numbers,
// so that a step that stays on the stretch reads none of the path's points. Any value is safe: numbers taken
// from other points than the path's current ones are not used.
struct sPathCursor {
    // The path's revision the numbers were taken at, as cPath::TakenRevision gives it (0: none taken).
    uint64_t revision = 0;
    float start = 0.0f;
    float end = 0.0f;
    // end - start, as the search computes it to divide by.
    float span = 0.0f;
    // The stretch's first point, and its last point less the first. A stretch of one point (the path's
    // first, or too short to divide by) is that point with a delta of -0 and a span of 1: -0 times the finite
    // step from start is -0, and adding -0 keeps every number exactly as it is, its sign of zero too.
    cVector3d from;
    cVector3d delta;
    // The stretch's last point itself: the first of the next stretch, whose line has gone cold by the time
    // the walker gets there.
    cVector3d to;
    size_t segment = 0;
};

class cPath {
public:
    explicit cPath(bool looped = false);
    // A copy holds the same numbers and so may keep the revision; a path moved from is left empty, with a
    // revision of its own, so that no cursor taken from the points it had is used on it.
    cPath(const cPath&) = default;
    cPath& operator=(const cPath&) = default;
    cPath(cPath&& other) noexcept;
    cPath& operator=(cPath&& other) noexcept;

    bool IsLooped() const { return m_looped; }
    // Removes every point; the looped flag stays.
    void Clear();
    void AddPoint(const cVector3d& p);

    // The point at `distance` along the path. On a looped path the distance is first wrapped into
    // 0..total and written back (negative distances count back from the end; a non-finite distance
    // becomes 0). Past either end of an open path, and on an empty path, out is the last point or
    // (0, 0, 0).
    cVector3d& Evaluate(cVector3d& out, float& distance) const {
        size_t segment = 0;
        return Evaluate(out, distance, segment);
    }
    // The same point, the search starting at a remembered segment (the index of the point found last time,
    // updated to this one's): a walker that moves on a little each frame finds its point in a step or two
    // instead of from the start. Any value is safe; one that does not lie before the distance is ignored.
    cVector3d& Evaluate(cVector3d& out, float& distance, size_t& segment) const;
    // The same point again, the cursor's stretch tried first: while the distance stays inside it, the point
    // comes from the cursor alone, computed as the search would compute it. Inline for an open path, whose
    // distance needs no wrapping: walkers take this step every frame.
    cVector3d& Evaluate(cVector3d& out, float& distance, sPathCursor& cursor) const {
        if (EvaluateOnCursor(out, distance, cursor))
            return out;
        return EvaluateAndTake(out, distance, cursor);
    }
    // Only the cursor's part of that: the point when the distance lies on the cursor's stretch of an open
    // path, or on the stretch right after it (the cursor then moves on to that one), and true; false, and out
    // and the cursor untouched, when the step needs the full Evaluate. A caller's usual frame then makes no
    // call, nor does its step onto the next stretch.
    bool EvaluateOnCursor(cVector3d& out, float distance, sPathCursor& cursor) const {
        if (cursor.revision != m_revision)
            return false;
        if (OnCursorStretch(cursor, distance)) {
            FromCursor(out, cursor, distance);
            return true;
        }
        return StepOntoNext(out, distance, cursor);
    }

    float GetLength() const { return m_length; }
    const std::vector<sPathPoint>& GetPoints() const { return m_points; }

private:
    // Strictly above the stretch's start, the search from the cursor's index would stop at once on this
    // stretch (see Locate): the same numbers in the same operations give the same point.
    bool OnCursor(const sPathCursor& cursor, float distance) const {
        return cursor.revision == TakenRevision() && OnCursorStretch(cursor, distance);
    }
    // The same, for a cursor already known to hold this revision.
    static bool OnCursorStretch(const sPathCursor& cursor, float distance) {
        return cursor.start < distance && distance <= cursor.end;
    }
    // The point at the distance on the stretch that ends at `point` and starts at `previous`; a stretch too
    // short to divide by gives its own point.
    static void PointOnStretch(cVector3d& out, const sPathPoint& point, const cVector3d& previous,
                               float distance) {
        if (point.end - point.start <= 0.0001f) {
            out = point.Position();
            return;
        }
        const float t = (distance - point.start) / (point.end - point.start);
        out = previous + (point.Position() - previous) * t;
    }
    // Walked on into the stretch after the cursor's (a cursor of this revision). The search from the cursor's
    // index would start at the cursor's stretch (its start lies below the distance), pass it (the distance
    // lies beyond its end) and stop there: the same point, computed the same way, with the stretch's first
    // point kept by the cursor. False, and nothing changed, when the distance lies elsewhere.
    bool StepOntoNext(cVector3d& out, float distance, sPathCursor& cursor) const {
        const size_t next = cursor.segment + 1;
        if (!(cursor.end < distance) || next >= m_points.size())
            return false;
        const sPathPoint& point = m_points[next];
        if (!(point.start <= distance && distance <= point.end))
            return false;
        const cVector3d previous = cursor.to;
        PointOnStretch(out, point, previous, distance);
        Take(cursor, next, previous);
        return true;
    }
    // The cursor on the stretch that ends at point `found`, whose first point is `previous` (none for the
    // path's first point).
    void Take(sPathCursor& cursor, size_t found, const cVector3d& previous) const {
        const sPathPoint& point = m_points[found];
        cursor.revision = TakenRevision();
        cursor.segment = found;
        // The walk goes on to the next point: asked for once, now, it is at hand when the walker gets there
        // (asked for every frame instead, the request cost more than the wait it saved).
        if (found + 1 < m_points.size())
            __builtin_prefetch(&m_points[found + 1]);
        cursor.start = point.start;
        cursor.end = point.end;
        const float span = point.end - point.start;
        const bool onePoint = found == 0 || span <= 0.0001f;
        cursor.span = onePoint ? 1.0f : span;
        cursor.to = point.Position();
        cursor.from = onePoint ? cursor.to : previous;
        cursor.delta = onePoint ? cVector3d(-0.0f, -0.0f, -0.0f) : cursor.to - cursor.from;
    }
    cVector3d& FromCursor(cVector3d& out, const sPathCursor& cursor, float distance) const {
        const float t = (distance - cursor.start) / cursor.span;
        out = cursor.from + cursor.delta * t;
        return out;
    }
    // The cursor's step for a looped path or off the cursor's stretch: the distance wrapped, the point
    // searched for and the cursor taken from the stretch found.
    cVector3d& EvaluateAndTake(cVector3d& out, float& distance, sPathCursor& cursor) const;
    void AppendPoint(const cVector3d& p);
    // Wraps a looped path's distance into 0..total, as Evaluate says.
    void WrapDistance(float& distance) const;
    // The point for a wrapped distance, the search starting at segment; the index found, or the number of
    // points when none holds the distance.
    size_t Locate(cVector3d& out, float distance, size_t& segment) const;

    // What a cursor keeps of the revision: a looped path's cursors hold its complement, never a revision (the
    // count never gets near it), so the open path's step, which skips the wrapping, passes them by with the
    // one test it makes anyway.
    uint64_t TakenRevision() const { return m_looped ? ~m_revision : m_revision; }
    // Taken afresh from one rising count at every change of the points, so that no two different sets of
    // points share one: a cursor taken at this revision holds this path's numbers.
    uint64_t m_revision;
    // The last point's end, kept beside the points: a walker asks for it every frame, and the last point
    // usually lies in another cache line than the one it walks on.
    float m_length = 0.0f;
    bool m_looped;
    // Last: a walker's frame reads the list's start and end but not its capacity, which may then lie on the
    // next cache line.
    std::vector<sPathPoint> m_points;
};
