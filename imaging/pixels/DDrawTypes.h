// DirectDraw's surface description and blit-effect blocks with their fixed 32-bit layouts:
// pixel descriptors and blit effects keep their parameters in them.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

// A colour-key range, low and high value in the surface's own pixel format.
struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;  // 32
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// The 124-byte surface description. The surface pointer at byte 36 is a 32-bit slot that
// stays 0 here: descriptors keep their pixel pointer beside the block, never inside it.
struct DDSURFACEDESC2 {
    DWORD dwSize;  // 124
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwMipMapCount;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    DWORD dwSurfaceSlot;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};

// The 100-byte blit-effect block. The fields that DirectDraw shares with surface pointers
// are the 32-bit values here; no pointer is ever kept in it.
struct DDBLTFX {
    DWORD dwSize;  // 100
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    DWORD dwZDestConst;
    DWORD dwZSrcConstBitDepth;
    DWORD dwZSrcConst;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};

static_assert(sizeof(DDCOLORKEY) == 8 && sizeof(DDPIXELFORMAT) == 32 && sizeof(DDSCAPS2) == 16);
static_assert(sizeof(DDSURFACEDESC2) == 124);
static_assert(offsetof(DDSURFACEDESC2, dwSurfaceSlot) == 36);
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) == 72);
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) + offsetof(DDPIXELFORMAT, dwRBitMask) == 88);
static_assert(sizeof(DDBLTFX) == 100);
static_assert(offsetof(DDBLTFX, dwZSrcConst) == 48 && offsetof(DDBLTFX, dwAlphaSrcConst) == 76);
static_assert(offsetof(DDBLTFX, ddckSrcColorkey) == 92);

// Blit flags the library sets and tests (DirectDraw's own values).
#define DDBLT_ALPHASRCCONSTOVERRIDE 0x00000040u
#define DDBLT_ALPHASRCSURFACEOVERRIDE 0x00000100u
#define DDBLT_KEYSRC 0x00008000u
#define DDBLT_KEYSRCOVERRIDE 0x00010000u
#define DDBLT_ZBUFFERSRCCONSTOVERRIDE 0x00400000u
