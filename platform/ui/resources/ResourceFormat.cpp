// Writing and bounded reading of the compiled resource layouts.
#include "platform/ui/resources/ResourceFormat.h"

#include <cstring>

namespace tkx::resources {

namespace {

// Turns menus, accelerator tables, dialogs, toolbars, pictures and version data into compact
// little-endian byte blocks and parses them back. A block opens with a four-byte tag and a version
// word, then the fields in a fixed order without padding, so a Write function and its Read partner
// must change together. Writing goes through Writer, which refuses lengths that do not fit 16
// bits; a failed write can leave a partial block in the output. Reading goes through Reader into a
// local object, which replaces the caller's object only after the whole block has been accepted,
// so a failed read leaves the caller's data as it was.
constexpr WORD kFormatVersion = 1;

// Bits of a menu item's flag word. kAllFlags is the union of the six (0x01 through 0x20 add up to
// 0x3F); a new flag must join it, or ReadMenuItems rejects items that carry it.
constexpr WORD kGrayed = 0x01, kInactive = 0x02, kChecked = 0x04, kMenuBreak = 0x08, kMenuBarBreak = 0x10,
               kHelp = 0x20, kAllFlags = 0x3F;
// The kind byte that starts a menu item. ReadMenuItems rejects anything above kPopup, so kPopup
// has to stay the highest value.
constexpr BYTE kCommand = 0, kSeparator = 1, kPopup = 2;
// The fVirt bits accepted in both directions; an entry with another bit set fails the whole table.
constexpr BYTE kAccelFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

// Appends fields to a vector it only references, so the vector must outlive it. Fixed-size fields
// cannot be refused; Text and Count return false, having written nothing, when the length exceeds
// 65535.
class Writer {
public:
    explicit Writer(std::vector<BYTE>& out) : out_(out) { out_.clear(); }
    void Byte(BYTE v) { out_.push_back(v); }
    // Low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
    void Word(WORD v)
    {
        Byte(static_cast<BYTE>(v));
        Byte(static_cast<BYTE>(v >> 8));
    }
    void Dword(DWORD v)
    {
        Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(v >> 16));
    }
    // The cast keeps the bit pattern, so -1 is stored as FF FF and Reader::Short turns it back
    // into -1.
    void Short(short v) { Word(static_cast<WORD>(v)); }
    void Long(int v) { Dword(static_cast<DWORD>(v)); }
    // A byte count and then the bytes, with no terminator, so zero characters inside the text
    // survive.
    bool Text(const std::string& s)
    {
        if (s.size() > 0xFFFF)
            return false;
        Word(static_cast<WORD>(s.size()));
        for (char c : s)
            Byte(static_cast<BYTE>(c));
        return true;
    }
    bool Count(size_t n)
    {
        if (n > 0xFFFF)
            return false;
        Word(static_cast<WORD>(n));
        return true;
    }
    // Copies exactly four characters, so the tag must have at least that many; with the version
    // word the header takes 6 bytes.
    void Tag(const char* tag)
    {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<BYTE>(tag[i]));
        Word(kFormatVersion);
    }

private:
    std::vector<BYTE>& out_;
};

// Reads from a byte range, refusing to pass its end; once a read fails every later one fails.
class Reader {
public:
    // A null pointer counts as an empty range, so the first read fails instead of touching memory.
    Reader(const BYTE* data, size_t size) : data_(data), size_(data ? size : 0) {}
    bool Ok() const { return ok_; }
    // False after a failure too, so one call at the end of a parse catches both a failed read and
    // surplus trailing bytes.
    bool AtEnd() const { return ok_ && at_ == size_; }
    // at_ never passes size_, so the subtraction cannot wrap.
    size_t Left() const { return ok_ ? size_ - at_ : 0; }
    // An assignment, not a comparison: it latches the failure and yields false, which lets callers
    // write "return Fail()".
    bool Fail() { return ok_ = false; }

    bool Byte(BYTE& v)
    {
        if (!ok_ || Left() < 1)
            return Fail();
        v = data_[at_++];
        return true;
    }
    bool Word(WORD& v)
    {
        BYTE a = 0, b = 0;
        if (!Byte(a) || !Byte(b))
            return false;
        v = static_cast<WORD>(a | b << 8);
        return true;
    }
    bool Dword(DWORD& v)
    {
        WORD a = 0, b = 0;
        if (!Word(a) || !Word(b))
            return false;
        // The high half is widened before the shift; a WORD would be promoted to int, and shifting
        // 0x8000 or more by 16 would overflow it.
        v = static_cast<DWORD>(a) | static_cast<DWORD>(b) << 16;
        return true;
    }
    bool Short(short& v)
    {
        WORD w = 0;
        if (!Word(w))
            return false;
        v = static_cast<short>(w);
        return true;
    }
    bool Long(int& v)
    {
        DWORD d = 0;
        if (!Dword(d))
            return false;
        v = static_cast<int>(d);
        return true;
    }
    bool Text(std::string& s)
    {
        WORD n = 0;
        // The stored length is compared with what is left before any byte is used: a length of 5
        // with 3 bytes left fails and leaves s unchanged.
        if (!Word(n) || Left() < n)
            return Fail();
        s.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return true;
    }
    bool Bytes(size_t n, std::vector<BYTE>& out)
    {
        if (!ok_ || Left() < n)
            return Fail();
        out.assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }
    // A count of records of at least `minSize` bytes each, checked against what is left.
    bool Count(size_t minSize, size_t& n)
    {
        WORD w = 0;
        // Lets callers size a vector by the count without trusting a short block: 1000 records of
        // at least 7 bytes need 7000 bytes left, or the read fails before anything is allocated.
        if (!Word(w) || static_cast<size_t>(w) * minSize > Left())
            return Fail();
        n = w;
        return true;
    }
    bool Tag(const char* tag)
    {
        // The 6 bytes cover tag and version, and the length test must come before memcmp, which
        // would otherwise read past the end.
        if (!ok_ || Left() < 6 || std::memcmp(data_ + at_, tag, 4) != 0)
            return Fail();
        at_ += 4;
        WORD version = 0;
        // Any version but kFormatVersion fails the reader for good, not just this call.
        return Word(version) && (version == kFormatVersion || Fail());
    }

private:
    const BYTE* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Packs the item's booleans into one word; ReadMenuItems unpacks the same bits, so a new flag
// needs a line in both.
WORD MenuFlags(const tkx::ui::MenuItemTemplate& item)
{
    return static_cast<WORD>((item.grayed ? kGrayed : 0) | (item.inactive ? kInactive : 0) |
                             (item.checked ? kChecked : 0) | (item.menuBreak ? kMenuBreak : 0) |
                             (item.menuBarBreak ? kMenuBarBreak : 0) | (item.help ? kHelp : 0));
}

// Writes the count, then the items, with a popup's children placed right after its text. The top
// level is depth 1. A popup at depth kMaxMenuDepth fails even with no children, because its empty
// list is still written one level deeper; ReadMenuItems counts the same way.
bool WriteMenuItems(Writer& w, const std::vector<tkx::ui::MenuItemTemplate>& items, int depth)
{
    if (depth > kMaxMenuDepth || !w.Count(items.size()))
        return false;
    for (const tkx::ui::MenuItemTemplate& item : items) {
        // Checked for popups and separators as well, although their ids are not stored.
        if (item.id > 0xFFFF)
            return false;
        // Tested before popup, so a separator wins if both are set. Its other fields are dropped
        // and it takes exactly 7 bytes: 01 and six zeros, the one form the reader accepts.
        if (item.separator) {
            w.Byte(kSeparator);
            w.Word(0);
            w.Word(0);
            w.Text(std::string());
            continue;
        }
        w.Byte(item.popup ? kPopup : kCommand);
        w.Word(MenuFlags(item));
        // A popup's id is written as 0 and so does not survive a round trip; the reader rejects a
        // popup with any other id.
        w.Word(item.popup ? 0 : static_cast<WORD>(item.id));
        if (!w.Text(item.text))
            return false;
        if (item.popup && !WriteMenuItems(w, item.items, depth + 1))
            return false;
    }
    return true;
}

// An item is at least its kind, flags, command and text length.
constexpr size_t kMinMenuItem = 7;

bool ReadMenuItems(Reader& r, std::vector<tkx::ui::MenuItemTemplate>& items, int depth)
{
    size_t count = 0;
    // The depth limit bounds the recursion, so nested popups in the data cannot exhaust the stack.
    // On failure items may be half filled, which is harmless because ReadMenu passes a local.
    if (depth > kMaxMenuDepth || !r.Count(kMinMenuItem, count))
        return r.Fail();
    items.clear();
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        BYTE kind = 0;
        WORD flags = 0, id = 0;
        tkx::ui::MenuItemTemplate item;
        if (!r.Byte(kind) || !r.Word(flags) || !r.Word(id) || !r.Text(item.text))
            return false;
        // Unknown kinds and flag bits are refused rather than ignored.
        if (kind > kPopup || (flags & ~kAllFlags) != 0)
            return r.Fail();
        if (kind == kSeparator) {
            if (flags || id || !item.text.empty())
                return r.Fail();
            item.separator = true;
        } else {
            item.popup = kind == kPopup;
            if (item.popup && id != 0)
                return r.Fail();
            item.id = id;
            item.grayed = flags & kGrayed;
            item.inactive = flags & kInactive;
            item.checked = flags & kChecked;
            item.menuBreak = flags & kMenuBreak;
            item.menuBarBreak = flags & kMenuBarBreak;
            item.help = flags & kHelp;
            if (item.popup && !ReadMenuItems(r, item.items, depth + 1))
                return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

}  // namespace

bool WriteMenu(const tkx::ui::MenuTemplate& menu, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag("TKMN");
    return WriteMenuItems(w, menu.items, 1);
}

bool ReadMenu(const BYTE* data, size_t size, tkx::ui::MenuTemplate& menu)
{
    Reader r(data, size);
    tkx::ui::MenuTemplate read;
    if (!r.Tag("TKMN") || !ReadMenuItems(r, read.items, 1) || !r.AtEnd())
        return false;
    menu = std::move(read);
    return true;
}

bool WriteAccelerators(const std::vector<ACCEL>& table, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag("TKAC");
    // An empty table is refused, as ReadAccelerators refuses a count of 0.
    if (table.empty() || !w.Count(table.size()))
        return false;
    for (const ACCEL& a : table) {
        if (a.fVirt & ~kAccelFlags)
            return false;
        w.Byte(a.fVirt);
        w.Word(a.key);
        w.Word(a.cmd);
    }
    return true;
}

bool ReadAccelerators(const BYTE* data, size_t size, std::vector<ACCEL>& table)
{
    Reader r(data, size);
    size_t count = 0;
    // An entry takes 5 bytes: one for fVirt and two each for key and command.
    if (!r.Tag("TKAC") || !r.Count(5, count) || count == 0)
        return false;
    std::vector<ACCEL> read(count);
    for (ACCEL& a : read) {
        if (!r.Byte(a.fVirt) || !r.Word(a.key) || !r.Word(a.cmd) || (a.fVirt & ~kAccelFlags))
            return false;
    }
    if (!r.AtEnd())
        return false;
    table = std::move(read);
    return true;
}

// Layout: fixed header, counted controls, counted initial-content entries. ReadDialog relies on
// exactly this order.
bool WriteDialog(const tkx::ui::DialogTemplate& d, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag("TKDG");
    // menuId is tested at full width here because the cast further down would silently cut it to
    // 16 bits.
    if (d.menuId > 0xFFFF)
        return false;
    w.Dword(d.style);
    w.Dword(d.exStyle);
    w.Short(d.x);
    w.Short(d.y);
    w.Short(d.cx);
    w.Short(d.cy);
    w.Word(static_cast<WORD>(d.menuId));
    if (!w.Text(d.className) || !w.Text(d.caption))
        return false;
    w.Word(d.pointSize);
    w.Word(d.weight);
    // Stored strictly as 0 or 1; ReadDialog rejects other values.
    w.Byte(d.italic ? 1 : 0);
    if (!w.Text(d.faceName) || !w.Count(d.items.size()))
        return false;
    for (const tkx::ui::DialogItemTemplate& item : d.items) {
        w.Dword(item.style);
        w.Dword(item.exStyle);
        w.Short(item.x);
        w.Short(item.y);
        w.Short(item.cx);
        w.Short(item.cy);
        // Ids keep all 32 bits, so a control id of -1 is stored as FF FF FF FF and comes back as
        // -1.
        w.Long(item.id);
        if (!w.Text(item.className) || !w.Text(item.text))
            return false;
        w.Word(item.textOrdinal);
        if (!w.Count(item.creationData.size()))
            return false;
        for (BYTE b : item.creationData)
            w.Byte(b);
    }
    if (!w.Count(d.initData.size()))
        return false;
    for (const tkx::ui::DialogInitEntry& e : d.initData) {
        w.Long(e.controlId);
        w.Dword(e.message);
        if (!w.Text(e.text))
            return false;
    }
    return true;
}

bool ReadDialog(const BYTE* data, size_t size, tkx::ui::DialogTemplate& dialog)
{
    Reader r(data, size);
    tkx::ui::DialogTemplate d;
    WORD menu = 0;
    BYTE italic = 0;
    // The reads run left to right and each moves the position on, so reordering these terms would
    // put bytes into the wrong fields.
    if (!r.Tag("TKDG") || !r.Dword(d.style) || !r.Dword(d.exStyle) || !r.Short(d.x) || !r.Short(d.y) ||
        !r.Short(d.cx) || !r.Short(d.cy) || !r.Word(menu) || !r.Text(d.className) || !r.Text(d.caption) ||
        !r.Word(d.pointSize) || !r.Word(d.weight) || !r.Byte(italic) || !r.Text(d.faceName) || italic > 1)
        return false;
    d.menuId = menu;
    d.italic = italic != 0;
    size_t count = 0;
    // An item is at least its styles, rectangle, id, two text lengths, ordinal and data size.
    if (!r.Count(4 + 4 + 8 + 4 + 2 + 2 + 2 + 2, count))
        return false;
    // The minimum above adds up to 28 bytes, so 10 controls are created only when at least 280
    // bytes remain.
    d.items.resize(count);
    for (tkx::ui::DialogItemTemplate& item : d.items) {
        WORD dataSize = 0;
        if (!r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x) || !r.Short(item.y) ||
            !r.Short(item.cx) || !r.Short(item.cy) || !r.Long(item.id) || !r.Text(item.className) ||
            !r.Text(item.text) || !r.Word(item.textOrdinal) || !r.Word(dataSize) || !r.Bytes(dataSize, item.creationData))
            return false;
    }
    // 10 bytes at least per entry: control id, message and text length.
    if (!r.Count(4 + 4 + 2, count))
        return false;
    d.initData.resize(count);
    for (tkx::ui::DialogInitEntry& e : d.initData) {
        // Reader::Dword needs a DWORD to bind to, so the value passes through a local and is
        // converted on assignment.
        DWORD message = 0;
        if (!r.Long(e.controlId) || !r.Dword(message) || !r.Text(e.text))
            return false;
        e.message = message;
    }
    if (!r.AtEnd())
        return false;
    dialog = std::move(d);
    return true;
}

bool WriteToolBar(const tkx::ui::ToolBarTemplate& t, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag("TKTB");
    // Both sides must be 1 to 65535: larger values would be cut by the casts, and ReadToolBar
    // rejects 0. An empty button list is allowed.
    if (t.imageWidth < 1 || t.imageWidth > 0xFFFF || t.imageHeight < 1 || t.imageHeight > 0xFFFF)
        return false;
    w.Word(static_cast<WORD>(t.imageWidth));
    w.Word(static_cast<WORD>(t.imageHeight));
    if (!w.Count(t.buttons.size()))
        return false;
    for (UINT id : t.buttons) {
        if (id > 0xFFFF)
            return false;
        w.Word(static_cast<WORD>(id));
    }
    return true;
}

bool ReadToolBar(const BYTE* data, size_t size, tkx::ui::ToolBarTemplate& toolBar)
{
    Reader r(data, size);
    WORD width = 0, height = 0;
    size_t count = 0;
    if (!r.Tag("TKTB") || !r.Word(width) || !r.Word(height) || width == 0 || height == 0 || !r.Count(2, count))
        return false;
    tkx::ui::ToolBarTemplate t;
    t.imageWidth = width;
    t.imageHeight = height;
    t.buttons.resize(count);
    for (UINT& id : t.buttons) {
        // Ids take two bytes in the block but are wider in the template, hence the local.
        WORD w = 0;
        if (!r.Word(w))
            return false;
        id = w;
    }
    if (!r.AtEnd())
        return false;
    toolBar = std::move(t);
    return true;
}

namespace {

// Shared by icons and bitmaps; Picture needs width, height and pixels. maxSide must not exceed
// 65535, since the sides are stored as words.
template <class Picture>
bool WritePicture(const char* tag, int maxSide, const Picture& p, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag(tag);
    // The sides are proved positive before the casts to size_t, and the pixel count must match
    // exactly: a 16 by 15 picture needs 240 pixels and makes a block of 10 + 960 bytes.
    if (p.width < 1 || p.height < 1 || p.width > maxSide || p.height > maxSide ||
        p.pixels.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
        return false;
    w.Word(static_cast<WORD>(p.width));
    w.Word(static_cast<WORD>(p.height));
    for (DWORD v : p.pixels)
        w.Dword(v);
    return true;
}

// pixelMask names the bits a pixel may use; one pixel with a bit outside it fails the picture.
template <class Picture>
bool ReadPicture(const char* tag, int maxSide, DWORD pixelMask, const BYTE* data, size_t size, Picture& picture)
{
    Reader r(data, size);
    WORD width = 0, height = 0;
    if (!r.Tag(tag) || !r.Word(width) || !r.Word(height) || width < 1 || height < 1 || width > maxSide ||
        height > maxSide)
        return false;
    // Widening one side first keeps the product out of int, which two large words could overflow.
    const size_t count = static_cast<size_t>(width) * height;
    // An exact match, tested before the pixels are allocated; it also rules out trailing bytes, so
    // no AtEnd check follows the loop.
    if (r.Left() != count * 4)
        return false;
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(count);
    for (DWORD& v : p.pixels)
        if (!r.Dword(v) || (v & ~pixelMask))
            return false;
    picture = std::move(p);
    return true;
}

}  // namespace

bool WriteIcon(const tkx::ui::IconImage& icon, std::vector<BYTE>& out)
{
    return WritePicture("TKIC", kMaxIconSide, icon, out);
}

// The full mask accepts all 32 bits of a pixel, top byte included.
bool ReadIcon(const BYTE* data, size_t size, tkx::ui::IconImage& icon)
{
    return ReadPicture("TKIC", kMaxIconSide, 0xFFFFFFFFu, data, size, icon);
}

bool WriteBitmap(const BitmapImage& bitmap, std::vector<BYTE>& out)
{
    // Bitmap pixels must have a zero top byte, as ReadBitmap demands. This runs before a Writer
    // exists, so a failure here leaves out with its old contents, unlike the later failures.
    for (DWORD v : bitmap.pixels)
        if (v & 0xFF000000u)
            return false;
    return WritePicture("TKBM", kMaxBitmapSide, bitmap, out);
}

bool ReadBitmap(const BYTE* data, size_t size, BitmapImage& bitmap)
{
    return ReadPicture("TKBM", kMaxBitmapSide, 0x00FFFFFFu, data, size, bitmap);
}

// The two version numbers are written without a count, so their length comes from the arrays in
// VersionInfo; resizing those changes the format. The name and text pairs keep their order, and
// duplicates are not checked.
bool WriteVersion(const VersionInfo& v, std::vector<BYTE>& out)
{
    Writer w(out);
    w.Tag("TKVR");
    for (WORD part : v.fileVersion)
        w.Word(part);
    for (WORD part : v.productVersion)
        w.Word(part);
    if (!w.Count(v.values.size()))
        return false;
    for (const auto& [name, value] : v.values)
        if (!w.Text(name) || !w.Text(value))
            return false;
    return true;
}

bool ReadVersion(const BYTE* data, size_t size, VersionInfo& version)
{
    Reader r(data, size);
    VersionInfo v;
    if (!r.Tag("TKVR"))
        return false;
    for (WORD& part : v.fileVersion)
        if (!r.Word(part))
            return false;
    for (WORD& part : v.productVersion)
        if (!r.Word(part))
            return false;
    size_t count = 0;
    // A pair takes at least 4 bytes, the two text lengths, even when both texts are empty.
    if (!r.Count(4, count))
        return false;
    v.values.resize(count);
    for (auto& [name, value] : v.values)
        if (!r.Text(name) || !r.Text(value))
            return false;
    if (!r.AtEnd())
        return false;
    version = std::move(v);
    return true;
}

}  // namespace tkx::resources
