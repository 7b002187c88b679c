// ESampleGrid and EHeightGrid: allocation, copying in and out, and the sample extent.
#include "course/terrain/EHeightGrid.h"

#include <algorithm>
#include <new>

ESampleGrid::~ESampleGrid() { delete[] m_pSamples; }

void ESampleGrid::Allocate(int width, int height)
{
    delete[] m_pSamples;
    m_pSamples = nullptr;
    m_nWidth = m_nHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    m_pSamples = new (std::nothrow) WORD[static_cast<size_t>(width) * static_cast<size_t>(height)]();
    if (m_pSamples) {
        m_nWidth = width;
        m_nHeight = height;
    }
}

void EHeightGrid::SetSamples(const WORD* values)
{
    if (m_pSamples)
        std::copy(values, values + GetSampleCount(), m_pSamples);
    ComputeExtent();
}

void EHeightGrid::GetSamples(WORD* out) const
{
    if (m_pSamples)
        std::copy(m_pSamples, m_pSamples + GetSampleCount(), out);
}

bool EHeightGrid::SetSampleBytes(const BYTE* bytes, DWORD size)
{
    if (static_cast<size_t>(size) != GetSampleCount() * 2)
        return false;
    for (size_t i = 0, n = GetSampleCount(); i < n; ++i)
        m_pSamples[i] = static_cast<WORD>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    ComputeExtent();
    return true;
}

void EHeightGrid::GetSampleBytes(BYTE* out) const
{
    for (size_t i = 0, n = GetSampleCount(); i < n; ++i) {
        out[2 * i] = static_cast<BYTE>(m_pSamples[i] & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>(m_pSamples[i] >> 8);
    }
}

void EHeightGrid::ComputeExtent()
{
    WORD least = 65535, greatest = 0;
    for (size_t i = 0, n = GetSampleCount(); i < n; ++i) {
        least = std::min(least, m_pSamples[i]);
        greatest = std::max(greatest, m_pSamples[i]);
    }
    m_nLeast = least;
    m_nGreatest = greatest;
    m_dExtent[0] = 0.0;
    m_dExtent[1] = 0.0;
    m_dExtent[2] = least;
    m_dExtent[3] = m_nWidth;
    m_dExtent[4] = m_nHeight;
    m_dExtent[5] = greatest;
}
