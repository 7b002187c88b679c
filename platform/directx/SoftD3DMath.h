// Inside the software retained mode: vectors, 3x3 matrices, affine transforms and quaternions
// in double precision. A transform maps p to a * p + t; matrices act on column vectors.
#pragma once

#include <cmath>

#include "platform/directx/D3DRM.h"

namespace tkx::directx::detail {

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    D3DVECTOR ToD3D() const { return {float(x), float(y), float(z)}; }
    static Vec From(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }
};
inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
// The unit vector along a; false (and a left alone) for a vector too short to have a direction.
inline bool Normalize(Vec& a)
{
    double l = Length(a);
    if (!(l > 1e-12) || !std::isfinite(l))
        return false;
    a = a * (1.0 / l);
    return true;
}

struct Mat {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec operator*(const Vec& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat operator*(const Mat& o) const
    {
        Mat r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Vec Column(int j) const { return {m[0][j], m[1][j], m[2][j]}; }
    void SetColumn(int j, const Vec& v)
    {
        m[0][j] = v.x;
        m[1][j] = v.y;
        m[2][j] = v.z;
    }
    // False for a matrix that has no inverse.
    bool Inverse(Mat* out) const
    {
        const auto& a = m;
        double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
               c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
        double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
        if (!(std::fabs(det) > 1e-18) || !std::isfinite(det))
            return false;
        double k = 1.0 / det;
        Mat r;
        r.m[0][0] = c00 * k;
        r.m[1][0] = c01 * k;
        r.m[2][0] = c02 * k;
        r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
        r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
        r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
        r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
        r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
        r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
        *out = r;
        return true;
    }
};

// The rotation by `angle` radians about the unit axis (right-hand rule).
inline Mat AxisRotation(const Vec& axis, double angle)
{
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    Mat r;
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y - s * z;
    r.m[0][2] = t * x * z + s * y;
    r.m[1][0] = t * x * y + s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z - s * x;
    r.m[2][0] = t * x * z - s * y;
    r.m[2][1] = t * y * z + s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

// The rotation of a unit quaternion (the same sense as AxisRotation).
inline Mat QuaternionRotation(double s, double x, double y, double z)
{
    Mat r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - s * z);
    r.m[0][2] = 2 * (x * z + s * y);
    r.m[1][0] = 2 * (x * y + s * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - s * x);
    r.m[2][0] = 2 * (x * z - s * y);
    r.m[2][1] = 2 * (y * z + s * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

struct Xform {
    Mat a;
    Vec t;
    Vec operator()(const Vec& p) const { return a * p + t; }
    // This transform after `inner`.
    Xform operator*(const Xform& inner) const { return {a * inner.a, a * inner.t + t}; }
    bool Inverse(Xform* out) const
    {
        Mat inv;
        if (!a.Inverse(&inv))
            return false;
        *out = {inv, (inv * t) * -1.0};
        return true;
    }
};

}  // namespace tkx::directx::detail
