// The services of the framework's application object that need no window: the registry
// profile (SetRegistryKey, GetProfile.../WriteProfile...), the standard profile settings with
// the recent-file list, command-line parsing, and the registry side of shell registration and
// unregistration. CWinApp derives from it and adds the windows, the document templates, the
// message loop and ProcessShellCommand, which calls RegisterShellFileType, Unregister and
// UnregisterShellFileType here.
#pragma once

#include "platform/afx/CString.h"
#include "platform/ui/app/CommandLineInfo.h"
#include "platform/ui/app/RecentFileList.h"
#include "platform/ui/registry/WinReg.h"

class CWinAppServices {
public:
    // The application's name (copied; null until the application sets one, usually from its
    // title string). The services made last are Current() until they are destroyed.
    explicit CWinAppServices(LPCSTR appName = nullptr);
    virtual ~CWinAppServices();
    CWinAppServices(const CWinAppServices&) = delete;
    CWinAppServices& operator=(const CWinAppServices&) = delete;
    static CWinAppServices* Current();

    // The profile lives under HKEY_CURRENT_USER\Software\<registry key>\<profile name>; the
    // profile name becomes the application's name (else the program's file title). An
    // application may replace m_pszProfileName (free() the old one, strdup the new one); with an
    // empty one the sections lie directly under the registry key.
    void SetRegistryKey(LPCSTR registryKey);
    void SetRegistryKey(UINT registryKeyId);  // the key from a string resource

    // The profile's key, made when absent (null without a registry key); the caller closes it.
    HKEY GetAppRegistryKey();
    // A section's key below it, made when absent; the caller closes it. A section may name
    // subkeys ("Window Pos\MainFrame").
    HKEY GetSectionKey(LPCSTR section);

    // Reading never makes keys: an absent section or value, or one of another type, gives the
    // default. Without a registry key every read gives the default and every write fails.
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    // A null value deletes the entry; a null entry deletes the section (which must hold no
    // subkeys).
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    // A binary value in a new[] block that the caller delete[]s; FALSE (null, 0) when absent.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);

    // The recent-file list of `maxMRU` entries (section "Recent File List", values "File1" ...)
    // read from the profile; 0 keeps no list.
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void SaveStdProfileSettings();
    // What the framework's exit does with the profile: saves the standard settings, unless the
    // kept command-line record is an unregistration.
    void SaveProfileAtExit();
    virtual void AddToRecentFileList(LPCSTR pathName);

    // The program's arguments (tkx::app::SetCommandLine) parsed into the record.
    void ParseCommandLine(CCommandLineInfo& info);

    // Shell open: later registrations name "/dde" as the open command with the DDE open
    // command "[open("%1")]".
    void EnableShellOpen();
    // Registers the file type of a document template's document string for this program
    // (tkx::shell::RegisterFileType); `compat` adds the print and print-to verbs.
    BOOL RegisterShellFileType(const CString& docString, int iconIndex, BOOL compat);
    BOOL UnregisterShellFileType(const CString& docString);
    // Removes the profile: the profile's key with everything in it, and the registry key too
    // when nothing else is left in it.
    virtual BOOL Unregister();
    // Deletes a key with its subkeys; the Win32 result.
    LONG DelRegTree(HKEY parentKey, const CString& keyName);

    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;      // the program's file title
    LPCSTR m_pszRegistryKey;  // null until SetRegistryKey
    LPCSTR m_pszProfileName;
    CRecentFileList* m_pRecentFileList;  // owned; made by LoadStdProfileSettings
    CCommandLineInfo* m_pCmdInfo;        // owned; a command-line record kept for the exit
    BOOL m_bShellOpen;                   // EnableShellOpen was called

private:
    HKEY OpenSectionKey(LPCSTR section, bool create);
};
