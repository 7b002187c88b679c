// ESampleGrid and EHeightGrid: allocation, copying in and out, and the sample extent.
#include "course/terrain/EHeightGrid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

// Owns a heap array of 16-bit samples and moves whole grids in and out, as words or as
// little-endian bytes. Allocate sets the pointer and both dimensions together, so a null pointer
// goes with a sample count of 0. SetSamples and SetSampleBytes end in ComputeExtent to keep the
// extent in step; after SetSample the caller must run it.
ESampleGrid::~ESampleGrid() { delete[] m_pSamples; }

void ESampleGrid::Allocate(int width, int height)
{
    delete[] m_pSamples;
    // Emptied before the size check, so an early return or a failed allocation leaves 0 x 0 and no
    // dangling pointer.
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
    // Checked before any write, so a refusal changes neither samples nor extent.
    if (static_cast<size_t>(size) != GetSampleCount() * 2)
        return false;
    WORD* samples = m_pSamples;
    const size_t n = GetSampleCount();
    // Stored little-endian: on such a host the bytes are the samples.
    if constexpr (std::endian::native == std::endian::little) {
        // An empty grid has a null pointer, which memcpy must not get even for length 0.
        if (n != 0)
            std::memcpy(samples, bytes, n * 2);
    } else {
        for (size_t i = 0; i < n; ++i)
            samples[i] = static_cast<WORD>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    ComputeExtent();
    return true;
}

void EHeightGrid::GetSampleBytes(BYTE* out) const
{
    const WORD* samples = m_pSamples;
    const size_t n = GetSampleCount();
    if constexpr (std::endian::native == std::endian::little) {
        if (n != 0)
            std::memcpy(out, samples, n * 2);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<BYTE>(samples[i] & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>(samples[i] >> 8);
    }
}

void EHeightGrid::ComputeExtent()
{
    // Starting at the opposite ends lets the first sample replace both.
    WORD least = 65535, greatest = 0;
    const WORD* samples = m_pSamples;
    for (size_t i = 0, n = samples ? GetSampleCount() : 0; i < n; ++i) {
        least = std::min(least, samples[i]);
        greatest = std::max(greatest, samples[i]);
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
