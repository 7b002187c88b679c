// The form's record: the stored bytes after the spec, records of older versions, and damaged
// records refused with archive exceptions; stored objects of both classes read back by class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/forms/ZIForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

using Bytes = std::vector<BYTE>;

// Runs the callback against a storing archive over a memory file and returns the bytes it
// produced, so that records can be compared and cut up as plain vectors.
template <class F>
Bytes Stored(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers its output; closing it here pushes the last bytes into the file
        // before the length is taken below.
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    // Detach hands the file's buffer over to this function, so the size is read first and the
    // block is released with free once it has been copied.
    BYTE* data = file.Detach();
    Bytes out(data, data + size);
    free(data);
    return out;
}

// Appends each word as four bytes, lowest first, whatever the byte order of the host: 277 (0x115)
// becomes 15 01 00 00.
void Append(Bytes& to, std::initializer_list<DWORD> words)
{
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i)
            to.push_back(static_cast<BYTE>(w >> (8 * i)));
}

// The cause of the archive exception that loading the bytes gives; -1 when it loads.
int LoadCause(const Bytes& bytes, ZIForm& into)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        into.Serialize(ar);
    } catch (CException* e) {
        // An exception of another class gives -2, which can match neither an archive cause
        // expected by a test nor the -1 of a clean load.
        int cause = e->IsKindOf(RUNTIME_CLASS(CArchiveException)) ? static_cast<CArchiveException*>(e)->m_cause : -2;
        e->Delete();
        return cause;
    }
    return -1;
}

// Returns a new form that the caller must delete. The fields agree with each other: bounds 10,20
// to 110,70 start at the origin and span the size of 100 by 50.
ZIForm* Sample()
{
    auto* f = new ZIForm;
    f->m_spec.m_nKind = ZStarSpec::kindStream;
    f->m_spec.m_strName = "Panel";
    f->m_spec.m_strStorage = "Forms";
    f->SetID(7);
    RECT bounds = {10, 20, 110, 70};
    f->SetBounds(&bounds);
    f->m_ptOrigin = {10, 20};
    f->SetSize(100, 50);
    return f;
}

}  // namespace

TEST(FormRecord, StoresTheVersionTheSpecAndTheFormsWords)
{
    std::unique_ptr<ZIForm> form(Sample());
    const Bytes record = Stored([&](CArchive& ar) { form->Serialize(ar); });
    const Bytes spec = Stored([&](CArchive& ar) { form->m_spec.Serialize(ar); });
    Bytes expected = {0x15, 0x01, 0, 0};  // 277
    expected.insert(expected.end(), spec.begin(), spec.end());
    expected.push_back(0);       // no override name
    // After the blob size, id and group come visible 1, the bounds 10 20 110 70, the origin 10 20,
    // the size 100 50 and the input flag 1.
    Append(expected, {0, 7, 0, 1, 10, 20, 110, 70, 10, 20, 100, 50, 1});  // blob size, id, group ...
    // Both zero bytes together are one 16-bit link count, low byte first.
    expected.push_back(0);       // no links
    expected.push_back(0);
    EXPECT_EQ(record, expected);

    ZIForm back;
    ASSERT_EQ(LoadCause(record, back), -1);
    EXPECT_EQ(back.GetName(), "Panel");
    EXPECT_EQ(back.GetID(), 7);
    EXPECT_TRUE(::EqualRect(&back.GetBounds(), &form->GetBounds()));
    EXPECT_EQ(back.GetSize().cy, 50);
    EXPECT_EQ(back.GetOrigin().y, 20);
    // Storing the loaded form again must give the same bytes, which also covers the stored fields
    // that have no check of their own above.
    EXPECT_EQ(Stored([&](CArchive& ar) { back.Serialize(ar); }), record);
}

TEST(FormRecord, OlderVersionsLackTheOverrideNameBlobAndGroup)
{
    std::unique_ptr<ZIForm> form(Sample());
    const Bytes spec = Stored([&](CArchive& ar) { form->m_spec.Serialize(ar); });
    struct Case {
        DWORD version;
        bool hasNameAndBlob;
        bool hasGroup;
    };
    // The versions sit on both sides of each change: 263 is the first with name and blob, 272 the
    // first with the group. 5000 shows that a version above the current 277 still loads, with the
    // newest layout.
    for (const Case c : {Case{262, false, false}, Case{263, true, false}, Case{271, true, false}, Case{272, true, true}, Case{5000, true, true}}) {
        Bytes r;
        Append(r, {c.version});
        r.insert(r.end(), spec.begin(), spec.end());
        if (c.hasNameAndBlob) {
            // The name is a length byte and its characters; the blob after it is a four-byte size,
            // here 2, and its bytes.
            r.push_back(2);
            r.push_back('Z');
            r.push_back('X');
            Append(r, {2});
            r.push_back(0xAB);
            r.push_back(0xCD);
        }
        Append(r, {7});
        if (c.hasGroup)
            Append(r, {3});
        // The values count upwards, so a loader that reads a field too many or too few shifts them
        // and fails: bottom must be 4 and the height 8.
        Append(r, {0, 1, 2, 3, 4, 5, 6, 7, 8, 1});  // visible 0, bounds, origin, size, input
        r.push_back(0);
        r.push_back(0);
        ZIForm back;
        ASSERT_EQ(LoadCause(r, back), -1) << c.version;
        EXPECT_EQ(back.GetID(), 7) << c.version;
        EXPECT_EQ(back.GetGroup(), c.hasGroup ? 3 : 0) << c.version;
        EXPECT_EQ(back.IsVisible(), 0) << c.version;
        EXPECT_EQ(back.GetBounds().bottom, 4) << c.version;
        EXPECT_EQ(back.GetSize().cy, 8) << c.version;
        EXPECT_EQ(back.m_strClassOverride, c.hasNameAndBlob ? "ZX" : "") << c.version;
        EXPECT_EQ(back.m_blob.GetSize(), c.hasNameAndBlob ? 2u : 0u) << c.version;
    }
}

TEST(FormRecord, DamagedRecordsAreRefusedWithArchiveExceptions)
{
    std::unique_ptr<ZIForm> form(Sample());
    const Bytes record = Stored([&](CArchive& ar) { form->Serialize(ar); });
    // Cuts 0 and 3 fall inside the four-byte version. The record ends with the input word and the
    // two count bytes, so size - 5 leaves one byte of that word and size - 1 leaves half the
    // count.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), record.size() - 5, record.size() - 1}) {
        ZIForm back;
        EXPECT_EQ(LoadCause(Bytes(record.begin(), record.begin() + static_cast<long>(cut)), back),
                  CArchiveException::endOfFile)
            << cut;
    }
    // A link count larger than the bytes left, and links of a class that is not a form link.
    Bytes huge(record.begin(), record.end() - 2);
    // A 16-bit count of 0xFFFF announces that the real count follows as a 32-bit word. Nothing
    // comes after that word, so the load has to run out of bytes.
    huge.push_back(0xFF);
    huge.push_back(0xFF);
    Append(huge, {0xFFFFFFF0u});
    ZIForm a;
    EXPECT_EQ(LoadCause(huge, a), CArchiveException::endOfFile);
    Bytes foreign(record.begin(), record.end() - 2);
    // Replaces the stored count of 0 by 1, then supplies a well-formed object of the wrong class.
    // The refused object must not be left in the form's link list.
    foreign.push_back(1);
    foreign.push_back(0);
    const Bytes object = Stored([](CArchive& ar) {
        ZAutomaton automaton;
        ar.WriteObject(&automaton);
    });
    foreign.insert(foreign.end(), object.begin(), object.end());
    ZIForm b;
    EXPECT_EQ(LoadCause(foreign, b), CArchiveException::badClass);
    EXPECT_EQ(b.GetLinkCount(), 0);
}

TEST(FormRecord, ObjectsAreReadBackByTheirClassName)
{
    std::unique_ptr<ZIForm> form(Sample());
    ZAutomaton automaton;
    automaton.SetState(4, 5);
    const Bytes bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(form.get());
        ar.WriteObject(&automaton);
    });
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // The class asked for is only the base that the object must derive from; the class name in the
    // stored bytes decides what is created, so the first object comes back as a ZIForm.
    std::unique_ptr<CObject> first(ar.ReadObject(RUNTIME_CLASS(ZAutomaton)));
    std::unique_ptr<CObject> second(ar.ReadObject(RUNTIME_CLASS(ZAutomaton)));
    ASSERT_TRUE(first->IsKindOf(RUNTIME_CLASS(ZIForm)));
    EXPECT_EQ(static_cast<ZIForm*>(first.get())->GetID(), 7);
    // Compares the exact class name, because IsKindOf on the base would also accept a form.
    ASSERT_STREQ(second->GetRuntimeClass()->m_lpszClassName, "ZAutomaton");
    EXPECT_EQ(static_cast<ZAutomaton*>(second.get())->GetState(), 4);
}
