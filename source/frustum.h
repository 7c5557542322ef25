#pragma once

// The six clip planes of a view-projection matrix, not normalised.

#include "source/vector3d.h"

class cMatrix;

// Plane a x + b y + c z + d = 0; a point is on its inner side when the sum is >= 0.
struct sPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    float DistanceTo(const cVector3d& p) const { return a * p.x + b * p.y + c * p.z + d; }

    // The plane through three points with the unit normal (p2 - p1) x (p3 - p1) (its inner side
    // is the side the normal points to). Points on one line span no plane: the plane becomes all
    // zeros and false comes back.
    bool FromPoints(const cVector3d& p1, const cVector3d& p2, const cVector3d& p3);
};

class cFrustum {
public:
    enum ePlane { LEFT = 0, RIGHT, TOP, BOTTOM, FAR_PLANE, NEAR_PLANE, PLANE_COUNT };

    sPlane planes[PLANE_COUNT];

    // Builds the planes from a view-projection matrix m, with column j = (m1j, m2j, m3j, m4j):
    // left = col4 + col1, right = col4 - col1, top = col4 - col2, bottom = col4 + col2,
    // far = col4 - col3, near = col3 (depth runs 0..1).
    void FromMatrix(const cMatrix& m);

    // True when p is on the inner side of all six planes (on a plane counts as inside).
    bool Contains(const cVector3d& p) const;
};
