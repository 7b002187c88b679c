// Shared pieces of the sprite tests: a cel of a given size that hits every point but one
// keyed column, clock setting, and record bytes.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "framework/actors/ZActor.h"
#include "imaging/cels/ZCel.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Hooks.h"

namespace sprite_test {

using Bytes = std::vector<BYTE>;

// A cel with bounds 0,0,w,h and its hot spot at the top left; it misses its column `keyed`.
class BoxCel : public ZCel {
public:
    BoxCel(const char* name, LONG w, LONG h, LONG keyed = -1) : m_nKeyed(keyed)
    {
        m_strName = name;
        m_rcBounds = {0, 0, w, h};
    }
    DWORD GetMemorySize() override { return 0; }
    BOOL HitTest(int x, int y) override { return x != m_nKeyed && ZCel::HitTest(x, y); }

    LONG m_nKeyed;
};

// An actor with n cels of 10 x 10 named "c0", "c1" ...
inline void AddBoxCels(ZActor& actor, int n)
{
    static const char* const kNames[] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
    for (int i = 0; i < n; ++i)
        actor.InsertCel(new BoxCel(kNames[i], 10, 10), -1);
}

// The manual clock stands at t and moves only when slept on.
inline void ClockAt(DWORD t) { tkx::hooks::SetManualClock(t, 0); }

template <class F>
Bytes Stored(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    BYTE* data = file.Detach();
    Bytes out(data, data + size);
    free(data);
    return out;
}

inline void Append(Bytes& to, std::initializer_list<DWORD> words)
{
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i)
            to.push_back(static_cast<BYTE>(w >> (8 * i)));
}

// A new-class object header: 0xFFFF, the schema word, the name.
inline void AppendClassHeader(Bytes& to, WORD schema, const char* name)
{
    const size_t n = std::char_traits<char>::length(name);
    to.insert(to.end(), {0xFF, 0xFF, static_cast<BYTE>(schema), static_cast<BYTE>(schema >> 8), static_cast<BYTE>(n),
                         static_cast<BYTE>(n >> 8)});
    to.insert(to.end(), name, name + n);
}

// The object the bytes hold (of that class), or none when loading throws.
inline CObject* LoadObject(const Bytes& bytes, CRuntimeClass* cls)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        return ar.ReadObject(cls);
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
}

}  // namespace sprite_test
