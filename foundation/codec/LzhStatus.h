// Status records of the "Compact" coding engine: a code (0 success, negative on error) and the
// error's formatted message, plus the engine's status codes and message texts.
#pragma once

#include "platform/base/WinTypes.h"

enum : int {
    LZH_OK = 0,
    LZH_ERROR_ARGUMENT = -1184,   // a null engine, source or sink
    LZH_ERROR_SEEK = -1185,       // a source or sink cannot move to the asked position
    LZH_ERROR_SINK_FULL = -1186,  // a sink refused bytes
    LZH_ERROR_TRUNCATED = -1187,  // the stream ends before its end symbol
    LZH_ERROR_CORRUPT = -1188,    // a count, length, symbol or distance the stream cannot hold
    LZH_ERROR_INTERNAL = -1189,   // the code lengths do not fill the code space
    LZH_ERROR_LEVEL = -1190,      // a level outside 0 to 4 (and not -1)
    LZH_ERROR_MEMORY = -1199,     // the working state cannot be allocated
};

extern const char kLzhLevelMessage[];           // "... Compression level = %d"
extern const char kLzhExpandMemoryMessage[];    // "Memory allocation failure in expansion startup"
extern const char kLzhCompressMemoryMessage[];  // "Memory allocation failure in compression startup"
extern const char kLzhInternal1Message[];       // "Internal 1 error in LZH Decompression routine"
extern const char kLzhInternal2Message[];       // "Internal 2 error in LZH Decompression routine"

struct LzhStatus {
    static constexpr int kTextMax = 128;

    int code = LZH_OK;
    char text[kTextMax + 1] = {};

    // Records an error (the last one set wins); the message is cut to 128 characters.
    void Set(int errorCode, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Clear();
    bool Failed() const { return code != LZH_OK; }
};
