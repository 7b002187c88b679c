// ZFilePath: a path kept split into drive, directory, file title and extension, resolvable
// against a base folder or another path, able to follow a shortcut and to be archived.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class CArchive;
class CWnd;

// Base folders a path can be resolved against; any other value means none.
enum {
    TKX_BASE_NONE = 0,
    TKX_BASE_PROGRAM = 1,
    TKX_BASE_WINDOWS = 2,
    TKX_BASE_SYSTEM = 3,
    TKX_BASE_TEMP = 4,
};

class ZFilePath : public CObject {
public:
    ZFilePath() = default;
    ZFilePath(const ZFilePath& other);
    ZFilePath& operator=(const ZFilePath& other);
    // The path resolved against the base folder of that kind.
    ZFilePath(const CString& path, const int& baseKind);
    // The path made absolute against `basePath` (its drive and directory).
    ZFilePath(const CString& path, const CString& basePath);
    ~ZFilePath() override = default;

    // Splits the path into its four parts. Both '\' and '/' separate; "X:" at the start is a
    // drive; the extension is the last '.' after the directory and what follows it.
    void SetPath(const CString& path);

    CString GetDrive() const { return m_strDrive; }
    // The directory with its trailing separator; with `dropTrailingSeparator` set, one trailing
    // separator is dropped from a directory of two or more characters.
    CString GetDirectory(BOOL dropTrailingSeparator) const;
    CString GetFileTitle() const { return m_strFileTitle; }
    CString GetExtension() const { return m_strExtension; }
    CString GetFileName() const { return m_strFileTitle + m_strExtension; }
    CString GetDriveDirectory(BOOL dropTrailingSeparator) const { return m_strDrive + GetDirectory(dropTrailingSeparator); }
    CString GetDirectoryFileName() const { return m_strDirectory + m_strFileTitle + m_strExtension; }
    CString GetFullPath() const { return m_strDrive + m_strDirectory + m_strFileTitle + m_strExtension; }
    operator CString() const { return GetFullPath(); }

    // A path with a drive stays; a rooted one (directory beginning with a separator) takes the
    // base's drive; a relative one takes the base's drive and directory.
    void MakeAbsolute(const ZFilePath& base);
    // MakeAbsolute against the program, Windows, System or temporary folder (kinds 1 to 4).
    void ResolveBase(const int& baseKind);
    // When the path names a shortcut, it becomes the shortcut's target: true; else false.
    bool ResolveShortcut(CWnd* parent, DWORD resolveFlags);

    // Version word 277, format word 256 and the full path as an archive string; loading
    // reads both words without judging them and splits the stored path.
    void Serialize(CArchive& ar) override;

protected:
    CString m_strDrive;
    CString m_strDirectory;
    CString m_strFileTitle;
    CString m_strExtension;
};
