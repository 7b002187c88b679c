// The reader of the software retained mode's text mesh format (described in SoftD3DRM.h): a
// header, the vertices, and faces fanned into triangles, every count and index checked.
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/directx/SoftD3DRM.h"

namespace tkx::directx::detail {

namespace {

const long kMostItems = 1000000;
const long kMostFaceVertices = 256;

// The meaningful lines of the text, one field list at a time.
class Lines {
public:
    Lines(const char* data, size_t size) : m_rest(data, size) {}
    // The next line that is neither blank nor a comment; false at the end.
    bool Next()
    {
        while (!m_rest.empty()) {
            size_t end = m_rest.find('\n');
            std::string_view line = m_rest.substr(0, end);
            m_rest = end == std::string_view::npos ? std::string_view{} : m_rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_line = line;
            Skip();
            if (!m_line.empty() && m_line.front() != ';')
                return true;
        }
        return false;
    }
    // The next field of the line; empty at its end.
    std::string_view Field()
    {
        Skip();
        size_t end = m_line.find_first_of(" \t");
        std::string_view f = m_line.substr(0, end);
        m_line = end == std::string_view::npos ? std::string_view{} : m_line.substr(end);
        return f;
    }
    bool AtEnd()
    {
        Skip();
        return m_line.empty();
    }

private:
    void Skip()
    {
        size_t start = m_line.find_first_not_of(" \t");
        m_line = start == std::string_view::npos ? std::string_view{} : m_line.substr(start);
    }
    std::string_view m_rest, m_line;
};

bool Integer(std::string_view f, long* out, int base = 10)
{
    if (f.empty())
        return false;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), *out, base);
    return ec == std::errc{} && end == f.data() + f.size();
}

bool Number(std::string_view f, double* out)
{
    if (f.empty())
        return false;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), *out);
    return ec == std::errc{} && end == f.data() + f.size() && std::isfinite(*out) && std::fabs(*out) < 1e30;
}

}  // namespace

bool ParseTextMesh(const char* data, size_t size, MeshData* out)
{
    if (!data && size)
        return false;
    Lines lines(data, size);
    long version = 0, vertices = 0, faces = 0;
    if (!lines.Next() || lines.Field() != "TKXMESH" || !Integer(lines.Field(), &version) || version != 1 ||
        !lines.AtEnd())
        return false;
    if (!lines.Next() || !Integer(lines.Field(), &vertices) || !Integer(lines.Field(), &faces) || !lines.AtEnd())
        return false;
    if (vertices < 1 || vertices > kMostItems || faces < 1 || faces > kMostItems)
        return false;
    // Every item takes at least one line of text: counts beyond that are refused before any
    // memory is set aside for them.
    if (static_cast<size_t>(vertices + faces) > size)
        return false;

    MeshData mesh;
    mesh.vertices.reserve(static_cast<size_t>(vertices));
    for (long i = 0; i < vertices; ++i) {
        Vec v;
        if (!lines.Next() || !Number(lines.Field(), &v.x) || !Number(lines.Field(), &v.y) ||
            !Number(lines.Field(), &v.z) || !lines.AtEnd())
            return false;
        mesh.vertices.push_back(v);
    }
    uint32_t indices[kMostFaceVertices];
    for (long i = 0; i < faces; ++i) {
        long n = 0;
        if (!lines.Next() || !Integer(lines.Field(), &n) || n < 3 || n > kMostFaceVertices)
            return false;
        for (long k = 0; k < n; ++k) {
            long index = -1;
            if (!Integer(lines.Field(), &index) || index < 0 || index >= vertices)
                return false;
            indices[k] = static_cast<uint32_t>(index);
        }
        DWORD colour = 0xFFFFFF;
        if (!lines.AtEnd()) {
            std::string_view c = lines.Field();
            long value = 0;
            if (c.size() != 8 || c.substr(0, 2) != "0x" || !Integer(c.substr(2), &value, 16) || value < 0 ||
                !lines.AtEnd())
                return false;
            colour = static_cast<DWORD>(value);
        }
        for (long k = 2; k < n; ++k)
            mesh.triangles.push_back(Triangle{indices[0], indices[k - 1], indices[k], colour});
    }
    if (lines.Next())
        return false;
    mesh.faces = static_cast<int>(faces);
    *out = std::move(mesh);
    return true;
}

}  // namespace tkx::directx::detail
