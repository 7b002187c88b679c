// ETxtrObjLookup and EFileTxtrObjKelm: the "txtrobj.dat" sky and horizon tables.
#include "course/chunky/ETxtrObjLookup.h"

#include <memory>
#include <new>

#include "foundation/core/ZByteBuffer.h"

namespace {

ETxtrObjLookup* s_instance = nullptr;

DWORD GetLE32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

}  // namespace

bool EFileTxtrObjKelm::Load()
{
    m_bLoaded = ReadTable(m_skyTable, GetRootChunk(), "Sky") && ReadTable(m_horizonTable, GetRootChunk(), "Horizon");
    // A failed load leaves both tables empty rather than one of them half there.
    if (!m_bLoaded) {
        m_skyTable.RemoveAll();
        m_horizonTable.RemoveAll();
    }
    return m_bLoaded;
}

bool EFileTxtrObjKelm::ReadTable(CDWordArray& table, DWORD parent, const CString& name)
{
    DWORD child = FindChild(parent, name);
    if (child == 0)
        return false;
    std::unique_ptr<ZByteBuffer> block(ReadValueBlock(child, "Table"));
    // The count word must be there, and a count is bounded before the table grows to it.
    if (!block || block->GetSize() < 4)
        return false;
    const BYTE* data = block->GetData();
    const DWORD n = GetLE32(data);
    if (n > kMaxTableEntries)
        return false;
    table.SetSize(static_cast<INT_PTR>(n));
    const DWORD held = (block->GetSize() - 4) / 4;
    for (DWORD i = 0; i < n; ++i)
        table[static_cast<INT_PTR>(i)] = i < held ? GetLE32(data + 4 + 4 * i) : 0;
    return true;
}

ETxtrObjLookup* ETxtrObjLookup::GetInstance()
{
    if (!s_instance)
        s_instance = new (std::nothrow) ETxtrObjLookup();
    return s_instance;
}

void ETxtrObjLookup::DeleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

bool ETxtrObjLookup::Open(const char* path)
{
    return m_file.Open(path) == EFileChunky::kOK && m_file.Load();
}
