// EPolygon2D: point storage, bounding box, winding and the two record forms.
#include "course/shapes/EPolygon2D.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <stdexcept>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Keeps a polygon's points and moves them through two record forms that differ only in the version
// word in front. Loading checks the count, resizes, reads the points, computes the box and then
// puts the points into normal winding. The box is a cached value that only ComputeBounds updates,
// so code that changes points or size must call it again before reading the box.
EPolygon2D::~EPolygon2D() = default;

void EPolygon2D::SetSize(int n)
{
    if (n < 0)
        AfxThrowInvalidArgException();
    const size_t wanted = static_cast<size_t>(n);
    if (wanted == 0) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<EPoint2D>().swap(m_points);
        return;
    }
    try {
        if (wanted > m_points.capacity()) {
            // Grows by an eighth of the current size, at least 4 and at most 1024 points.
            const size_t step = std::clamp<size_t>(m_points.size() / 8, 4, 1024);
            // With 100 points in a capacity of 100 the step is 12, so asking for 101 reserves 112,
            // while asking for 500 reserves 500.
            m_points.reserve(std::max(wanted, m_points.capacity() + step));
        }
        m_points.resize(wanted);
    } catch (const std::bad_alloc&) {
        // Turned into an AFX exception so that callers catching CException see it.
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
}

void EPolygon2D::ComputeBounds()
{
    // The box starts inside out, so the first point replaces all four sides.
    ERect2D r{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const EPoint2D& p : m_points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    m_rcBounds = r;
}

bool EPolygon2D::IsNormalWinding() const
{
    const int n = GetSize();
    if (n == 0)
        return true;
    // The corner of least x; the first of equal values wins.
    int v = 0;
    for (int i = 1; i < n; ++i)
        if (m_points[i].x < m_points[v].x)
            v = i;
    const int p = v == 0 ? n - 1 : v - 1;
    const int q = v + 1 == n ? 0 : v + 1;
    const EPoint2D& P = m_points[p];
    const EPoint2D& V = m_points[v];
    const EPoint2D& Q = m_points[q];
    // Cross product of the edges to the next and previous corners. For (0,0), (0,1), (1,1), (1,0)
    // the corner is (0,0), P is (1,0) and Q is (0,1), so c = 1 and the order is not normal. With
    // one or two points P and Q coincide, which gives 0.
    const double c = (Q.y - V.y) * (P.x - V.x) - (Q.x - V.x) * (P.y - V.y);
    return c <= 0.0;
}

void EPolygon2D::NormaliseWinding()
{
    if (!IsNormalWinding())
        std::reverse(m_points.begin(), m_points.end());
}

void EPolygon2D::SerializeHMO(CArchive& ar)
{
    // Handled before the branch, so that Load and Store both begin at the count and can serve the
    // older form's layout too.
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void EPolygon2D::SerializeKelm(CArchive& ar)
{
    if (ar.IsLoading())
        Load(ar);
}

void EPolygon2D::Load(CArchive& ar)
{
    DWORD stored = 0;
    ar >> stored;
    // A stored count of 0x80000000 or more turns negative here. The size check below widens to 64
    // bits because 0x7FFFFFFF times 16 does not fit an int.
    const int n = static_cast<int>(stored);
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // 16 bytes a point: a count the data cannot hold is refused before anything is allocated.
    if (static_cast<ULONGLONG>(n) * 16 > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    SetSize(n);
    for (EPoint2D& p : m_points)
        ReadPoint2D(ar, p);
    // The box does not depend on the order of the points, so reversing them afterwards leaves it
    // valid.
    ComputeBounds();
    NormaliseWinding();
}

void EPolygon2D::Store(CArchive& ar) const
{
    ar << static_cast<DWORD>(m_points.size());
    for (const EPoint2D& p : m_points)
        WritePoint2D(ar, p);
}
