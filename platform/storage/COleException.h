// The framework's OLE exception: carries the failing HRESULT (SCODE) of a storage or COM call.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/storage/ObjBase.h"

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}

    // The SCODE that an exception stands for: its own for an OLE exception, E_OUTOFMEMORY
    // for a memory exception, E_NOTIMPL for a not-supported one, E_UNEXPECTED otherwise.
    static SCODE Process(const CException* exception);
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    SCODE m_sc;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);

// The file-exception cause for a storage result (STG_E_FILENOTFOUND -> fileNotFound, ...).
int TKX_FileExceptionCauseFromScode(SCODE sc);
// Throws a CFileException with that cause, the SCODE as its error and the file name.
[[noreturn]] void TKX_ThrowOleFileException(SCODE sc, LPCSTR fileName = nullptr);
