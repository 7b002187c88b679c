// Form links and customization records: records built by hand from their layouts, a link
// without customization, customizations shared between link copies (one object written, one
// pointer counted twice on reading), the version thresholds of the stored records, and a
// damaged control block refused before anything is allocated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZIForm.h"
#include "framework/forms/ZObjectLink.h"
#include "framework/items/ZCmdItem.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

using Bytes = std::vector<BYTE>;

// Runs `write` against a storing archive over a memory file and returns exactly the bytes it
// produced, so that records can be compared or loaded again.
template <class F>
Bytes Stored(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers its output; without the close, the length read below could miss the
        // last bytes.
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    // Detach hands the buffer over to the caller. CMemFile allocates it with the malloc family,
    // hence free and not delete.
    BYTE* data = file.Detach();
    Bytes out(data, data + size);
    free(data);
    return out;
}

// Builds expected records by hand, so that they do not depend on the archive code being tested.
// The calls return the builder itself for chaining, and the finished bytes are taken from b.
struct W {
    Bytes b;
    W& u32(DWORD v)
    {
        // Lowest byte first: 277 (0x115) becomes 0x15, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    W& u16(WORD v)
    {
        b.push_back(static_cast<BYTE>(v));
        b.push_back(static_cast<BYTE>(v >> 8));
        return *this;
    }
    W& str(const std::string& s)
    {
        // One length byte and then the characters, without a terminator: "Box" gives 3, 'B', 'o',
        // 'x'. This short form holds for texts of fewer than 255 bytes.
        b.push_back(static_cast<BYTE>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    W& raw(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    W& words(std::initializer_list<DWORD> ws)
    {
        for (DWORD v : ws)
            u32(v);
        return *this;
    }
};

// Loads the bytes into `into` (its Serialize); the archive's cause on failure, -1 on success.
// `left` receives the bytes the record did not use.
template <class T>
int Load(const Bytes& bytes, T& into, ULONGLONG* left = nullptr)
{
    // CMemFile takes a non-const pointer, but loading only reads from it. The buffer stays the
    // vector's, so `bytes` has to outlive the file.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        into.Serialize(ar);
        if (left)
            *left = ar.GetBytesLeft();
    } catch (CException* e) {
        // A failure that is not an archive exception gives -2, which keeps it apart from both the
        // archive causes and the -1 of success.
        const int cause = e->IsKindOf(RUNTIME_CLASS(CArchiveException)) ? static_cast<CArchiveException*>(e)->m_cause : -2;
        // MFC exceptions are caught by pointer, and the catcher has to release them through
        // Delete.
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace

TEST(FormLinkRecord, ALinkWithoutCustomizationWritesTheNullObject)
{
    ZFormLink link;
    link.m_strObject = "Box";
    link.m_strStorage = "Forms";
    // The closing u16(0) is the archive's tag for a null object. It must read back as a null
    // pointer, not as an empty customization.
    const Bytes expected = W().u32(277).str("Box").str("Forms").u32(277).u16(0).b;
    EXPECT_EQ(Stored([&](CArchive& ar) { link.Serialize(ar); }), expected);
    ZFormLink back;
    ASSERT_EQ(Load(expected, back), -1);
    EXPECT_EQ(back.m_strObject, "Box");
    EXPECT_EQ(back.m_strStorage, "Forms");
    EXPECT_EQ(back.GetCustomization(), nullptr);
}

TEST(FormLinkRecord, TheCustomizationRecordAndTheCommandItemAreStoredAsLaidOut)
{
    // A customization as an object inside a link: class tag, then its record.
    auto* custom = new ZCustomizeForm;
    // The values differ from field to field where they can, so that swapped fields would show up
    // in the byte comparison.
    custom->m_ptOrigin = {10, 20};
    custom->m_rcBounds = {10, 20, 110, 70};
    custom->m_bVisible = 0;
    custom->m_nID = 7;
    custom->m_nGroup = 3;
    ZFormLink link;
    link.m_strObject = "Box";
    link.m_strStorage = "Forms";
    link.SetCustomization(custom);
    W tag;
    tag.u16(0xFFFF).u16(0).u16(14);  // new class, schema 0, name length
    for (char c : std::string("ZCustomizeForm"))
        tag.b.push_back(static_cast<BYTE>(c));
    // Twelve words follow the class tag: version 277, origin (10, 20), the four bounds, visible 0,
    // two flags left at their default 1, ID 7 and group 3.
    const Bytes expected = W().u32(277).str("Box").str("Forms").u32(277).raw(tag.b)
                               .words({277, 10, 20, 10, 20, 110, 70, 0, 1, 1, 7, 3}).b;
    EXPECT_EQ(Stored([&](CArchive& ar) { link.Serialize(ar); }), expected);
    ZFormLink back;
    ASSERT_EQ(Load(expected, back), -1);
    ASSERT_NE(back.GetCustomization(), nullptr);
    // The link that was read holds the one reference to the new object.
    EXPECT_EQ(back.GetCustomization()->m_nRefCount, 1);
    EXPECT_EQ(back.GetCustomization()->m_nGroup, 3);
    EXPECT_EQ(back.GetCustomization()->m_bVisible, 0);
    EXPECT_EQ(back.GetCustomization()->m_nStoredVersion, 277u);

    // The command item of type 3 with arguments 1 to 4 and empty texts: argument 3 before 2.
    ZCmdItem item;
    item.m_nType = ZCmdItem::kExit;
    item.m_nArg1 = 1;
    item.m_nArg2 = 2;
    item.m_nArg3 = 3;
    item.m_nArg4 = 4;
    // In order: version 277, type 3, argument 1, argument 3, argument 2, one zero length byte for
    // an empty text, argument 4, then two more empty texts. That makes 27 bytes.
    const Bytes cmd = {0x15, 1, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(Stored([&](CArchive& ar) { item.Serialize(ar); }), cmd);
    ZCmdItem read;
    ASSERT_EQ(Load(cmd, read), -1);
    EXPECT_EQ(read.m_nArg2, 2);
    EXPECT_EQ(read.m_nArg3, 3);
    EXPECT_EQ(read.m_nArg4, 4);
    EXPECT_EQ(ZCmdItem::TypeName(read.m_nType), "Exit");
}

TEST(FormLinkRecord, CopiesShareOneCustomizationWrittenOnceAndCountedOnEachRead)
{
    ZIForm child;
    child.m_spec.m_strName = "Box";
    child.SetID(9);
    // A link built from a form makes its own customization and takes the form's ID into it, here
    // 9. The copy below shares that object and raises its count to 2 instead of cloning it.
    auto* first = new ZFormLink(&child);
    ASSERT_NE(first->GetCustomization(), nullptr);
    ZCustomizeForm* shared = first->GetCustomization();
    EXPECT_EQ(shared->m_nID, 9);
    auto* second = new ZFormLink(*first);
    EXPECT_EQ(second->GetCustomization(), shared);
    EXPECT_EQ(shared->m_nRefCount, 2);

    ZIForm holder;
    // The holder takes over both links and deletes them with itself, so they must be on the heap
    // and are not deleted here.
    holder.AddLink(first);
    holder.AddLink(second);
    // The holder goes through WriteObject, not Serialize, because ReadObject below expects the
    // class tag in front of the record.
    const Bytes record = Stored([&](CArchive& ar) { ar.WriteObject(&holder); });
    // The customization's class name appears once: the second link refers back to it.
    const std::string text(record.begin(), record.end());
    EXPECT_EQ(text.find("ZCustomizeForm"), text.rfind("ZCustomizeForm"));

    CMemFile file(const_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<ZIForm> back(static_cast<ZIForm*>(ar.ReadObject(RUNTIME_CLASS(ZIForm))));
    ASSERT_EQ(back->GetLinkCount(), 2);
    ZCustomizeForm* read = back->GetLink(0)->GetCustomization();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(back->GetLink(1)->GetCustomization(), read);
    // The archive returns the same pointer for the back reference without touching its count. Each
    // link has to add its own reference on reading, or the first link deleted would free the
    // object under the other.
    EXPECT_EQ(read->m_nRefCount, 2);
    // A copy outlives the form that held the first two.
    ZFormLink keeper(*back->GetLink(0));
    // The keeper has raised the count from 2 to 3; deleting the form releases two references and
    // leaves 1.
    back.reset();
    EXPECT_EQ(keeper.GetCustomization()->m_nRefCount, 1);
    EXPECT_EQ(keeper.GetCustomization()->m_nID, 9);
}

TEST(FormLinkRecord, ALinkReferredToTwiceIsRefused)
{
    // A form record whose second link is a back reference to its first: owned twice, it would
    // be deleted twice.
    ZIForm holder;
    holder.AddLink(new ZFormLink);
    Bytes record = Stored([&](CArchive& ar) { ar.WriteObject(&holder); });
    // The link count (1) sits before the link's class tag; make it 2 and append a back
    // reference to the link object (map indices: form class 1, form 2, link class 3, link 4).
    const std::string text(record.begin(), record.end());
    // The class tag starts six bytes before the name: the new-class mark, the schema and the name
    // length take two bytes each. The low byte of the link count is therefore at tag - 2.
    const size_t tag = text.find("ZFormLink") - 6;
    ASSERT_EQ(record[tag - 2], 1);
    record[tag - 2] = 2;
    // Index 4 as a two-byte tag, low byte first. A class reference would have its top bit set, so
    // this one means an object already loaded.
    record.push_back(4);
    record.push_back(0);
    CMemFile file(record.data(), static_cast<UINT>(record.size()));
    CArchive ar(&file, CArchive::load);
    try {
        // ReadObject has to throw before the delete is reached; a load that goes through is
        // reported by the next line.
        delete ar.ReadObject(RUNTIME_CLASS(ZIForm));
        ADD_FAILURE() << "loaded";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
        e->Delete();
    }
}

// Loads records built for versions on either side of each threshold. A field that the record's
// version lacks must keep its default, and the loader must stop exactly at the record's end.
TEST(StoredVersions, FieldsAddedLaterAreReadFromTheirThresholdOn)
{
    ZIForm sample;
    // The spec is the same in every form record here, so its bytes come from the code itself and
    // only the fields around it are written by hand.
    const Bytes spec = Stored([&](CArchive& ar) { sample.m_spec.Serialize(ar); });
    // The form part of every customization: the common words, then the group from 272.
    auto common = [](DWORD v) {
        W w;
        // Version, origin (1, 2), bounds (3, 4, 5, 6), three flags of 1 and ID 8.
        w.words({v, 1, 2, 3, 4, 5, 6, 1, 1, 1, 8});
        if (v >= 272)
            w.u32(3);
        return w;
    };
    // One row of the table. `make` and `show` hide the concrete type, so that a single loop can
    // load and print forms, customizations and command items alike.
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<CObject*()> make;
        std::function<std::string(CObject*)> show;
        std::string expected;
    };
    auto form = [&](DWORD v) {
        W w;
        w.u32(v).raw(spec);
        // Below 263 the class override is absent and stays empty, which is why the text expected
        // for form 262 begins with a space.
        if (v >= 263)
            w.str("ZX").u32(0);
        w.u32(7);
        if (v >= 272)
            w.u32(3);
        w.words({1, 0, 0, 4, 4, 0, 0, 4, 4, 1}).u16(0);
        return w.b;
    };
    auto formShow = [](CObject* o) {
        auto* f = static_cast<ZIForm*>(o);
        return std::string(static_cast<LPCSTR>(f->m_strClassOverride)) + " id " + std::to_string(f->GetID()) + " group " +
               std::to_string(f->GetGroup());
    };
    auto customShow = [](CObject* o) {
        auto* c = static_cast<ZCustomizeForm*>(o);
        return "id " + std::to_string(c->m_nID) + " group " + std::to_string(c->m_nGroup);
    };
    auto buttonShow = [](CObject* o) {
        auto* c = static_cast<ZCustomizeActorButton*>(o);
        return "start " + std::to_string(c->m_bEnabledAtStart) + " command " + std::to_string(c->m_nCommandID);
    };
    auto ctrlShow = [](CObject* o) {
        auto* c = static_cast<ZCustomizeWndCtrlForm*>(o);
        return "block " + std::to_string(c->m_data.GetSize()) + " text '" + std::string(static_cast<LPCSTR>(c->m_strWindowText)) + "'";
    };
    auto cmdShow = [](CObject* o) {
        auto* c = static_cast<ZCmdItem*>(o);
        return "arg4 " + std::to_string(c->m_nArg4) + " text2 '" + std::string(static_cast<LPCSTR>(c->m_strText2)) + "'";
    };
    auto ctrl = [&](DWORD w) {
        W b = common(277);
        // The common part stays at 277 and only the last version word varies, so the control's own
        // thresholds are tested alone.
        b.u32(277).u32(w);
        // A block size of 2 and then its two bytes, AA and BB.
        if (w >= 264)
            b.u32(2).u16(0xBBAA);
        if (w >= 273)
            b.str("OK");
        return b.b;
    };
    auto cmd = [](DWORD v) {
        W b;
        // The stored order is type 3, argument 1, argument 3, argument 2, as in the byte table of
        // the command item above.
        b.words({v, 3, 1, 3, 2}).str("T");
        if (v >= 260)
            b.u32(4).str("U").str("V");
        else
            b.u32(0xDEADBEEF);
        // Records before 260 end in a word that is read and dropped: argument 4 still shows 0, yet
        // only the marker may be left over.
        return b.b;
    };
    // The pairs 262/263, 271/272, 272/273 and 259/260 straddle their thresholds. The button at 275
    // has the common part alone and so keeps start 1 and command 0; at 277 it has three more
    // words.
    const std::vector<Case> cases = {
        {"form 262", form(262), [] { return new ZIForm; }, formShow, " id 7 group 0"},
        {"form 263", form(263), [] { return new ZIForm; }, formShow, "ZX id 7 group 0"},
        {"form 271", form(271), [] { return new ZIForm; }, formShow, "ZX id 7 group 0"},
        {"form 272", form(272), [] { return new ZIForm; }, formShow, "ZX id 7 group 3"},
        {"customization 271", common(271).b, [] { return new ZCustomizeForm; }, customShow, "id 8 group 0"},
        {"customization 272", common(272).b, [] { return new ZCustomizeForm; }, customShow, "id 8 group 3"},
        {"button base 275", common(275).b, [] { return new ZCustomizeActorButton; }, buttonShow, "start 1 command 0"},
        {"button 277", W().raw(common(277).b).words({277, 0, 42}).b, [] { return new ZCustomizeActorButton; }, buttonShow,
         "start 0 command 42"},
        {"control 263", ctrl(263), [] { return new ZCustomizeWndCtrlForm; }, ctrlShow, "block 0 text ''"},
        {"control 272", ctrl(272), [] { return new ZCustomizeWndCtrlForm; }, ctrlShow, "block 2 text ''"},
        {"control 273", ctrl(273), [] { return new ZCustomizeWndCtrlForm; }, ctrlShow, "block 2 text 'OK'"},
        {"command 259", cmd(259), [] { return new ZCmdItem; }, cmdShow, "arg4 0 text2 ''"},
        {"command 260", cmd(260), [] { return new ZCmdItem; }, cmdShow, "arg4 4 text2 'U'"},
    };
    for (const Case& c : cases) {
        // A marker word after the record shows where the record ended.
        Bytes bytes = c.bytes;
        W marker;
        marker.u32(0x12345678);
        bytes.insert(bytes.end(), marker.b.begin(), marker.b.end());
        // A fresh object for each case, so that fields missing from the record show their defaults
        // and not values from an earlier load.
        std::unique_ptr<CObject> object(c.make());
        ULONGLONG left = 0;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        try {
            CArchive ar(&file, CArchive::load);
            object->Serialize(ar);
            left = ar.GetBytesLeft();
        } catch (CException* e) {
            e->Delete();
            ADD_FAILURE() << c.what << " failed to load";
            // `left` was never set after a failed load, so the checks below would only report the
            // same failure again.
            continue;
        }
        // Fewer than four bytes would mean the loader ran into the marker, more that it stopped
        // short of the record's end.
        EXPECT_EQ(left, 4u) << c.what;
        EXPECT_EQ(c.show(object.get()), c.expected) << c.what;
    }
}

TEST(StoredVersions, AControlBlockLargerThanTheRecordIsRefusedBeforeAllocating)
{
    ZCustomizeWndCtrlForm stored;
    W b;
    // The qualified call writes only the base part. The control's own part follows by hand:
    // version 277, a block size of 0xFFFFFFF0 and just two bytes of data.
    b.raw(Stored([&](CArchive& ar) { stored.ZCustomizeWndForm::Serialize(ar); })).u32(277).u32(0xFFFFFFF0u).u16(1);
    ZCustomizeWndCtrlForm back;
    // Filled beforehand, so that the size of 0 checked below shows that the refused load dropped
    // the old block.
    back.m_data.Set(reinterpret_cast<const BYTE*>("xy"), 2);
    EXPECT_EQ(Load(b.b, back), CArchiveException::endOfFile);
    EXPECT_EQ(back.m_data.GetSize(), 0u);
    // A whole block round-trips byte for byte, with its window text.
    stored.m_data.Set(reinterpret_cast<const BYTE*>("abc"), 3);
    stored.m_strWindowText = "Go";
    const Bytes whole = Stored([&](CArchive& ar) { stored.Serialize(ar); });
    ZCustomizeWndCtrlForm again;
    ASSERT_EQ(Load(whole, again), -1);
    ASSERT_EQ(again.m_data.GetSize(), 3u);
    // The block has no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.m_data.GetData()), 3), "abc");
    EXPECT_EQ(again.m_strWindowText, "Go");
}
