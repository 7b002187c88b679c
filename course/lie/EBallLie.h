// The ball-lie tables: where a ball can come to rest (its lie) with the display text, the
// sixteen surface parameters with their ranges, and each surface's values for them.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

inline constexpr int kLieCount = 23;
inline constexpr int kLieParameterCount = 16;
inline constexpr int kLieSurfaceCount = 25;

// One lie: the surface row it uses, a second surface word, eight 0/1 flags and its text.
struct ELieRecord {
    DWORD surface;
    DWORD secondSurface;
    BYTE flags[8];
    char text[44];  // NUL-terminated, zero-filled
};
static_assert(sizeof(ELieRecord) == 60);
static_assert(offsetof(ELieRecord, secondSurface) == 4 && offsetof(ELieRecord, flags) == 8 &&
              offsetof(ELieRecord, text) == 16);

// One surface parameter: its least and greatest value and its name.
struct ELieParameter {
    double least;
    double greatest;
    char name[48];  // NUL-terminated, zero-filled
};
static_assert(sizeof(ELieParameter) == 64);
static_assert(offsetof(ELieParameter, greatest) == 8 && offsetof(ELieParameter, name) == 16);

// One surface: a value for each parameter (in parameter-table order), its flags, its number
// and its name.
struct ELieSurface {
    double values[kLieParameterCount];
    LONG flags;
    LONG number;
    char name[16];  // NUL-terminated, zero-filled
};
static_assert(sizeof(ELieSurface) == 152);
static_assert(offsetof(ELieSurface, flags) == 128 && offsetof(ELieSurface, number) == 132 &&
              offsetof(ELieSurface, name) == 136);

// The lie and parameter tables are read-only; the surface table is initialised data.
extern const ELieRecord kLieTable[kLieCount];
extern const ELieParameter kLieParameterTable[kLieParameterCount];
extern ELieSurface g_lieSurfaceTable[kLieSurfaceCount];
