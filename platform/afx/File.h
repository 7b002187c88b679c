// Files of the framework: CFile over POSIX descriptors (with Windows sharing rules between the
// process's own opens), CMemFile over a memory block and CStdioFile for line-wise text.
#pragma once

#include <cstdio>

#include "platform/afx/CString.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Object.h"

struct CFileStatus {
    LONGLONG m_ctime;  // seconds since 1970, UTC
    LONGLONG m_mtime;
    LONGLONG m_atime;
    LONG m_size;
    BYTE m_attribute;  // CFile::Attribute bits
    char m_szFullName[MAX_PATH];
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,  // treated as exclusive, like the framework does
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08,
                     directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    enum { hFileNull = -1 };

    CFile();
    // Wraps a descriptor opened elsewhere; it is not closed when the object goes.
    explicit CFile(int hFile);
    // Opens or throws the CFileException that Open reports.
    CFile(LPCSTR fileName, UINT openFlags);
    ~CFile() override;

    // Opens the file (path through TKX_NativePath). On failure FALSE, and the cause, the
    // errno and the name go to `error` when one is given.
    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);

    virtual DWORD GetPosition() const;
    // Moves the position; past the end is allowed, before the start throws badSeek.
    virtual LONG Seek(LONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD newLength);
    // Reads up to `count` bytes; fewer at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes or throws (diskFull when the disk or the file size limit is reached).
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();

    virtual CString GetFileName() const;   // the name part of the path
    virtual CString GetFileTitle() const;  // the name part without its extension
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual void SetFilePath(LPCSTR newName) { m_strFileName = newName; }

    BOOL GetStatus(CFileStatus& status) const;
    static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);
    static void Rename(LPCSTR oldName, LPCSTR newName);
    static void Remove(LPCSTR fileName);

    int m_hFile;
    BOOL m_bCloseOnDelete;
    CString m_strFileName;

protected:
    // Opens the descriptor with the sharing check; shared by CFile and CStdioFile.
    BOOL OpenDescriptor(LPCSTR fileName, UINT openFlags, CFileException* error);
    void ReleaseShare();
    [[noreturn]] void ThrowErrno(int errnoValue) const;
    void CheckOpen() const;

    UINT m_nOpenFlags = 0;
    unsigned long long m_shareId = 0;  // this open's entry in the sharing table; 0 for none
};

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    // A growable file in memory that grows by `growBytes` at a time.
    explicit CMemFile(UINT growBytes = 1024);
    // A file over the caller's block: with growBytes 0 it holds `bufferSize` bytes and cannot
    // grow; otherwise it starts empty and grows with realloc (the block must come from malloc).
    CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // Hands the block to the caller (free() it) and leaves the file empty.
    BYTE* Detach();

    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    DWORD GetPosition() const override { return m_nPosition; }
    LONG Seek(LONG offset, UINT from) override;
    DWORD GetLength() const override { return m_nFileSize; }
    void SetLength(DWORD newLength) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }

protected:
    // Makes the block hold at least `newLength` bytes; CMemoryException when it cannot.
    virtual void GrowFile(DWORD newLength);
    void FreeBuffer();

    UINT m_nGrowBytes;
    DWORD m_nPosition = 0;
    DWORD m_nBufferSize = 0;
    DWORD m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;  // the block is the file's own and is freed with it
};

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    // Wraps a stream opened elsewhere; it is not closed when the object goes.
    explicit CStdioFile(FILE* stream);
    CStdioFile(LPCSTR fileName, UINT openFlags);
    ~CStdioFile() override;

    // Text mode (the default) drops the CR of each CR LF pair on reading; writing is as is.
    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // Reads one line of at most maxLength - 1 bytes, keeping its '\n'; null at the end.
    virtual LPSTR ReadString(LPSTR buffer, UINT maxLength);
    // Reads one line without its '\n'; FALSE at the end of the file.
    virtual BOOL ReadString(CString& line);
    virtual void WriteString(LPCSTR text);

    DWORD GetPosition() const override;
    LONG Seek(LONG offset, UINT from) override;
    DWORD GetLength() const override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream;

private:
    void CheckStream() const;
    int GetChar();  // the next byte with text-mode CR LF folding; EOF at the end
    BOOL m_bText = TRUE;
};
