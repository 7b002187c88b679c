// ZBlitTable: the 28 routines of the table and the index of a combination.
#include "imaging/blit/ZBlitTable.h"

#include "imaging/blit/TKXBlitRoutines.h"
#include "imaging/blit/ZBlitFX.h"

namespace {

// Maps a combination of source depth, destination depth, stretching, colour key, alpha kind and z
// test to one drawing routine. The constructor clears the array and fills in the known routines;
// Lookup turns its arguments into a number with Index and returns that entry, where null means the
// combination cannot be drawn. The numbers written in the constructor and the arithmetic in Index
// describe the same layout, so they must change together.
ZBlitTable* g_table = nullptr;

int DepthIndex(SHORT bits)
{
    switch (bits) {
    case 8: return 0;
    case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    default: return -1;
    }
}

}  // namespace

ZBlitTable::ZBlitTable()
{
    for (TKX_BlitRoutine& r : m_routines)
        r = nullptr;
    // Several entries share a routine: 84 (8 to 32 bits, stretched) and 90 (the same with a key)
    // both use TKX_Blit_8_32_S_T, so such a routine must cope with and without a key.
    static const struct {
        int index;
        TKX_BlitRoutine routine;
    } kFilled[] = {
        {0, TKX_Blit_8_8},           {6, TKX_Blit_8_8_T},         {30, TKX_Blit_8_16_T},
        {48, TKX_Blit_8_24},         {49, TKX_Blit_8_24_T_Z},     {54, TKX_Blit_8_24_T},
        {55, TKX_Blit_8_24_T_Z},     {60, TKX_Blit_8_24_S},       {61, TKX_Blit_8_24_S_T_Z},
        {66, TKX_Blit_8_24_S_T},     {67, TKX_Blit_8_24_S_T_Z},   {72, TKX_Blit_8_32},
        {73, TKX_Blit_8_32_T_Z},     {78, TKX_Blit_8_32_T},       {79, TKX_Blit_8_32_T_Z},
        {84, TKX_Blit_8_32_S_T},     {85, TKX_Blit_8_32_S_T_Z},   {90, TKX_Blit_8_32_S_T},
        {91, TKX_Blit_8_32_S_T_Z},   {120, TKX_Blit_16_16},       {121, TKX_Blit_16_16_T_Z},
        {122, TKX_Blit_16_16_T_A},   {124, TKX_Blit_16_16_T_A},   {126, TKX_Blit_16_16_T},
        {127, TKX_Blit_16_16_T_Z},   {128, TKX_Blit_16_16_T_A},   {130, TKX_Blit_16_16_T_A},
        {144, TKX_Blit_16_24},
    };
    for (const auto& f : kFilled)
        m_routines[f.index] = f.routine;
}

int ZBlitTable::Index(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx)
{
    int srcIndex = DepthIndex(src->GetBitCount());
    int dstIndex = DepthIndex(dst->GetBitCount());
    if (srcIndex < 0 || dstIndex < 0)
        return -1;
    // Only the sizes count; equal rectangles at different places are not a stretch.
    int stretch = (srcRect->right - srcRect->left != dstRect->right - dstRect->left ||
                   srcRect->bottom - srcRect->top != dstRect->bottom - dstRect->top)
                      ? 1
                      : 0;
    int key = 0, alpha = 0, z = 0;
    if (fx) {
        key = (fx->m_flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)) ? 1 : 0;
        // Constant alpha is tested first and wins over a surface, as in ZBlitFX::Merge.
        if (fx->m_flags & DDBLT_ALPHASRCCONSTOVERRIDE)
            alpha = 1;
        else if (fx->m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE)
            alpha = 2;
        z = (fx->m_flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE) ? 1 : 0;
    }
    // A mixed-radix number: z counts 1, alpha 2, key 6, stretch 12, destination 24, source 96. For
    // 16 onto 16 bits with key and constant alpha the steps give 5, 10, 21, 64 and 128, the entry
    // of TKX_Blit_16_16_T_A. The largest value is 383, one below kEntries.
    return ((((srcIndex * 4 + dstIndex) * 2 + stretch) * 2 + key) * 3 + alpha) * 2 + z;
}

TKX_BlitRoutine ZBlitTable::Lookup(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect,
                                   ZBlitFX* fx) const
{
    int index = Index(dst, dstRect, src, srcRect, fx);
    // Must come before the array access, as an unknown depth gives -1.
    if (index < 0)
        return nullptr;
    // An 8-bit source without colours cannot be expanded onto a deeper format.
    if (src->GetBitCount() == 8 && dst->GetBitCount() > 8 && !src->GetColorTable())
        return nullptr;
    return m_routines[index];
}

TKX_BlitRoutine ZBlitTable::GetEntry(int index) const
{
    return (index >= 0 && index < kEntries) ? m_routines[index] : nullptr;
}

ZBlitTable* ZBlitTable::GetInstance()
{
    if (!g_table)
        g_table = new ZBlitTable;
    return g_table;
}

void ZBlitTable::ReleaseInstance()
{
    delete g_table;
    // Back to null, so that a later GetInstance makes a new table instead of returning the deleted
    // one.
    g_table = nullptr;
}
