// The exception family: thrown as pointers, class names, messages, cut buffers, cause maps.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/afx/Afx.h"

namespace {

// Runs `thrower`, catches the CException* and returns its class name and message.
template <class F>
std::pair<std::string, std::string> Catch(F thrower)
{
    // MFC exceptions are thrown as pointers, so the handler owns the object: it copies the class
    // name and message out first and then releases it with Delete.
    try {
        thrower();
    } catch (CException* e) {
        char text[256];
        BOOL has = e->GetErrorMessage(text, sizeof text);
        std::pair<std::string, std::string> out(e->GetRuntimeClass()->m_lpszClassName, has ? text : "<none>");
        e->Delete();
        return out;
    }
    // Reached only when nothing was thrown. The placeholder equals no real class name, so such a
    // row fails in the comparison.
    return {"<nothing>", ""};
}

}  // namespace

TEST(Exceptions, EachThrowsItsOwnClassWithAMessage)
{
    // Every exception is thrown and caught while this table is being built; the loop below only
    // compares the collected results. The messages are matched by a fragment, so their remaining
    // wording may change freely.
    struct Case {
        std::pair<std::string, std::string> got;
        const char* cls;
        const char* textPart;
    } cases[] = {
        {Catch([] { AfxThrowMemoryException(); }), "CMemoryException", "memory"},
        {Catch([] { AfxThrowNotSupportedException(); }), "CNotSupportedException", "not supported"},
        {Catch([] { AfxThrowUserException(); }), "CUserException", "<none>"},
        {Catch([] { AfxThrowFileException(CFileException::fileNotFound, ENOENT, "a.kmx"); }), "CFileException",
         "'a.kmx' could not be found"},
        {Catch([] { AfxThrowFileException(CFileException::diskFull, ENOSPC, "out.course"); }), "CFileException",
         "disk is full"},
        {Catch([] { AfxThrowArchiveException(CArchiveException::endOfFile, "Golf Info"); }), "CArchiveException",
         "end of data"},
        {Catch([] { AfxThrowArchiveException(CArchiveException::badSchema); }), "CArchiveException", "schema"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.first, c.cls);
        EXPECT_NE(c.got.second.find(c.textPart), std::string::npos) << c.got.second;
    }
}

TEST(Exceptions, MessageIsCutToTheBufferAndStaticOnesSurviveDelete)
{
    CFileException e(CFileException::accessDenied, EACCES, "C:\\A Rather Long Folder Name\\course.kmx");
    char small[8];
    // The fill leaves no accidental zero in the buffer, so the length of 7 below proves that the
    // message was cut to 7 characters and a terminator was written in the eighth byte.
    std::memset(small, 'Q', sizeof small);
    ASSERT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 10));
    CException plain(FALSE);
    // The buffer starts with text so that the check below can show that a failing GetErrorMessage
    // still empties it.
    char buf[16] = "x";
    EXPECT_FALSE(plain.GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    plain.Delete();  // not auto-delete: the object on the stack stays
    EXPECT_TRUE(plain.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(Exceptions, ErrnoAndWin32ErrorsMapToCauses)
{
    // Several errors may share a cause: ENOSPC and EFBIG both mean diskFull. EDOM has no cause of
    // its own and checks the fallback to generic.
    struct {
        int err;
        int cause;
    } errnos[] = {{0, CFileException::none},
                  {ENOENT, CFileException::fileNotFound},
                  {ENOTDIR, CFileException::badPath},
                  {EMFILE, CFileException::tooManyOpenFiles},
                  {EACCES, CFileException::accessDenied},
                  {EBADF, CFileException::invalidFile},
                  {EIO, CFileException::hardIO},
                  {ENOSPC, CFileException::diskFull},
                  {EFBIG, CFileException::diskFull},
                  {EDOM, CFileException::generic}};
    for (const auto& c : errnos)
        EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
    // The same check for Win32 codes, which are a separate number range with its own mapping. Here
    // 9999 takes the generic fallback.
    struct {
        LONG err;
        int cause;
    } os[] = {{ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
              {ERROR_PATH_NOT_FOUND, CFileException::badPath},
              {ERROR_ACCESS_DENIED, CFileException::accessDenied},
              {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
              {ERROR_DISK_FULL, CFileException::diskFull},
              {ERROR_HANDLE_EOF, CFileException::endOfFile},
              {9999, CFileException::generic}};
    for (const auto& c : os)
        EXPECT_EQ(CFileException::OsErrorToException(c.err), c.cause) << c.err;
    try {
        CFileException::ThrowErrno(ENOENT, "x");
    } catch (CException* e) {
        // The handler catches the base pointer, so a cast is needed to reach the file fields. The
        // exception carries both the mapped cause and the unchanged errno, along with the name
        // passed in.
        auto* fe = static_cast<CFileException*>(e);
        EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(fe->m_lOsError, ENOENT);
        EXPECT_EQ(fe->m_strFileName, "x");
        e->Delete();
    }
}
