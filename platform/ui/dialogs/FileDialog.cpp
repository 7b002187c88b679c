// Our open and save file dialog (CFileDialog): a folder list of the filter's files, a name box and
// the flags' checks; without a user the scripted answer (harness, UiHooks.h), else cancelled.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/WinBase.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/dialogs/DialogsInternal.h"

namespace {

// Runs an open or save dialog from an in-memory template and leaves the chosen path in the m_ofn
// buffer. DoModal gathers title, filters and start folder in a Session on its stack and hands its
// address to FileDialogProc, which keeps it in DWLP_USER for the helpers. Fill turns the session's
// folder and the selected filter into list rows, Navigate changes the folder and refills, and
// Accept decides whether a typed name may end the dialog. The session must outlive the window, so
// the dialog has to be finished before DoModal returns.
constexpr int kFolderText = 1088;  // stc1
constexpr int kList = 1120;        // lst1
constexpr int kFileName = 1152;    // edt1
constexpr int kFilter = 1136;      // cmb1

struct Filter {
    std::string name;
    std::vector<std::string> patterns;
};

struct Session {
    CFileDialog* dialog = nullptr;
    std::vector<Filter> filters;
    std::string folder;  // ends with '/'
    std::string title;
    // Row n of the list box is entries[n], so both must be filled together and in the same order.
    std::vector<std::string> entries;  // the list's entries: folders end with '/'
};

bool Separator(char c) { return c == '/' || c == '\\'; }

std::string Normal(std::string p)
{
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

std::string FolderOf(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Walks pattern and name together and recurses only after a '*'. For "*.txt" and "a.b.txt" the
// rest ".txt" is tried at each position: it fails at the first dot (b against t) and matches at
// the second.
bool WildMatch(const char* p, const char* s)
{
    // '*' any run, '?' one character, without regard to case.
    while (*p) {
        if (*p == '*') {
            // A run of stars means the same as one; skipping it saves a level of recursion for
            // each extra star.
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            // The rest starts with something other than '*', so it needs at least one character
            // and need not be tried at the end of the name.
            for (; *s; ++s)
                if (WildMatch(p, s))
                    return true;
            return false;
        }
        if (!*s)
            return false;
        // tolower is undefined for negative values, which a plain char above 127 may be; hence the
        // casts.
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
            return false;
        ++p;
        ++s;
    }
    // The pattern is used up, so the name must be too: "a?" does not match "abc".
    return !*s;
}

bool Matches(const Filter& f, const std::string& name)
{
    for (const std::string& pattern : f.patterns) {
        // "*.*" names every file, with or without an extension.
        if (pattern == "*.*" || WildMatch(pattern.c_str(), name.c_str()))
            return true;
    }
    // A filter without patterns lets every file through; Fill relies on this when no filter is
    // selected.
    return f.patterns.empty();
}

// Cuts at the separator, trims spaces and drops empty pieces: "*.cpp; *.h;" split at ';' gives
// "*.cpp" and "*.h".
std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(by, start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty())
            out.push_back(part);
        // After the last piece end is text.size(), so start becomes one more than the size and the
        // loop stops.
        start = end + 1;
    }
    return out;
}

// The filter pairs of OPENFILENAME: name and patterns separated by zeros, an empty name ends it.
std::vector<Filter> ParseFilters(LPCSTR text)
{
    std::vector<Filter> out;
    if (!text)
        return out;
    const char* p = text;
    // "Text\0*.txt;*.log\0\0" gives one filter, Text, with two patterns; the second zero in a row
    // then reads as an empty name. The guard stops after 256 pairs.
    for (int guard = 0; *p && guard < 256; ++guard) {
        Filter f;
        f.name = p;
        p += f.name.size() + 1;
        std::string patterns = p;
        p += patterns.size() + 1;
        f.patterns = Split(patterns, ';');
        out.push_back(f);
        // An empty pattern string may itself be the closing zero, and p is already past it, so
        // reading on could leave the text. The filter is kept and matches everything.
        if (patterns.empty())
            break;
    }
    return out;
}

// Null until WM_INITDIALOG has stored the pointer.
Session* SessionOf(HWND dialog) { return reinterpret_cast<Session*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Rebuilds entries and the list box from the session's folder. The override serves a wildcard
// typed as the file name; it is not remembered, so the next plain Fill goes back to the combo
// box's filter.
void Fill(HWND dialog, const std::vector<std::string>* patternsOverride = nullptr)
{
    Session* s = SessionOf(dialog);
    if (!s)
        return;
    SetDlgItemTextA(dialog, kFolderText, s->folder.c_str());
    Filter filter;
    if (patternsOverride) {
        filter.patterns = *patternsOverride;
    } else {
        int sel = static_cast<int>(SendDlgItemMessageA(dialog, kFilter, CB_GETCURSEL, 0, 0));
        // Without a valid selection the filter stays empty and so shows every file.
        if (sel >= 0 && sel < static_cast<int>(s->filters.size()))
            filter = s->filters[static_cast<size_t>(sel)];
    }
    std::vector<std::string> folders, files;
    std::error_code ec;
    // The error_code forms are used so that an unreadable folder gives a short or empty list
    // instead of an exception.
    for (std::filesystem::directory_iterator it(s->folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Names starting with a dot are left out, folders as well as files.
        if (name.empty() || name[0] == '.')
            continue;
        // Folders skip the filter, or "*.txt" would hide the way into subfolders. The added slash
        // is what marks an entry as a folder from here on.
        if (it->is_directory(ec))
            folders.push_back(name + "/");
        else if (Matches(filter, name))
            files.push_back(name);
        // The limit applies before sorting, so in a huge folder the names kept depend on the order
        // the file system returns them.
        if (folders.size() + files.size() > 10000)
            break;
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    s->entries.clear();
    // The root has no parent to go up to.
    if (s->folder != "/")
        s->entries.push_back("../");
    s->entries.insert(s->entries.end(), folders.begin(), folders.end());
    s->entries.insert(s->entries.end(), files.begin(), files.end());
    HWND list = GetDlgItem(dialog, kList);
    // Redrawing is off while rows are added, so the list is painted once at the end and not for
    // each row.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& e : s->entries) {
        // Only the shown text changes: "sub/" appears as "[sub]", while entries keeps the slash
        // that the click handling tests.
        std::string shown = e.back() == '/' ? "[" + e.substr(0, e.size() - 1) + "]" : e;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Resolves "..", "." and links before storing the folder: "/a/b/../c" becomes "/a/c" and is kept
// as "/a/c/". If that fails, the text is taken as given.
void Navigate(HWND dialog, const std::string& folder)
{
    Session* s = SessionOf(dialog);
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(folder), ec);
    std::string f = ec ? folder : p.string();
    // Other code joins folder and name without adding a separator, so the ending slash must be
    // there.
    if (f.empty() || !Separator(f.back()))
        f += "/";
    s->folder = f;
    Fill(dialog);
}

// Names are found without regard to case, as everywhere in the layer.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(TKX_NativePath(path.c_str())), ec);
}

// False for a missing path or a failed lookup as well as for a plain file.
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(TKX_NativePath(path.c_str())), ec);
}

// OK: the typed name checked against the flags; true when the dialog may end.
bool Accept(HWND dialog)
{
    Session* s = SessionOf(dialog);
    CFileDialog* d = s->dialog;
    char text[MAX_PATH * 2] = {};
    GetDlgItemTextA(dialog, kFileName, text, sizeof text);
    std::string typed = text;
    if (typed.empty()) {
        MessageBeep(0);
        return false;
    }
    if (typed.find_first_of("*?") != std::string::npos) {
        std::vector<std::string> patterns = Split(NameOf(typed), ';');
        if (!FolderOf(typed).empty())
            s->folder = Separator(typed[0]) ? FolderOf(typed) : s->folder + FolderOf(typed);
        Fill(dialog, &patterns);
        return false;
    }
    // A leading separator makes the name absolute; otherwise it is taken from the folder shown.
    std::string path = Separator(typed[0]) ? typed : s->folder + typed;
    // Typing a folder's name opens it, and the name box is cleared for a file name to follow.
    if (IsFolder(path)) {
        Navigate(dialog, path);
        SetDlgItemTextA(dialog, kFileName, "");
        return false;
    }
    std::string name = NameOf(path);
    // Added only when the name has no dot at all: with "txt", "report" becomes "report.txt" but
    // "report.v2" stays. This comes before the checks below so that they test the final path.
    if (d->m_ofn.lpstrDefExt && *d->m_ofn.lpstrDefExt && name.find('.') == std::string::npos)
        path += std::string(".") + d->m_ofn.lpstrDefExt;
    DWORD flags = d->m_ofn.Flags;
    if ((flags & OFN_PATHMUSTEXIST) && !IsFolder(FolderOf(path).empty() ? s->folder : FolderOf(path))) {
        MessageBoxA(dialog, (path + "\nPath does not exist.\nPlease verify the correct path was given.").c_str(),
                    s->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if ((flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
        MessageBoxA(dialog, (path + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
                    s->title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Only saving asks about replacing, and any answer but Yes returns to the dialog with the name
    // still there.
    if (!d->m_bOpenFileDialog && (flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
        if (MessageBoxA(dialog, (path + " already exists.\nDo you want to replace it?").c_str(), s->title.c_str(),
                        MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    // The closing zero needs room too: a buffer of 260 takes a path of at most 259 characters.
    if (!d->m_ofn.lpstrFile || d->m_ofn.nMaxFile == 0 || path.size() >= d->m_ofn.nMaxFile) {
        MessageBeep(0);
        return false;
    }
    // Written only after every check has passed, so a refused name leaves the buffer as it was.
    std::memcpy(d->m_ofn.lpstrFile, path.c_str(), path.size() + 1);
    int sel = static_cast<int>(SendDlgItemMessageA(dialog, kFilter, CB_GETCURSEL, 0, 0));
    // nFilterIndex counts from 1, the combo box from 0.
    if (sel >= 0)
        d->m_ofn.nFilterIndex = static_cast<DWORD>(sel + 1);
    return true;
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* s = reinterpret_cast<Session*>(lParam);
        // Must come before Fill, which finds the session through this slot.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        for (const Filter& f : s->filters)
            SendDlgItemMessageA(dialog, kFilter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
        DWORD index = s->dialog->m_ofn.nFilterIndex;
        // Index 2 selects row 1; 0 means no choice and takes the first row. The filters must
        // already be in the box.
        SendDlgItemMessageA(dialog, kFilter, CB_SETCURSEL, index > 0 ? index - 1 : 0, 0);
        std::string initial = s->dialog->m_ofn.lpstrFile ? s->dialog->m_ofn.lpstrFile : "";
        SetDlgItemTextA(dialog, kFileName, NameOf(initial).c_str());
        // Comes last because it reads the combo box's selection.
        Fill(dialog);
        // TRUE puts the focus on the first tab stop, which is the file list in MakeTemplate's
        // order.
        return TRUE;
    }
    case WM_COMMAND: {
        Session* s = SessionOf(dialog);
        if (!s)
            return FALSE;
        WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK) {
            if (Accept(dialog))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == kFilter && code == CBN_SELCHANGE) {
            Fill(dialog);
            return TRUE;
        }
        if (id == kList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            int sel = static_cast<int>(SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0));
            if (sel < 0 || sel >= static_cast<int>(s->entries.size()))
                return TRUE;
            // This refers into entries, which Navigate and Accept can rebuild, so it must not be
            // used after either has run.
            const std::string& e = s->entries[static_cast<size_t>(sel)];
            bool folder = e.back() == '/';
            // A single click only copies a file's name; on a double click Accept then reads it
            // back from the name box.
            if (!folder)
                SetDlgItemTextA(dialog, kFileName, e.c_str());
            if (code == LBN_DBLCLK) {
                if (folder)
                    Navigate(dialog, e == "../" ? FolderOf(s->folder.substr(0, s->folder.size() - 1)) : s->folder + e);
                else if (Accept(dialog))
                    EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Positions and sizes are in dialog units. WS_VISIBLE is left out for the dialog itself, as
// RunDialogModally expects a hidden window and shows it.
tkx::ui::DialogTemplate MakeTemplate(const Session& s, bool open)
{
    tkx::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 280;
    t.cy = 152;
    t.caption = s.title;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    auto add = [&](const char* cls, const char* text, DWORD style, short x, short y, short cx, short cy, int id) {
        tkx::ui::DialogItemTemplate i;
        i.className = cls;
        i.text = text;
        i.style = WS_VISIBLE | style;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.id = id;
        t.items.push_back(i);
    };
    add("STATIC", "Look &in:", SS_LEFT, 7, 9, 40, 8, IDC_STATIC);
    // SS_NOPREFIX keeps an '&' in a folder name from being read as a mnemonic mark.
    add("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 50, 9, 223, 8, kFolderText);
    // LBS_SORT must stay out: a sorted list box would no longer line up with the session's
    // entries.
    add("LISTBOX", "", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 21, 266, 84, kList);
    add("STATIC", "File &name:", SS_LEFT, 7, 113, 50, 8, IDC_STATIC);
    add("EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 111, 156, 12, kFileName);
    add("STATIC", "Files of &type:", SS_LEFT, 7, 131, 50, 8, IDC_STATIC);
    add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 129, 156, 60, kFilter);
    add("BUTTON", open ? "&Open" : "&Save", BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 110, 50, 14, IDOK);
    add("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 223, 128, 50, 14, IDCANCEL);
    return t;
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CCommonDialog(parent), m_ofn{}, m_bOpenFileDialog(openFileDialog), m_szFileName{}, m_strDefExt(defaultExtension)
{
    // A name too long for the buffer is cut, and the result still ends in a zero.
    if (fileName)
        std::snprintf(m_szFileName, sizeof m_szFileName, "%s", fileName);
    // m_ofn points into this object's own members, so those pointers hold only while the object
    // lives.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = defaultExtension ? static_cast<LPCSTR>(m_strDefExt) : nullptr;
    if (filter) {
        m_strFilter = filter;
        // "Text|*.txt||" becomes name and patterns each ended by a zero, with one more zero to end
        // the list, as ParseFilters reads it.
        m_strFilter.Replace('|', '\0');
        m_ofn.lpstrFilter = m_strFilter;
    }
}

INT_PTR CFileDialog::DoModal()
{
    using namespace tkx::ui::detail;
    Session s;
    s.dialog = this;
    s.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
    s.filters = ParseFilters(m_ofn.lpstrFilter);
    // The type box thus has at least one row to select.
    if (s.filters.empty())
        s.filters.push_back(Filter{"All Files (*.*)", {"*.*"}});
    std::string initial = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    // The configured start folder wins over the folder part of the initial file name; if neither
    // names a real folder, the current directory is used.
    std::string folder = m_ofn.lpstrInitialDir ? Normal(m_ofn.lpstrInitialDir) : Normal(FolderOf(initial));
    std::error_code ec;
    if (folder.empty() || !IsFolder(folder))
        folder = std::filesystem::current_path(ec).string();
    if (folder.empty() || !Separator(folder.back()))
        folder += "/";
    s.folder = folder;

    tkx::ui::DialogTemplate t = MakeTemplate(s, m_bOpenFileDialog != 0);
    // The owner: the one set in m_ofn, else the parent's (or the main window's) top-level
    // window, else the active window.
    HWND owner = m_ofn.hwndOwner ? m_ofn.hwndOwner : tkx::mfc::SafeOwner(m_pParentWnd);
    if (!owner)
        owner = ::GetActiveWindow();
    Window* o = Find(owner);
    // The modal owner is the top-level window, even when a child window was given.
    HWND top = o ? TopLevelOf(o)->handle : nullptr;
    HWND dialog = CreateDialogIndirectParamA(nullptr, &t, top, FileDialogProc, reinterpret_cast<LPARAM>(&s));
    if (!dialog)
        return IDCANCEL;
    SetPropA(dialog, "tkx.FileDialog", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)));
    // The callback answers when no user is there: first the modal answerer, then the configured
    // answer. It writes the path directly, so Accept's default extension, flag checks and filter
    // index do not apply here.
    INT_PTR result = RunDialogModally(dialog, top, [this, dialog, &s] {
        if (tkx::ui::AskModalAnswerer(dialog))
            return true;
        int answer = 0;
        std::string path;
        bool configured = ConfiguredFileDialogAnswer(&answer, &path);
        // Anything but a configured IDOK counts as cancelled.
        INT_PTR r = configured && answer == IDOK ? IDOK : IDCANCEL;
        if (r == IDOK) {
            // The chosen path must fit the caller's file-name buffer, as a real dialog requires.
            if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0 || path.size() >= m_ofn.nMaxFile)
                r = IDCANCEL;
            else
                std::memcpy(m_ofn.lpstrFile, path.c_str(), path.size() + 1);
        }
        std::fprintf(stderr, "[file dialog] %s: '%s' -> %s\n", s.title.c_str(), m_ofn.lpstrFile ? m_ofn.lpstrFile : "",
                     r == IDOK ? "OK" : "Cancel");
        if (!configured)
            tkx::ui::ReportUnanswered(dialog, "[file dialog] " + s.title, false);
        ::EndDialog(dialog, r);
        return true;
    });
    // Any other way of ending is reported to the caller as a cancel.
    return result == IDOK ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    // With no separator cut stays -1 and Mid(0) returns the whole path; for "/a/b.txt" cut is 2
    // and Mid(3) gives "b.txt".
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    return path.Mid(cut + 1);
}
