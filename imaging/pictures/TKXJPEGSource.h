// libjpeg glue of the JPEG pictures: the memory source manager over held bytes, the error
// exit that jumps back to the decoder, warnings sent to the log, and the shared decode steps.
#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "platform/afx/Afx.h"

class ZPalette;
struct TKX_DecodeTarget;

// Reads the whole file from memory; asking for more than is there (a cut file) is an error
// exit with libjpeg's "Empty input file" code, never a fake end marker.
void TKX_JPEGMemorySource(j_decompress_ptr cinfo, const BYTE* data, DWORD length);

// The decode settings of both JPEG classes.
struct TKX_JPEGSettings {
    WORD outputBits = 24;       // 8 (quantised), 16 or 24
    DWORD rgb16Format = 1;      // 1: 5-5-5, 2: 5-6-5
    DWORD desiredColours = 256; // colours of 8-bit quantisation
    DWORD dither = 1;           // > 0: Floyd-Steinberg dithering at 8 bits
    ZPalette* palette = nullptr;  // a fixed colour map for 8-bit output, or null
};

// The largest output (width x height pixels) decoded.
constexpr uint64_t kJPEGMaxPixels = uint64_t(1) << 26;

// The output size of the file with these settings; FALSE for a bad depth, a file libjpeg
// refuses, CMYK or YCCK colour, or a size of 0 or above the cap.
BOOL TKX_JPEGReadHeader(const BYTE* data, DWORD length, const TKX_JPEGSettings& settings, LONG* width,
                        LONG* height);
// Decodes the whole file into a new target (rows from the top, 8-bit colour table filled).
// FALSE, the target freed, on every failure.
BOOL TKX_JPEGDecode(const BYTE* data, DWORD length, const TKX_JPEGSettings& settings, TKX_DecodeTarget& target);

// The whole resource "JPEG" with that id, or the whole file from its start, in a new block
// (free it with delete[]); null (size 0) when missing, empty, short or out of memory.
BYTE* TKX_ReadJPEGResource(UINT id, DWORD* size);
BYTE* TKX_ReadJPEGFile(CFile& file, DWORD* size);
