// The common base of the "Compact" engine objects: engine type and name ("LZH"), status record and
// level, with the engine-data record (big-endian u16 words) and cloning.
#pragma once

#include "foundation/codec/LzhByteStream.h"

class LzhEngine {
public:
    static constexpr SHORT kDefaultLevel = 4;
    static constexpr SHORT kStoredLevel = -1;

    virtual ~LzhEngine() = default;

    // Engine data: the base writes a big-endian u16 0 and reads one u16. Give the status code.
    virtual int WriteEngineData(LzhByteSink& sink);
    virtual int ReadEngineData(LzhByteSource& source);
    // A new engine of the same kind and settings for type 1 or -1; null otherwise.
    virtual LzhEngine* Clone(int type) const = 0;

    int Type() const { return m_type; }
    const char* Name() const { return m_name; }
    const LzhStatus& Status() const { return m_status; }
    SHORT Level() const { return m_level; }

    // A level as passed to the constructors: 0xFFFE (-2) means the default 4; 0xFFFF is -1.
    static SHORT NormalizeLevel(int level);

protected:
    explicit LzhEngine(int level) : m_level(NormalizeLevel(level)) {}

    // Writes or reads one big-endian u16, recording the sink's or source's failure.
    int WriteWord(LzhByteSink& sink, WORD value);
    int ReadWord(LzhByteSource& source, WORD& value);
    // The level record of both engines: big-endian u16 2, then the level.
    int WriteLevelRecord(LzhByteSink& sink);
    int ReadLevelRecord(LzhByteSource& source);
    // The result of one operation: the first error among its working status, the source's and
    // the sink's; an error is also kept in the engine's status (the last error wins).
    int Result(const LzhStatus& work, const LzhByteSource& source, const LzhByteSink& sink);

    int m_type = 1;
    const char* m_name = "LZH";
    LzhStatus m_status;
    SHORT m_level;
};
