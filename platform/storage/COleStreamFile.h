// COleStreamFile: the framework's file over an IStream, so that archives read and write
// streams of compound files. Failures of the stream throw CFileException (cause mapped from
// the storage result, the result as its error).
#pragma once

#include "platform/afx/File.h"
#include "platform/storage/OleStorage.h"

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Takes over the caller's reference to `stream` (may be null).
    explicit COleStreamFile(IStream* stream = nullptr);
    ~COleStreamFile() override;

    void Attach(IStream* stream);
    IStream* Detach();
    IStream* GetStream() const { return m_lpStream; }

    // Opens or creates the stream `name` of `storage`; the flags are storage modes (the
    // framework's file modes have the same values). FALSE on failure, with the cause, the
    // result and the name in `error` when one is given.
    BOOL OpenStream(IStorage* storage, LPCSTR name, DWORD openFlags = modeReadWrite | shareExclusive,
                    CFileException* error = nullptr);
    BOOL CreateStream(IStorage* storage, LPCSTR name, DWORD openFlags = modeReadWrite | shareExclusive | modeCreate,
                      CFileException* error = nullptr);

    DWORD GetPosition() const override;
    LONG Seek(LONG offset, UINT from) override;
    DWORD GetLength() const override;
    void SetLength(DWORD newLength) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    IStream* m_lpStream;

private:
    void CheckStream() const;
    void Check(HRESULT hr) const;
};
