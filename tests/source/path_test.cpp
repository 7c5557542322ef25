#include "source/path.h"
#include "tests/support/math_expect.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

cPath OpenPath() {
    cPath path;
    path.AddPoint(cVector3d(0, 0, 0));
    path.AddPoint(cVector3d(3, 4, 0));
    path.AddPoint(cVector3d(3, 4, 10));
    return path;
}

TEST(Path, OpenPathPointsCarryArcLengths) {
    const cPath path = OpenPath();
    ASSERT_EQ(path.GetPoints().size(), 3u);
    const float expected[3][2] = {{0, 0}, {0, 5}, {5, 15}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(path.GetPoints()[i].start, expected[i][0]) << i;
        EXPECT_EQ(path.GetPoints()[i].end, expected[i][1]) << i;
    }
    EXPECT_EQ(path.GetLength(), 15.0f);
    EXPECT_FALSE(path.IsLooped());
}

TEST(Path, OpenPathEvaluateTable) {
    const cPath path = OpenPath();
    const struct {
        float distance;
        cVector3d expected;
    } cases[] = {
        {0, cVector3d(0, 0, 0)},   {2.5f, cVector3d(1.5f, 2, 0)}, {5, cVector3d(3, 4, 0)},
        {10, cVector3d(3, 4, 5)},  {15, cVector3d(3, 4, 10)},     {20, cVector3d(3, 4, 10)}, // past the end
        {-1, cVector3d(3, 4, 10)}, // before the start
    };
    for (const auto& c : cases) {
        float distance = c.distance;
        cVector3d out;
        path.Evaluate(out, distance);
        EXPECT_VEC3_NEAR(out, c.expected.x, c.expected.y, c.expected.z, 1e-6f) << c.distance;
        EXPECT_EQ(distance, c.distance) << "an open path leaves the distance alone";
    }
}

TEST(Path, LoopedPathClosesOnItsFirstPoint) {
    cPath path(true);
    path.AddPoint(cVector3d(0, 0, 0));
    ASSERT_EQ(path.GetPoints().size(), 2u);
    path.AddPoint(cVector3d(10, 0, 0));
    ASSERT_EQ(path.GetPoints().size(), 3u);
    const float expected[3][5] = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 10}, {0, 0, 0, 10, 20}};
    for (int i = 0; i < 3; ++i) {
        const sPathPoint& p = path.GetPoints()[i];
        EXPECT_EQ(p.x, expected[i][0]) << i;
        EXPECT_EQ(p.start, expected[i][3]) << i;
        EXPECT_EQ(p.end, expected[i][4]) << i;
    }
    EXPECT_EQ(path.GetLength(), 20.0f);
}

TEST(Path, LoopedPathEvaluateWrapsAndWritesBack) {
    cPath path(true);
    path.AddPoint(cVector3d(0, 0, 0));
    path.AddPoint(cVector3d(10, 0, 0));
    const struct {
        float distance, wrapped;
        cVector3d expected;
    } cases[] = {
        {0, 0, cVector3d(0, 0, 0)},    {5, 5, cVector3d(5, 0, 0)},
        {15, 15, cVector3d(5, 0, 0)}, // on the way back
        {20, 0, cVector3d(0, 0, 0)},   {25, 5, cVector3d(5, 0, 0)},
        {47, 7, cVector3d(7, 0, 0)},   {-2, 18, cVector3d(2, 0, 0)},
        {-25, 15, cVector3d(5, 0, 0)}, // backwards counts from the end
    };
    for (const auto& c : cases) {
        float distance = c.distance;
        cVector3d out;
        path.Evaluate(out, distance);
        EXPECT_FLOAT_EQ(distance, c.wrapped) << c.distance;
        EXPECT_VEC3_NEAR(out, c.expected.x, c.expected.y, c.expected.z, 1e-5f) << c.distance;
    }
}

TEST(Path, LoopedTriangle) {
    cPath path(true);
    path.AddPoint(cVector3d(0, 0, 0));
    path.AddPoint(cVector3d(3, 0, 0));
    path.AddPoint(cVector3d(3, 4, 0));
    EXPECT_EQ(path.GetLength(), 12.0f);
    float distance = 10; // three fifths along the closing stretch (3, 4) -> (0, 0)
    cVector3d out;
    EXPECT_VEC3_NEAR(path.Evaluate(out, distance), 1.2f, 1.6f, 0, 1e-5f);
    distance = 24;
    EXPECT_VEC3_NEAR(path.Evaluate(out, distance), 0, 0, 0, 1e-6f);
    EXPECT_EQ(distance, 0.0f);
}

TEST(Path, NonFiniteDistanceOnLoopDoesNotStick) {
    cPath path(true);
    path.AddPoint(cVector3d(0, 0, 0));
    path.AddPoint(cVector3d(10, 0, 0));
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        float distance = bad;
        cVector3d out;
        path.Evaluate(out, distance);
        EXPECT_EQ(distance, 0.0f);
        EXPECT_EQ(out, cVector3d(0, 0, 0));
    }
}

TEST(Path, SmallAndDegeneratePaths) {
    cVector3d out(9, 9, 9);
    float distance = 3;
    const cPath empty;
    EXPECT_EQ(empty.Evaluate(out, distance), cVector3d());
    EXPECT_EQ(empty.GetLength(), 0.0f);

    for (bool looped : {false, true}) {
        cPath single(looped);
        single.AddPoint(cVector3d(1, 2, 3));
        for (float d : {0.0f, 4.0f, -4.0f}) {
            distance = d;
            EXPECT_EQ(single.Evaluate(out, distance), cVector3d(1, 2, 3)) << looped << " " << d;
        }
    }

    // A repeated point is a stretch of zero length: no division, the point itself.
    cPath repeated;
    repeated.AddPoint(cVector3d(0, 0, 0));
    repeated.AddPoint(cVector3d(0, 0, 0));
    repeated.AddPoint(cVector3d(4, 0, 0));
    distance = 0;
    EXPECT_EQ(repeated.Evaluate(out, distance), cVector3d(0, 0, 0));
    distance = 2;
    EXPECT_EQ(repeated.Evaluate(out, distance), cVector3d(2, 0, 0));
}

TEST(Path, ClearKeepsLoopedFlag) {
    cPath path(true);
    path.AddPoint(cVector3d(1, 0, 0));
    path.AddPoint(cVector3d(2, 0, 0));
    path.Clear();
    EXPECT_TRUE(path.GetPoints().empty());
    EXPECT_TRUE(path.IsLooped());
    path.AddPoint(cVector3d(5, 5, 5));
    EXPECT_EQ(path.GetPoints().size(), 2u);
}

// A walker remembers the point it found last and starts there: every point must be bit for bit the one the
// search from the start finds, whatever the walker remembered (a stale or absurd value included), on paths
// with repeated points, forwards, backwards, past either end and around a loop.
TEST(Path, ARememberedSegmentFindsThePointTheSearchFromTheStartFinds) {
    cPath open;
    const cVector3d points[] = {cVector3d(0, 0, 0), cVector3d(3, 4, 0), cVector3d(3, 4, 0), cVector3d(3, 4, 10),
                                cVector3d(3.1f, 4.2f, 10), cVector3d(-7, 1, 2)};
    for (const cVector3d& p : points)
        open.AddPoint(p);
    cPath looped(true);
    for (const cVector3d& p : points)
        looped.AddPoint(p);
    std::vector<float> walk;
    for (float d = -1.0f; d < 40.0f; d += 0.37f)
        walk.push_back(d);
    for (const sPathPoint& p : open.GetPoints()) // exactly on every joint
        walk.push_back(p.end);
    walk.insert(walk.end(), {20.0f, 3.0f, 0.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, 14.999f});
    for (const cPath* path : {&open, &looped}) {
        for (size_t start : {size_t(0), size_t(3), size_t(5), size_t(1000)}) {
            size_t segment = start;
            for (float d : walk) {
                float plain = d, remembered = d;
                cVector3d expected, got;
                path->Evaluate(expected, plain);
                path->Evaluate(got, remembered, segment);
                const bool same = std::memcmp(&expected, &got, sizeof expected) == 0 &&
                                  std::memcmp(&plain, &remembered, sizeof plain) == 0;
                EXPECT_TRUE(same) << "looped " << path->IsLooped() << ", remembered first " << start
                                  << ", distance " << d;
            }
        }
    }
}

// A walker's cursor hands out the stretch it found last while the distance stays on it: every point must still
// be bit for bit the search's from the start, forwards, backwards, across joints and repeated points, and after
// the path grew, was cleared and was copied under the cursor.
TEST(Path, ACursorGivesThePointTheSearchFromTheStartGivesEvenAfterThePathChanged) {
    const cVector3d points[] = {cVector3d(0, 0, 0),        cVector3d(3, 4, 0),   cVector3d(3, 4, 0),
                                cVector3d(3, 4, 10),       cVector3d(3.1f, 4.2f, 10), cVector3d(3.10001f, 4.2f, 10),
                                cVector3d(-7, 1, 2),       cVector3d(0.3f, 0.7f, -1)};
    std::vector<float> walk;
    for (float d = -1.0f; d < 45.0f; d += 0.13f)
        walk.push_back(d);
    for (float d = 45.0f; d > -2.0f; d -= 0.71f)
        walk.push_back(d);
    walk.insert(walk.end(), {20.0f, 20.0f, 3.0f, 5.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f,
                             std::numeric_limits<float>::infinity(), 14.999f});
    for (bool looped : {false, true}) {
        cPath path(looped);
        cPath other(looped);
        sPathCursor cursor;
        size_t added = 0;
        for (size_t step = 0; step < walk.size(); ++step) {
            // The path changes under the cursor: it grows a point at a time, is cleared half-way and grows
            // again, and twice becomes a copy of another path.
            if (step % 9 == 0 && added < std::size(points))
                path.AddPoint(points[added++]);
            if (step == walk.size() / 2) {
                path.Clear();
                added = 0;
            }
            if (step == walk.size() / 3 || step == walk.size() / 4) {
                other.Clear();
                for (size_t i = step % 3; i < std::size(points); ++i)
                    other.AddPoint(points[i] * 1.5f);
                path = other;
            }
            // Twice for each distance: the second time the cursor holds the stretch.
            for (int again = 0; again < 2; ++again) {
                float plain = walk[step], remembered = walk[step];
                cVector3d expected, got;
                path.Evaluate(expected, plain);
                path.Evaluate(got, remembered, cursor);
                const bool same = std::memcmp(&expected, &got, sizeof expected) == 0 &&
                                  std::memcmp(&plain, &remembered, sizeof plain) == 0;
                EXPECT_TRUE(same) << "looped " << looped << ", step " << step << ", distance " << walk[step];
            }
        }
    }
}

// A stretch too short to divide by gives its own point: from the cursor too, bit for bit, zeros' signs and all,
// on the stretch and when the walk steps onto it from the one before. A looped path's end is its start again,
// whichever stretch the cursor holds.
TEST(Path, ACursorOnAStretchTooShortToDivideGivesItsOwnPoint) {
    for (bool looped : {false, true}) {
        cPath path(looped);
        for (const cVector3d& p : {cVector3d(3, 1, 2), cVector3d(1e-5f, 1, 0), cVector3d(-0.0f, 1, -0.0f),
                                   cVector3d(-0.0f, -4, -0.0f)})
            path.AddPoint(p);
        const float shortStart = path.GetPoints()[2].start;
        sPathCursor cursor;
        const float length = path.GetLength();
        for (const float distance : {1.0f, shortStart + 4e-6f, shortStart + 4e-6f, shortStart + 8e-6f, 1.5f,
                                     shortStart + 8e-6f, length - 0.5f, length}) {
            float plain = distance, remembered = distance;
            cVector3d expected, got;
            path.Evaluate(expected, plain);
            path.Evaluate(got, remembered, cursor);
            EXPECT_EQ(std::memcmp(&plain, &remembered, sizeof plain), 0) << looped << ", " << distance;
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
                << "looped " << looped << ", distance " << distance << ": " << got.x << ", " << got.y << ", "
                << got.z << " against " << expected.x << ", " << expected.y << ", " << expected.z;
            if (distance > shortStart && distance < shortStart + 1e-5f) {
                EXPECT_TRUE(std::signbit(got.x) && std::signbit(got.z)) << distance;
            }
        }
    }
}

// A path moved from is left empty: a cursor taken from the points it had must not hand them out again on the
// path left behind, and gives the search's point on the path that took them, moved by construction or by
// assignment.
TEST(Path, ACursorTakenBeforeAMoveGivesThePointTheSearchGivesOnBothPaths) {
    for (bool looped : {false, true}) {
        for (bool assign : {false, true}) {
            cPath path(looped);
            for (const cVector3d& p : {cVector3d(0, 0, 0), cVector3d(6, 8, 0), cVector3d(6, 8, 4)})
                path.AddPoint(p);
            const size_t count = path.GetPoints().size();
            sPathCursor cursor;
            cVector3d got;
            float distance = 3.0f;
            path.Evaluate(got, distance, cursor);
            cPath assigned;
            if (assign)
                assigned = std::move(path);
            cPath constructed(assign ? cPath() : std::move(path));
            const cPath& taken = assign ? assigned : constructed;
            ASSERT_EQ(taken.GetPoints().size(), count);
            EXPECT_TRUE(path.GetPoints().empty());
            for (const cPath* now : {&taken, static_cast<const cPath*>(&path), &taken}) {
                float plain = 4.0f, remembered = 4.0f;
                cVector3d expected;
                now->Evaluate(expected, plain);
                now->Evaluate(got, remembered, cursor);
                EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
                    << "looped " << looped << ", assigned " << assign << ", the path "
                    << (now == &path ? "left" : "taken") << ": " << got.x << ", " << got.y << " against "
                    << expected.x << ", " << expected.y;
            }
        }
    }
}

} // namespace
