// COleStreamFile under an archive, its failures as file exceptions, and COleException.
#include <gtest/gtest.h>

#include "StorageTestHelpers.h"
#include "TempDir.h"
#include "platform/afx/Archive.h"
#include "platform/storage/COleException.h"
#include "platform/storage/COleStreamFile.h"

using namespace tkx::test;

namespace {

// Passes data through a stream by way of an archive and checks how storage failures reach the
// caller. The opening calls return false and fill the exception object they are given, while a
// refused Write throws one that the catcher must Delete. Where a storage is used, its root is
// released after the stream files are closed. The last test covers the exception class alone: its
// messages and the way back from an exception to a result code.
TEST(OleStreamFile, ArchiveRoundTripThroughAStream)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "ar.stg");
    {
        // The inner block ends this object's life and with it the hold on the stream. Open
        // elements are exclusive, so the second open below would otherwise be refused.
        COleStreamFile file;
        ASSERT_TRUE(file.CreateStream(root, "Golf Info", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
        CArchive ar(&file, CArchive::store);
        ar << DWORD(277) << CString("Pine Valley");
        Bytes big = Pattern(10000, 1);
        ar.Write(big.data(), static_cast<UINT>(big.size()));
        ar.Close();
        // Measured after the archive is closed, since until then data may still be in its buffer.
        // The DWORD takes 4 bytes and the string 12, one for the length and 11 for "Pine Valley".
        EXPECT_EQ(file.GetLength(), 4u + 12u + 10000u);
    }
    COleStreamFile file;
    // The lower-case name finds "Golf Info", because element names match without case.
    ASSERT_TRUE(file.OpenStream(root, "golf info", STGM_READ | STGM_SHARE_EXCLUSIVE));
    CArchive ar(&file, CArchive::load);
    DWORD version = 0;
    CString name;
    ar >> version >> name;
    EXPECT_EQ(version, 277u);
    EXPECT_STREQ(name, "Pine Valley");
    Bytes big(10000);
    EXPECT_EQ(ar.Read(big.data(), 10000), 10000u);
    EXPECT_EQ(big, Pattern(10000, 1));
    ar.Close();
    // The stream has 10016 bytes, so four before the end is 10012.
    EXPECT_EQ(file.Seek(-4, CFile::end), 10012);
    EXPECT_EQ(file.GetPosition(), 10012u);
    file.Close();
    EXPECT_EQ(file.GetStream(), nullptr);
    root->Release();
}

TEST(OleStreamFile, FailuresReportTheStorageResult)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "fail.stg");
    ASSERT_EQ(PutStream(root, "s", Bytes{1, 2, 3}), S_OK);
    COleStreamFile file;
    CFileException error;
    EXPECT_FALSE(file.OpenStream(root, "absent", STGM_READ | STGM_SHARE_EXCLUSIVE, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // The cause is a broad class, while m_lOsError keeps the exact storage result.
    EXPECT_EQ(error.m_lOsError, STG_E_FILENOTFOUND);
    EXPECT_FALSE(file.CreateStream(root, "bad:name", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    ASSERT_TRUE(file.OpenStream(root, "s", STGM_READ | STGM_SHARE_EXCLUSIVE));
    COleStreamFile second;
    // Reading alone does not make sharing possible: the first file still holds the stream.
    EXPECT_FALSE(second.OpenStream(root, "s", STGM_READ | STGM_SHARE_EXCLUSIVE, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // The path set here is the file name that the thrown exception must carry.
    file.SetFilePath("star\\\\s");
    try {
        // The stream was opened with STGM_READ, so this throws and the line after it is reached
        // only when the check fails.
        file.Write("x", 1);
        ADD_FAILURE() << "a read-only stream took a write";
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        auto* fe = static_cast<CFileException*>(e);
        EXPECT_EQ(fe->m_cause, CFileException::accessDenied);
        EXPECT_EQ(fe->m_lOsError, STG_E_ACCESSDENIED);
        EXPECT_STREQ(fe->m_strFileName, "star\\\\s");
        e->Delete();
    }
    file.Close();
    root->Release();
}

TEST(OleException, ResultsMessagesAndProcess)
{
    char text[256];
    COleException full(STG_E_MEDIUMFULL);
    ASSERT_TRUE(full.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "There is not enough space on the disk to complete the operation.");
    // A code without a message of its own falls back to its hexadecimal value.
    COleException odd(static_cast<SCODE>(0x80041234u));
    ASSERT_TRUE(odd.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "OLE error 0x80041234.");

    CMemoryException memory;
    CUserException user;
    // An OLE exception gives back its own code, a memory exception E_OUTOFMEMORY, and the user
    // exception, which stands for no storage result, E_UNEXPECTED. These objects live on the
    // stack, so Delete is not called on them.
    EXPECT_EQ(COleException::Process(&full), STG_E_MEDIUMFULL);
    EXPECT_EQ(COleException::Process(&memory), E_OUTOFMEMORY);
    EXPECT_EQ(COleException::Process(&user), E_UNEXPECTED);
    try {
        AfxThrowOleException(STG_E_FILENOTFOUND);
    } catch (CException* e) {
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "COleException");
        EXPECT_EQ(COleException::Process(e), STG_E_FILENOTFOUND);
        e->Delete();
    }
}

}  // namespace
