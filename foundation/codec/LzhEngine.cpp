// The common base of the "Compact" engine objects.
#include "foundation/codec/LzhEngine.h"

// Moves an engine's settings as big-endian 16-bit words and gathers errors into the one status the
// engine keeps. The record methods rest on WriteWord and ReadWord, which copy a stream's failure
// into m_status, where the caller then finds the code.
SHORT LzhEngine::NormalizeLevel(int level)
{
    // Narrowing comes before the comparison so that 65534 and -2 meet as the same value.
    SHORT value = static_cast<SHORT>(level);
    return value == -2 ? kDefaultLevel : value;
}

int LzhEngine::WriteWord(LzhByteSink& sink, WORD value)
{
    BYTE bytes[2] = {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)};
    if (sink.Write(bytes, 2) != 2) {
        // A sink that has already given its own reason keeps it; the general error covers a bare
        // short write.
        if (!sink.Status().Failed())
            sink.Status().Set(LZH_ERROR_SINK_FULL, "%s", "Engine data could not be written");
        m_status = sink.Status();
    }
    return m_status.code;
}

int LzhEngine::ReadWord(LzhByteSource& source, WORD& value)
{
    BYTE bytes[2] = {};
    if (source.Read(bytes, 2) != 2) {
        if (!source.Status().Failed())
            source.Status().Set(LZH_ERROR_TRUNCATED, "%s", "Engine data ends early");
        m_status = source.Status();
        return m_status.code;
    }
    value = static_cast<WORD>((bytes[0] << 8) | bytes[1]);
    return LZH_OK;
}

int LzhEngine::WriteEngineData(LzhByteSink& sink) { return WriteWord(sink, 0); }

int LzhEngine::ReadEngineData(LzhByteSource& source)
{
    WORD ignored = 0;
    return ReadWord(source, ignored);
}

int LzhEngine::WriteLevelRecord(LzhByteSink& sink)
{
    if (WriteWord(sink, 2) != LZH_OK)
        return m_status.code;
    return WriteWord(sink, static_cast<WORD>(m_level));
}

int LzhEngine::ReadLevelRecord(LzhByteSource& source)
{
    WORD skipped = 0, level = 0;
    if (ReadWord(source, skipped) != LZH_OK || ReadWord(source, level) != LZH_OK)
        return m_status.code;
    // Set only after both words arrived, so a short record leaves the level as it was; 0xFFFF
    // turns back into -1.
    m_level = static_cast<SHORT>(level);
    return LZH_OK;
}

int LzhEngine::Result(const LzhStatus& work, const LzhByteSource& source, const LzhByteSink& sink)
{
    const LzhStatus* failed = work.Failed() ? &work
                              : source.Status().Failed() ? &source.Status()
                              : sink.Status().Failed()   ? &sink.Status()
                                                         : nullptr;
    // Success leaves m_status untouched, so an earlier error stays readable.
    if (!failed)
        return LZH_OK;
    m_status = *failed;
    return failed->code;
}
