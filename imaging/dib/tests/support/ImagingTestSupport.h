// Helpers of the bitmap and picture tests: a fixture with a temporary folder and a captured
// log, patterned bitmaps, their colours as RGB, byte builders, and the outside decoders
// (Pillow under Debian's Python, netpbm).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/gdi/TKXGdi.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "foundation/storage/TKXStorage.h"
#include "imaging/dib/ZDIB.h"
#include "platform/base/Hooks.h"

namespace tkx::test {

using Bytes = std::vector<unsigned char>;

// A fresh folder that also holds the program and the temporary files, with the "DEF" and "TKX"
// categories logged untagged into "test.log" there.
class ImagingTest : public ::testing::Test, protected LogCapture {
protected:
    ImagingTest()
        : LogCapture({.showTag = false,
                      .useAsTempFolder = true,
                      .categories = {{&TKX_LOG_DEF, "DEF"}, {&TKX_LOG_TKX, "TKX"}}})
    {
    }
};

inline void Put16(Bytes& b, size_t at, unsigned v)
{
    b.at(at) = static_cast<unsigned char>(v);
    b.at(at + 1) = static_cast<unsigned char>(v >> 8);
}

inline void Put32(Bytes& b, size_t at, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

inline unsigned Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

inline unsigned long Get32(const Bytes& b, size_t at)
{
    return static_cast<unsigned long>(b[at]) | (static_cast<unsigned long>(b[at + 1]) << 8) |
           (static_cast<unsigned long>(b[at + 2]) << 16) | (static_cast<unsigned long>(b[at + 3]) << 24);
}

inline void Append32(Bytes& b, unsigned long v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

inline void Append16(Bytes& b, unsigned v)
{
    b.resize(b.size() + 2);
    Put16(b, b.size() - 2, v);
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The bitmap as Save writes it.
inline Bytes SaveBytes(ZDIB& dib)
{
    CMemFile file;
    EXPECT_TRUE(dib.Save(&file));
    DWORD n = file.GetLength();
    BYTE* p = file.Detach();
    Bytes out(p, p + n);
    std::free(p);
    return out;
}

// Loads a bitmap file held in memory.
inline BOOL LoadBytes(ZDIB& dib, Bytes bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    return dib.Load(&file);
}

// Writes a pixel value at image coordinates (y down).
inline void SetPixelValue(ZDIB& dib, int x, int y, DWORD v)
{
    BYTE* a = dib.GetPixi()->GetPixelAddress(x, y);
    switch (dib.GetBitCount()) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        *a = static_cast<BYTE>((v & 1) ? (*a | bit) : (*a & ~bit));
        break;
    }
    case 4:
        *a = (x % 2 == 0) ? static_cast<BYTE>((*a & 0x0F) | ((v & 15) << 4)) : static_cast<BYTE>((*a & 0xF0) | (v & 15));
        break;
    default:
        for (int i = 0; i < dib.GetBitCount() / 8; ++i)
            a[i] = static_cast<BYTE>(v >> (8 * i));
        break;
    }
}

// A small deterministic generator.
struct Lcg {
    unsigned long state;
    explicit Lcg(unsigned long seed) : state(seed * 2654435761ul + 1) {}
    unsigned long Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned long>(state >> 33);
    }
};

// A bitmap of the format with pseudo-random pixels and colour table; a negative height makes
// it top-down.
inline void MakePatterned(ZDIB& dib, WORD bits, int width, int height, unsigned long seed)
{
    ASSERT_TRUE(dib.Create(bits, width, height));
    Lcg random(seed);
    RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; table && i < dib.GetNumColors(); ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(random.Next()), static_cast<BYTE>(random.Next()),
                           static_cast<BYTE>(random.Next()), 0};
    DWORD mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            SetPixelValue(dib, x, y, static_cast<DWORD>(random.Next()) & mask);
}

inline BYTE Scale(DWORD v, DWORD mask)
{
    if (!mask)
        return 0;
    int shift = TKX_MaskShift(mask);
    DWORD max = mask >> shift;
    return static_cast<BYTE>(((v & mask) >> shift) * 255 / max);
}

// The image as rows of red, green, blue bytes, top row first.
inline Bytes RGBOf(ZDIB& dib)
{
    Bytes out;
    const DDPIXELFORMAT& f = dib.GetPixi()->GetDescription()->ddpfPixelFormat;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        for (int x = 0; x < dib.GetWidth(); ++x) {
            DWORD v = dib.GetPixi()->GetPixel(x, y);
            if (dib.GetBitCount() <= 8) {
                const RGBQUAD& q = dib.GetColorTable()[v];
                out.insert(out.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
            } else {
                out.insert(out.end(), {Scale(v, f.dwRBitMask), Scale(v, f.dwGBitMask), Scale(v, f.dwBBitMask)});
            }
        }
    }
    return out;
}

// Every pair of bytes differs by at most `tolerance`.
inline ::testing::AssertionResult Near(const Bytes& a, const Bytes& b, int tolerance)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tolerance)
            return ::testing::AssertionFailure() << "byte " << i << ": " << int(a[i]) << " and " << int(b[i]);
    }
    return ::testing::AssertionSuccess();
}

// Runs a Python script under Debian's Python (Pillow) with the arguments; its exit status.
inline int RunPython(const TempDir& dir, const std::string& script, const std::string& args)
{
    std::string path = dir / "script.py";
    WriteFile(path, script);
    int status = -1;
    std::string out = RunCommand(std::string(DebianPython()) + " " + path + " " + args + " 2>&1", &status);
    if (status != 0)
        ADD_FAILURE() << out;
    return status;
}

// Pillow's reading of an image file: its pixels as RGB rows, top row first.
inline Bytes PillowRGB(const TempDir& dir, const std::string& image)
{
    RunPython(dir,
              "import sys\nfrom PIL import Image\n"
              "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGB').tobytes())\n",
              image + " " + image + ".rgb");
    return ReadFile(image + ".rgb");
}

// A binary PPM's pixels scaled to 0..255, with its size.
inline Bytes ReadPPM(const std::string& path, int* width, int* height)
{
    Bytes b = ReadFile(path);
    size_t at = 0;
    auto token = [&]() {
        while (at < b.size() && (isspace(b[at]) || b[at] == '#')) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n')
                    ++at;
            else
                ++at;
        }
        std::string t;
        while (at < b.size() && !isspace(b[at]))
            t += static_cast<char>(b[at++]);
        return t;
    };
    if (token() != "P6")
        return {};
    *width = std::stoi(token());
    *height = std::stoi(token());
    int max = std::stoi(token());
    ++at;
    Bytes out;
    for (size_t i = at; i < b.size(); i += max > 255 ? 2 : 1) {
        int v = max > 255 ? (b[i] << 8 | b[i + 1]) : b[i];
        out.push_back(static_cast<unsigned char>(v * 255 / max));
    }
    return out;
}

// A binary PPM of the RGB rows.
inline void WritePPM(const std::string& path, int width, int height, const Bytes& rgb)
{
    std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    Append(out, rgb);
    WriteFile(path, out);
}

// The new-class tag of a record: 0xFFFF, schema 1, the name's length and the name.
inline Bytes ClassTag(const std::string& name)
{
    Bytes b;
    Append16(b, 0xFFFF);
    Append16(b, 1);
    Append16(b, static_cast<unsigned>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// Objects stored one per stream in a real star file (a compound file in the folder).
class StarFile {
public:
    explicit StarFile(const std::string& path) : m_root(TKX_CreateStorageFile(path.c_str(), 0)) {}
    ~StarFile() { m_root->Release(); }
    StarFile(const StarFile&) = delete;
    StarFile& operator=(const StarFile&) = delete;

    // Stores the object as the stream and returns the stream's bytes.
    Bytes Store(CObject* object, const char* name)
    {
        TKX_StoreObject(object, m_root, name, "");
        DWORD size = 0;
        BYTE* data = TKX_ReadStreamData(m_root, name, &size);
        Bytes out(data, data + size);
        delete[] data;
        return out;
    }
    // The stream's object, of `required` or derived from it.
    CObject* Load(const char* name, CRuntimeClass* required) { return TKX_LoadObject(m_root, name, "", required); }

private:
    IStorage* m_root;
};

// Loads an object of `required` from archive bytes; the name of the exception class thrown
// ("" when none was), the object (when one was made) in `object`.
inline std::string LoadRecord(const Bytes& bytes, CRuntimeClass* required, CObject** object = nullptr)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        CObject* made = ar.ReadObject(required);
        if (object)
            *object = made;
        else
            delete made;
    } catch (CException* e) {
        std::string name = e->GetRuntimeClass()->m_lpszClassName;
        e->Delete();
        return name;
    }
    return "";
}

// The bytes an object's record takes in an archive (class tag included).
inline Bytes StoreRecord(CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(object);
        ar.Close();
    }
    DWORD n = file.GetLength();
    BYTE* p = file.Detach();
    Bytes out(p, p + n);
    std::free(p);
    return out;
}

}  // namespace tkx::test
