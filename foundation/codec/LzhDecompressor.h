// The "Compact" engine's expander: block-wise static Huffman codes over an LZ77 window of
// 2^(10 + level) bytes, or a plain copy at level -1; and its free functions.
#pragma once

#include "foundation/codec/LzhEngine.h"

class LzhDecompressor : public LzhEngine {
public:
    explicit LzhDecompressor(int level = kDefaultLevel) : LzhEngine(level) {}

    // Engine data: big-endian u16 2, then the level.
    int WriteEngineData(LzhByteSink& sink) override;
    int ReadEngineData(LzhByteSource& source) override;
    LzhEngine* Clone(int type) const override;

    // Expands the source into the sink. `length` is, for level -1, the number of bytes to copy
    // and, for coded data, the most input bytes to read (negative: no limit). Gives the status
    // code: a damaged stream, one that ends before its end symbol and a sink that refuses bytes
    // are errors.
    virtual int Decompress(LzhByteSource& in, LzhByteSink& out, LONG length);
};

LzhDecompressor* LzhNewDecompressor(int level);
int LzhDecompress(LzhDecompressor* engine, LzhByteSource* in, LzhByteSink* out, LONG length);
void LzhDeleteDecompressor(LzhDecompressor* engine);

// The most bytes a coded stream of `streamLength` bytes can expand to (every block header takes
// at least 54 bits and a block codes at most 65535 symbols of 256 bytes each).
ULONGLONG LzhMaxExpandedSize(ULONGLONG streamLength);
