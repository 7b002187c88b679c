// The "Compact" engine's compressor: a greedy LZ77 parse over hash chains in a window of
// 2^(10 + level) bytes, coded block by block with static Huffman codes; level -1 stores the
// bytes unchanged, and the fail-safe option stores them when coding would not make them smaller.
#pragma once

#include "foundation/codec/LzhEngine.h"

class LzhCompressor : public LzhEngine {
public:
    explicit LzhCompressor(int level = kDefaultLevel, BOOL failSafe = FALSE)
        : LzhEngine(level), m_failSafe(failSafe ? 1 : 0)
    {
    }

    // Engine data: big-endian u16 2, then the level (-1 after a fail-safe store).
    int WriteEngineData(LzhByteSink& sink) override;
    int ReadEngineData(LzhByteSource& source) override;
    LzhEngine* Clone(int type) const override;

    // Codes every byte of the source into the sink; gives the status code.
    virtual int Compress(LzhByteSource& in, LzhByteSink& out);

    BOOL FailSafe() const { return m_failSafe != 0; }

protected:
    SHORT m_failSafe;
};

LzhCompressor* LzhNewCompressor(int level, BOOL failSafe);
int LzhCompress(LzhCompressor* engine, LzhByteSource* in, LzhByteSink* out);
void LzhDeleteCompressor(LzhCompressor* engine);
