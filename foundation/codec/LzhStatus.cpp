// Status records of the "Compact" coding engine and its message texts.
#include "foundation/codec/LzhStatus.h"

#include <cstdarg>
#include <cstdio>

// Keeps the engine's message texts in one place and fills or empties a status record.
const char kLzhLevelMessage[] =
    "Incorrect compression level parameter passed to compressor.  Compression level = %d";
const char kLzhExpandMemoryMessage[] = "Memory allocation failure in expansion startup";
const char kLzhCompressMemoryMessage[] = "Memory allocation failure in compression startup";
const char kLzhInternal1Message[] = "Internal 1 error in LZH Decompression routine";
const char kLzhInternal2Message[] = "Internal 2 error in LZH Decompression routine";

void LzhStatus::Set(int errorCode, const char* format, ...)
{
    code = errorCode;
    va_list args;
    va_start(args, format);
    // The size includes the closing zero, so 129 bytes hold at most 128 characters and a longer
    // message loses its end.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}

void LzhStatus::Clear()
{
    code = LZH_OK;
    // One zero at the front makes the text empty.
    text[0] = 0;
}
