// Headless message boxes and file dialogs: answered from the scripted answers, reported on
// standard error.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/FileDialog.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinUser.h"

namespace {

struct UiAnswers {
    int fileDialogResult = 0;  // 0: none configured
    std::string fileDialogPath;
    int messageBoxAnswer = 0;
};

UiAnswers& Answers()
{
    static UiAnswers answers;
    return answers;
}

// The buttons of a message box type, in order; the default button is one of them.
int DefaultButton(UINT type)
{
    static const int buttons[][3] = {
        {IDOK, 0, 0},                    // MB_OK
        {IDOK, IDCANCEL, 0},             // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, 0},                // MB_YESNO
        {IDRETRY, IDCANCEL, 0},          // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind >= sizeof buttons / sizeof buttons[0])
        kind = 0;
    UINT index = (type & MB_DEFMASK) >> 8;
    if (index > 2 || buttons[kind][index] == 0)
        index = 0;
    return buttons[kind][index];
}

}  // namespace

namespace tkx::hooks {

void SetFileDialogAnswer(int result, const std::string& path)
{
    Answers().fileDialogResult = result;
    Answers().fileDialogPath = path;
}

void SetMessageBoxAnswer(int answer) { Answers().messageBoxAnswer = answer; }

void ClearUiAnswers() { Answers() = UiAnswers(); }

}  // namespace tkx::hooks

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    int answer = Answers().messageBoxAnswer != 0 ? Answers().messageBoxAnswer : DefaultButton(type);
    std::fprintf(stderr, "[message box] %s: %s -> %d\n", caption ? caption : "Error", text ? text : "", answer);
    return answer;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    return MessageBoxA(nullptr, text, "KelmCourseConverter", type);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_ofn{}, m_bOpenFileDialog(openFileDialog), m_szFileName{}, m_strDefExt(defaultExtension),
      m_pParentWnd(parent)
{
    if (fileName)
        std::snprintf(m_szFileName, sizeof m_szFileName, "%s", fileName);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = defaultExtension ? static_cast<LPCSTR>(m_strDefExt) : nullptr;
    if (filter) {
        m_strFilter = filter;
        m_strFilter.Replace('|', '\0');
        m_ofn.lpstrFilter = m_strFilter;
    }
}

INT_PTR CFileDialog::DoModal()
{
    const UiAnswers& answers = Answers();
    const char* title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
    INT_PTR result = answers.fileDialogResult == IDOK ? IDOK : IDCANCEL;
    if (result == IDOK) {
        // The chosen path must fit the caller's file-name buffer, as a real dialog requires.
        if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0 || answers.fileDialogPath.size() >= m_ofn.nMaxFile)
            result = IDCANCEL;
        else
            std::memcpy(m_ofn.lpstrFile, answers.fileDialogPath.c_str(), answers.fileDialogPath.size() + 1);
    }
    std::fprintf(stderr, "[file dialog] %s: '%s' -> %s\n", title, m_ofn.lpstrFile ? m_ofn.lpstrFile : "",
                 result == IDOK ? "OK" : "Cancel");
    return result;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    return path.Mid(cut + 1);
}
