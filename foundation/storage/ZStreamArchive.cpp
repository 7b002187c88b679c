// The stream archives: opening their stream (in the root or a child storage), making the
// archive over it, and writing it out and letting go of the storages at the end.
#include "foundation/storage/ZStreamArchive.h"

#include "foundation/log/TKXLog.h"
#include "foundation/storage/TKXStorage.h"
#include "platform/storage/COleException.h"
#include "platform/storage/WideText.h"

CString TKX_StreamDisplayName(const CString& name, const CString& childPath)
{
    return CString("<star>\\") + childPath + "\\" + name;
}

namespace {

void ReleaseChild(IStorage*& child)
{
    if (child) {
        child->Release();
        child = nullptr;
    }
}

// The construction both archives share; `storing` tells which one. The fields are those of
// the archive being made.
template <class A>
void OpenArchive(A& a, IStorage* root, const CString& name, const CString& childPath, bool storing,
                 const char* context)
{
    a.m_pRoot = root;
    if (!childPath.IsEmpty()) {
        if (storing) {
            a.m_pChild = TKX_OpenSubStorage(root, childPath, STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
        } else {
            // Loading never creates: a missing child storage is an error, as is a missing root.
            HRESULT hr = !root ? STG_E_INVALIDPOINTER
                               : root->OpenStorage(TKX_AnsiToWide(static_cast<const char*>(childPath)).c_str(), nullptr,
                                                   STGM_SHARE_EXCLUSIVE, nullptr, 0, &a.m_pChild);
            if (FAILED(hr)) {
                a.m_pChild = nullptr;
                TKX_LogError(1, &TKX_LOG_TKX, "%s: unable to open child storage '%s'.\n", context,
                             static_cast<const char*>(childPath));
                AfxThrowOleException(hr);
            }
        }
    }
    IStorage* storage = a.m_pChild ? a.m_pChild : root;
    CString display = TKX_StreamDisplayName(name, childPath);
    a.m_streamFile.SetFilePath(display);
    BOOL opened = storing ? a.m_streamFile.CreateStream(storage, name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                                        &a.m_fileException)
                          : a.m_streamFile.OpenStream(storage, name, STGM_SHARE_EXCLUSIVE, &a.m_fileException);
    if (!opened) {
        ReleaseChild(a.m_pChild);
        throw new CFileException(a.m_fileException.m_cause, a.m_fileException.m_lOsError, display);
    }
    // Whatever making the archive throws, the stream and the child storage are let go.
    try {
        a.m_pArchive = new CArchive(&a.m_streamFile, storing ? CArchive::store : CArchive::load, 4096);
    } catch (CException* e) {
        TKX_LogException(1, &TKX_LOG_TKX, e, context);
        a.m_streamFile.Abort();
        ReleaseChild(a.m_pChild);
        throw;
    } catch (...) {
        a.m_streamFile.Abort();
        ReleaseChild(a.m_pChild);
        throw;
    }
    a.m_pRoot->AddRef();
}

// Writes out and closes; on any failure aborts instead, and the failure goes no further.
template <class A>
void CloseArchive(A& a)
{
    try {
        if (a.m_pArchive) {
            a.m_pArchive->Close();
            delete a.m_pArchive;
            a.m_pArchive = nullptr;
        }
        a.m_streamFile.Close();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    if (a.m_pArchive) {
        a.m_pArchive->Abort();
        delete a.m_pArchive;
        a.m_pArchive = nullptr;
    }
    a.m_streamFile.Abort();
    ReleaseChild(a.m_pChild);
    if (a.m_pRoot) {
        a.m_pRoot->Release();
        a.m_pRoot = nullptr;
    }
}

}  // namespace

ZStreamLoadingArchive::ZStreamLoadingArchive(IStorage* root, const CString& name, const CString& childPath)
{
    OpenArchive(*this, root, name, childPath, false, "ZStreamLoadingArchive::ZStreamLoadingArchive");
}

ZStreamLoadingArchive::~ZStreamLoadingArchive() { CloseArchive(*this); }

ZStreamStoringArchive::ZStreamStoringArchive(IStorage* root, const CString& name, const CString& childPath)
{
    OpenArchive(*this, root, name, childPath, true, "ZStreamStoringArchive::ZStreamStoringArchive");
}

ZStreamStoringArchive::~ZStreamStoringArchive() { CloseArchive(*this); }

void ZStreamStoringArchive::Close()
{
    if (m_pArchive) {
        m_pArchive->Close();  // throws on a write error; the destructor then aborts
        delete m_pArchive;
        m_pArchive = nullptr;
    }
    m_streamFile.Close();
}
