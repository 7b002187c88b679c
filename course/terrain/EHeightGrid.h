// ESampleGrid and EHeightGrid: an owned grid of unsigned 16-bit samples, row by row, and the
// height map built on it with its spacings and the extent of its samples.
#pragma once

#include "platform/base/WinTypes.h"

class ESampleGrid {
public:
    ESampleGrid() = default;
    ESampleGrid(const ESampleGrid&) = delete;
    ESampleGrid& operator=(const ESampleGrid&) = delete;
    virtual ~ESampleGrid();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // width x height samples, row by row; null for an empty grid.
    const WORD* GetData() const { return m_pSamples; }
    WORD GetSample(int x, int y) const { return m_pSamples[static_cast<size_t>(y) * m_nWidth + x]; }
    void SetSample(int x, int y, WORD value) { m_pSamples[static_cast<size_t>(y) * m_nWidth + x] = value; }
    size_t GetSampleCount() const { return static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight); }

protected:
    // A zero-filled grid of width x height; an empty one (0 x 0) when it cannot be allocated.
    void Allocate(int width, int height);

    WORD* m_pSamples = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class EHeightGrid : public ESampleGrid {
public:
    // Copies width x height values into the samples, then ComputeExtent.
    void SetSamples(const WORD* values);
    // Copies width x height values out.
    void GetSamples(WORD* out) const;
    // From bytes: width x height little-endian u16 values, then ComputeExtent. false, and the
    // samples unchanged, when `size` is not exactly width x height x 2.
    bool SetSampleBytes(const BYTE* bytes, DWORD size);
    // The samples as width x height x 2 little-endian bytes.
    void GetSampleBytes(BYTE* out) const;
    // The box (0, 0, least sample) to (width, height, greatest sample); an empty grid gives
    // least 65535 and greatest 0.
    void ComputeExtent();

    WORD GetLeastSample() const { return m_nLeast; }
    WORD GetGreatestSample() const { return m_nGreatest; }
    // Least x, y, sample, then greatest x, y, sample.
    const double* GetExtent() const { return m_dExtent; }

    SHORT m_nGridValues[3] = {0, 0, 0};  // set by the grid's owner
    double m_dSpacingX = 1.0;
    double m_dSpacingY = 1.0;
    double m_dHeightUnit = 1.0;
    double m_dExtra[2] = {0.0, 0.0};

protected:
    WORD m_nLeast = 65535;
    WORD m_nGreatest = 0;
    double m_dExtent[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};
