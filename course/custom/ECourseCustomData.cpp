// ECourseCustomData: reading the INI's sections, validating each entry against the files it
// names and the names the course file can hold, the object table and the loaders.
#include "course/custom/ECourseCustomData.h"

#include <algorithm>
#include <memory>

#include "course/custom/EObjectValue.h"
#include "course/info/ECustomObject2D.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/files/TKXFiles.h"
#include "foundation/files/ZFilePath.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicPCX.h"
#include "platform/base/WinBase.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/WideText.h"

namespace {

// Indexed by the TKX_CUSTOM_ values, as are kRemovalMessages, m_keys and m_values. A section added
// or moved in the enum has to move in both tables too, or entries are read under one header and
// reported under another.
const char* const kSectionNames[TKX_CUSTOM_SECTION_COUNT] = {"OBJECTS", "TEXTURES", "SOUNDS", "SKIES", "HORIZONS"};

// The line that drops a failed entry, by section; the key and the value fill the two %s.
const char* const kRemovalMessages[TKX_CUSTOM_SECTION_COUNT] = {
    "ValidateEntries_Objects: Invalid Object specification: '%s = %s', ignoring.\n",
    "ValidateEntries_Terrains: Invalid Terrain specification: '%s = %s', ignoring.\n",
    "ValidateEntries_Sounds: Invalid sound specification: '%s = %s', ignoring.\n",
    "ValidateEntries_Skies: Invalid sky specification: '%s = %s', ignoring.\n",
    "ValidateEntries_Horizons: Invalid horizon specification: '%s = %s', ignoring.\n",
};

// GetNumSkyImages and GetNumHorizonImages in the header repeat these sizes as the literals 3 and
// 21 (7 rows of 3), so a change here needs one there. Each number is written into a file name as a
// single character counted from '1', so none of these counts can go above 9.
constexpr int kSkyImages = 3;
constexpr int kHorizonRows = 7;
constexpr int kHorizonColumns = 3;
constexpr int kMaxObjectViews = 9;
// BuildEntryObject2D forces a height or width outside these bounds to the nearer one and keeps the
// entry; validation does not test them.
constexpr double kMinHeight = 0.2, kMaxHeight = 60.0;
constexpr double kMinWidth = 0.05, kMaxWidth = 60.0;
// Element names of the course file: at most 31 characters, none of these.
constexpr int kMaxElementName = 31;
const char kBadNameCharacters[] = "\\/:!*?";

// ValidateImageFile skips the comparison for any side whose limit is not above 0, so this value
// accepts every size.
const SIZE kNoLimit = {0, 0};

// Raises the log's indentation for as long as it lives, also when an exception leaves.
struct LogIndentScope {
    LogIndentScope() { TKX_LogIndent(1); }
    ~LogIndentScope() { TKX_LogIndent(-1); }
    // A copy would lower the indentation a second time for a single raise.
    LogIndentScope(const LogIndentScope&) = delete;
    LogIndentScope& operator=(const LogIndentScope&) = delete;
};

CString TitleOf(const CString& name) { return ZFilePath(name, TKX_BASE_NONE).GetFileTitle(); }
CString ExtensionOf(const CString& name) { return ZFilePath(name, TKX_BASE_NONE).GetExtension(); }

// The key's file title without its last character: the stem of an object's view names.
CString BaseNameOf(const CString& key)
{
    // The title must not be empty, or the length passed to Left would be -1. ValidateEntry_Object
    // makes sure of that through ValidateObjectImageName before the key gets here. "oak1.pcx" and
    // "oakt.pcx" both give "oak".
    const CString title = TitleOf(key);
    return title.Left(title.GetLength() - 1);
}

// The names the course file gives its own pictures in "Cels".
bool IsReservedCelName(const CString& name)
{
    if (name.CompareNoCase("__Preview") == 0 || name.CompareNoCase("__Designer") == 0 ||
        name.CompareNoCase("__CourseOverhead") == 0)
        return true;
    // The stem has 14 characters, so only names of exactly 16 can match: "__HoleOverhead07" is
    // reserved, "__HoleOverhead7" and "__HoleOverhead07.pcx" are not. The length is tested first,
    // which keeps name[n] and name[n + 1] inside the string.
    const CString stem = "__HoleOverhead";
    const int n = stem.GetLength();
    return name.GetLength() == n + 2 && name.Left(n).CompareNoCase(stem) == 0 && name[n] >= '0' &&
           name[n] <= '9' && name[n + 1] >= '0' && name[n + 1] <= '9';
}

// An element name as the course file compares it among its siblings.
std::u16string ClaimKey(const CString& name) { return tkx::cfb::UpperName(TKX_AnsiToWide(name.str())); }

}  // namespace

// --- Construction -----------------------------------------------------------------------------

ECourseCustomData::ECourseCustomData(const char* iniPath)
{
    // The file stays open for the object's whole life, because GetPathInFolder takes the folder
    // from m_file's path. The three steps depend on their order: validation removes entries from
    // the arrays that reading filled, and the object table is built by index from what is left.
    CFileException error;
    // The local exception ends with this scope, so its contents go into a new one, thrown by
    // pointer as MFC code expects. The handler that catches it has to delete it.
    if (!m_file.Open(iniPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
    ReadEntries();
    ValidateEntries();
    BuildEntriesObject2D();
}

ECourseCustomData::~ECourseCustomData()
{
    // Abort closes the file without throwing, where Close may throw, and an exception must not
    // leave a destructor.
    if (m_file.m_pStream)
        m_file.Abort();
}

BOOL ECourseCustomData::HasEntries() const
{
    for (const CStringArray& keys : m_keys)
        if (!keys.IsEmpty())
            return TRUE;
    return FALSE;
}

// The table has one element for each kept object key, in the same order, so i is also the index
// into the OBJECTS keys.
int ECourseCustomData::GetNumObjectImages(int i) const
{
    return i >= 0 && i < m_entriesObject2D.GetSize() ? m_entriesObject2D.ElementAt(i).m_nViewCount : 0;
}

CString ECourseCustomData::GetPathInFolder(const CString& name) const
{
    // Any directory in the name is dropped: "art\oak1.pcx" is looked for as "oak1.pcx" beside the
    // INI.
    return ZFilePath(GetFilePath(), TKX_BASE_NONE).GetDriveDirectory(FALSE) +
           ZFilePath(name, TKX_BASE_NONE).GetFileName();
}

bool ECourseCustomData::IsFileInFolder(const CString& name) const
{
    const DWORD attributes = GetFileAttributesA(GetPathInFolder(name));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ECourseCustomData::LoadPicture(ZPicPCX& picture, const CString& name) const
{
    // Never an empty path: the picture would ask the user for a file.
    const CString path = GetPathInFolder(name);
    return !name.IsEmpty() && !path.IsEmpty() && picture.Load(path);
}

// --- Reading ----------------------------------------------------------------------------------

BOOL ECourseCustomData::ReadEntries()
{
    TKX_LogColor2(1, &GUID_LogINI, "Reading Course Custom Data INI entries...\n");
    LogIndentScope indent;
    BOOL any = FALSE;
    // `any` records that a header was found, even over an empty section. The constructor ignores
    // the result, so an INI with none of the five sections gives an object without entries and no
    // exception.
    for (int s = 0; s < TKX_CUSTOM_SECTION_COUNT; ++s)
        if (ReadSection(m_keys[s], m_values[s], kSectionNames[s]))
            any = TRUE;
    return any;
}

BOOL ECourseCustomData::ReadSection(CStringArray& keys, CStringArray& values, const char* sectionName)
{
    // Each search starts again at the top, so the sections may stand in any order in the file.
    // Only the first matching header counts; a later section of the same name is not read.
    m_file.SeekToBegin();
    CString header;
    header.Format("[%s]", sectionName);
    // Lines are text: a zero byte ends one, as it ends a C string.
    auto readLine = [this](CString& line) {
        if (!m_file.ReadString(line))
            return false;
        const int zero = line.Find('\0');
        if (zero >= 0)
            line = line.Left(zero);
        return true;
    };
    CString line;
    // The header is compared before any trimming and with regard to case: "[Skies]" or an indented
    // "[SKIES]" does not open the section.
    do {
        if (!readLine(line))
            return FALSE;
    } while (line != header);

    while (readLine(line)) {
        line.Trim();
        if (line.IsEmpty() || line[0] == ';')
            continue;
        // This test sees the trimmed line, so an indented '[' also ends the section, although an
        // indented header would not open one.
        if (line[0] == '[')
            break;
        // The key ends at the first '=' and the value starts after the last one; anything between
        // them is lost. "oak1.pcx = 5 = 2 3" gives the key "oak1.pcx" and the value "2 3". A line
        // without '=' is skipped, while an empty key or value is stored and left to validation.
        const int first = line.Find('=');
        if (first < 0)
            continue;
        CString key = line.Left(first);
        CString value = line.Mid(line.ReverseFind('=') + 1);
        key.Trim();
        value.Trim();
        // Key and value are added together, since every later step pairs them by index.
        // RemoveEntry keeps the same rule.
        keys.Add(key);
        values.Add(value);
    }
    return TRUE;
}

// --- Validation -------------------------------------------------------------------------------

void ECourseCustomData::ValidateEntries()
{
    TKX_LogColor2(1, &GUID_LogINI, "Validating Course Custom Data INI entries...\n");
    LogIndentScope indent;
    for (auto& claims : m_claims)
        claims.clear();
    // The order decides who keeps a disputed name. Objects, terrains, skies and horizons all put
    // pictures into the Cels storage, and the section that comes first holds the name: where a
    // terrain and a sky clash, the sky is dropped. Sounds are alone in the Waves storage, so their
    // place makes no difference.
    ValidateEntries_Objects();
    ValidateEntries_Terrains();
    ValidateEntries_Skies();
    ValidateEntries_Horizons();
    ValidateEntries_Sounds();
    for (auto& claims : m_claims)
        claims.clear();
}

void ECourseCustomData::RemoveEntry(int section, int i)
{
    // The message reads both strings from the arrays, so it has to come before the removal. The
    // object table is not adjusted here; entries may only be removed before BuildEntriesObject2D
    // runs, or the table no longer matches the keys.
    TKX_LogError(1, &GUID_LogINI, kRemovalMessages[section], static_cast<const char*>(m_keys[section][i]),
                 static_cast<const char*>(m_values[section][i]));
    m_keys[section].RemoveAt(i);
    m_values[section].RemoveAt(i);
}

void ECourseCustomData::ValidateEntries_Objects()
{
    // Going backwards, a removal shifts only entries that were already checked, so none is
    // skipped. The log therefore names failed entries from last to first. The other sections do
    // the same.
    for (int i = m_keys[TKX_CUSTOM_OBJECTS].GetSize() - 1; i >= 0; --i)
        if (!ValidateEntry_Object(i))
            RemoveEntry(TKX_CUSTOM_OBJECTS, i);
    // Names are compared only after the single checks, so an entry that failed them cannot take a
    // name away from a good one.
    ValidateElementNameClaims(TKX_CUSTOM_OBJECTS, "ValidateEntries_Objects");
}

void ECourseCustomData::ValidateEntries_Terrains()
{
    for (int i = m_keys[TKX_CUSTOM_TEXTURES].GetSize() - 1; i >= 0; --i)
        if (!ValidateEntry_Terrain(i))
            RemoveEntry(TKX_CUSTOM_TEXTURES, i);
    ValidateElementNameClaims(TKX_CUSTOM_TEXTURES, "ValidateEntries_Terrains");
}

void ECourseCustomData::ValidateEntries_Skies()
{
    for (int i = m_keys[TKX_CUSTOM_SKIES].GetSize() - 1; i >= 0; --i)
        if (!ValidateEntry_Sky(i))
            RemoveEntry(TKX_CUSTOM_SKIES, i);
    ValidateElementNameClaims(TKX_CUSTOM_SKIES, "ValidateEntries_Skies");
}

void ECourseCustomData::ValidateEntries_Horizons()
{
    for (int i = m_keys[TKX_CUSTOM_HORIZONS].GetSize() - 1; i >= 0; --i)
        if (!ValidateEntry_Horizon(i))
            RemoveEntry(TKX_CUSTOM_HORIZONS, i);
    ValidateElementNameClaims(TKX_CUSTOM_HORIZONS, "ValidateEntries_Horizons");
}

void ECourseCustomData::ValidateEntries_Sounds()
{
    for (int i = m_keys[TKX_CUSTOM_SOUNDS].GetSize() - 1; i >= 0; --i)
        if (!ValidateEntry_Sound(i))
            RemoveEntry(TKX_CUSTOM_SOUNDS, i);
    ValidateElementNameClaims(TKX_CUSTOM_SOUNDS, "ValidateEntries_Sounds");
}

BOOL ECourseCustomData::ValidateEntry_Object(int i)
{
    const CString key = m_keys[TKX_CUSTOM_OBJECTS][i];
    const CString value = m_values[TKX_CUSTOM_OBJECTS][i];
    if (!ValidateObjectImageName(key) || value.IsEmpty())
        return FALSE;
    // The numbers are read here only to test the result; BuildEntryObject2D reads the value again
    // and takes height and width from the first two.
    EObjectValue numbers;
    if (numbers.Read(value) < 2)
        return FALSE;
    if (!ValidateImageFile(key, kNoLimit, kNoLimit))
        return FALSE;
    return ValidateElementNames(TKX_CUSTOM_OBJECTS, i, "ValidateEntry_Object");
}

BOOL ECourseCustomData::ValidateEntry_Terrain(int i)
{
    // The same size as minimum and maximum admits only pictures of exactly 256 by 256.
    const SIZE terrainSize = {256, 256};
    if (!ValidateImageFile(m_keys[TKX_CUSTOM_TEXTURES][i], terrainSize, terrainSize) ||
        m_values[TKX_CUSTOM_TEXTURES][i].IsEmpty())
        return FALSE;
    return ValidateElementNames(TKX_CUSTOM_TEXTURES, i, "ValidateEntry_Terrain");
}

BOOL ECourseCustomData::ValidateEntry_Sky(int i)
{
    const CString key = m_keys[TKX_CUSTOM_SKIES][i];
    // The image names replace the title's last character: a title needs one.
    if (TitleOf(key).GetLength() < 1)
        return FALSE;
    // The key stands for three files: "dusk1.pcx" needs "dusk1.pcx", "dusk2.pcx" and "dusk3.pcx".
    // The title's last character is replaced whatever it is, so "duska.pcx" asks for the same
    // three and needs no file of its own.
    for (int n = 0; n < kSkyImages; ++n) {
        const CString name = GetSkyImageName(key, n);
        if (!ValidateImageFile(name, kNoLimit, kNoLimit)) {
            TKX_LogError(1, &GUID_LogINI, "ValidateEntry_Sky: Required image '%s' is missing.\n",
                         static_cast<const char*>(name));
            return FALSE;
        }
    }
    if (m_values[TKX_CUSTOM_SKIES][i].IsEmpty())
        return FALSE;
    return ValidateElementNames(TKX_CUSTOM_SKIES, i, "ValidateEntry_Sky");
}

BOOL ECourseCustomData::ValidateEntry_Horizon(int i)
{
    const CString key = m_keys[TKX_CUSTOM_HORIZONS][i];
    // The image names replace the title's last two characters: a title needs two.
    if (TitleOf(key).GetLength() < 2)
        return FALSE;
    // All 21 images are required, and the first one that fails ends the check. The key
    // "hill11.pcx" asks for "hill11.pcx" to "hill73.pcx", row digit first.
    for (int row = 0; row < kHorizonRows; ++row)
        for (int column = 0; column < kHorizonColumns; ++column) {
            const CString name = GetHorizonImageName(key, row, column);
            if (!ValidateImageFile(name, kNoLimit, kNoLimit)) {
                TKX_LogError(1, &GUID_LogINI, "ValidateEntry_Horizon: Required image '%s' is missing.\n",
                             static_cast<const char*>(name));
                return FALSE;
            }
        }
    if (m_values[TKX_CUSTOM_HORIZONS][i].IsEmpty())
        return FALSE;
    return ValidateElementNames(TKX_CUSTOM_HORIZONS, i, "ValidateEntry_Horizon");
}

BOOL ECourseCustomData::ValidateEntry_Sound(int i)
{
    // Unlike in the other sections, the value is not tested and may be empty. The file's contents
    // are not opened either; LoadSoundFile reads them later.
    const CString key = m_keys[TKX_CUSTOM_SOUNDS][i];
    if (key.IsEmpty())
        return FALSE;
    if (ExtensionOf(GetPathInFolder(key)) != ".wav") {
        TKX_LogError(1, &GUID_LogINI, "ValidateEntry_Sound: Sound file '%s' is not a '.wav' file.\n",
                     static_cast<const char*>(key));
        return FALSE;
    }
    // A folder of that name is no sound file.
    if (!IsFileInFolder(key)) {
        TKX_LogError(1, &GUID_LogINI, "ValidateEntry_Sound: Sound file '%s' was not found.\n",
                     static_cast<const char*>(key));
        return FALSE;
    }
    return ValidateElementNames(TKX_CUSTOM_SOUNDS, i, "ValidateEntry_Sound");
}

BOOL ECourseCustomData::ValidateImageFile(const CString& name, const SIZE& minSize, const SIZE& maxSize)
{
    if (name.IsEmpty())
        return FALSE;
    const char* n = name;
    if (!TKX_FileExists(GetPathInFolder(name))) {
        TKX_LogError(1, &GUID_LogINI, "ValidateImageFile: Image file '%s' was not found.\n", n);
        return FALSE;
    }
    ZPicPCX picture;
    if (!LoadPicture(picture, name)) {
        TKX_LogError(1, &GUID_LogINI, "ValidateImageFile: File '%s' is not a PCX image file.\n", n);
        return FALSE;
    }
    if (picture.GetBitCount() != 8) {
        TKX_LogError(1, &GUID_LogINI, "ValidateImageFile: Image file '%s' is not an 8-bit PCX file.\n", n);
        return FALSE;
    }
    const LONG width = picture.GetWidth(), height = picture.GetHeight();
    // Each side is checked against its own limits, so a picture can fail by width alone, and a
    // limit can be set for one side only.
    if ((minSize.cx > 0 && width < minSize.cx) || (minSize.cy > 0 && height < minSize.cy) ||
        (maxSize.cx > 0 && width > maxSize.cx) || (maxSize.cy > 0 && height > maxSize.cy)) {
        TKX_LogError(1, &GUID_LogINI,
                     "ValidateImageFile: Image file '%s' is [%d,%d] and is not avalid size:  valid min size: "
                     "[%d,%d] valid max size: [%d,%d].\n",
                     n, static_cast<int>(width), static_cast<int>(height), static_cast<int>(minSize.cx),
                     static_cast<int>(minSize.cy), static_cast<int>(maxSize.cx), static_cast<int>(maxSize.cy));
        return FALSE;
    }
    // The conversion decodes every image it keeps: one that cannot be decoded is refused now.
    ZDIB dib;
    // ToDIB gives 0 for success. The decoded picture is thrown away; only the result counts here,
    // and the loaders decode again when the picture is asked for.
    if (picture.ToDIB(dib) != 0) {
        TKX_LogError(1, &GUID_LogINI, "ValidateImageFile: Image file '%s' could not be decoded.\n", n);
        return FALSE;
    }
    return TRUE;
}

BOOL ECourseCustomData::ValidateObjectImageName(const CString& key)
{
    if (key.IsEmpty())
        return FALSE;
    const CString title = TitleOf(key);
    if (title.IsEmpty())
        return FALSE;
    // This last character is the one the view number replaces, so it has to be a placeholder and
    // not part of the name. "oak0.pcx" passes too, although its views still count from "oak1.pcx".
    const char last = title[title.GetLength() - 1];
    return (last >= '0' && last <= '9') || last == 't' || last == 'T';
}

std::vector<ECourseCustomData::ElementName> ECourseCustomData::GetElementNames(int section, int i) const
{
    std::vector<ElementName> names;
    const CString key = m_keys[section][i];
    switch (section) {
    case TKX_CUSTOM_OBJECTS: {
        // The object's key and its pictures go to different storages, so "oak1.pcx" can be both
        // the object's name and its first view without a clash.
        names.push_back({kStorageObjects, key, "Object name", false, true});
        // Only the two members GetObjectImageName reads are filled in; the table entry itself is
        // built after validation.
        EEntryObject2D entry;
        entry.m_strKey = key;
        entry.m_strBaseName = BaseNameOf(key);
        const int views = CountObjectViews(entry.m_strBaseName, ExtensionOf(key));
        for (int n = 0; n < views; ++n)
            names.push_back({kStorageCels, GetObjectImageName(entry, n), "Object image name", true, false});
        break;
    }
    case TKX_CUSTOM_TEXTURES:
        names.push_back({kStorageCels, key, "Terrain name", true, true});
        break;
    case TKX_CUSTOM_SKIES:
        for (int n = 0; n < kSkyImages; ++n)
            names.push_back({kStorageCels, GetSkyImageName(key, n), "Sky image name", true, false});
        break;
    case TKX_CUSTOM_HORIZONS:
        for (int row = 0; row < kHorizonRows; ++row)
            for (int column = 0; column < kHorizonColumns; ++column)
                names.push_back(
                    {kStorageCels, GetHorizonImageName(key, row, column), "Horizon image name", true, false});
        break;
    case TKX_CUSTOM_SOUNDS:
        names.push_back({kStorageWaves, key, "Sound name", false, true});
        break;
    default:
        break;
    }
    return names;
}

BOOL ECourseCustomData::ValidateElementNames(int section, int i, const char* origin)
{
    for (const ElementName& e : GetElementNames(section, i)) {
        const char* n = e.name;
        // The name functions return an empty name for an image that cannot exist; such an entry
        // fails here without a line of its own, and RemoveEntry still logs it.
        if (e.name.IsEmpty())
            return FALSE;
        // The extension counts: with ".pcx", a title of 27 characters just fits and one of 28 does
        // not.
        if (e.name.GetLength() > kMaxElementName) {
            TKX_LogError(1, &GUID_LogINI, "%s: %s '%s' is longer than %d characters.\n", origin, e.what, n,
                         kMaxElementName);
            return FALSE;
        }
        // An object, terrain or sound key is itself an element name, so one written with a
        // directory, such as "art\oak1.pcx", is refused here. Sky and horizon names are built from
        // title and extension alone, so a directory in those keys has already gone.
        if (e.name.FindOneOf(kBadNameCharacters) >= 0) {
            TKX_LogError(1, &GUID_LogINI, "%s: %s '%s' contains one of the characters \\ / : ! * ?.\n", origin,
                         e.what, n);
            return FALSE;
        }
        if (e.storage == kStorageCels && IsReservedCelName(e.name)) {
            TKX_LogError(1, &GUID_LogINI, "%s: %s '%s' is reserved for the course's own pictures.\n", origin,
                         e.what, n);
            return FALSE;
        }
    }
    return TRUE;
}

void ECourseCustomData::ValidateElementNameClaims(int section, const char* origin)
{
    // The index moves on only when the entry is kept, because after a removal the next entry has
    // slid into place i. Going forwards lets the earlier entry of a section keep a disputed name.
    for (int i = 0; i < m_keys[section].GetSize();) {
        const std::vector<ElementName> names = GetElementNames(section, i);
        const ElementName* clash = nullptr;
        CString holder;
        for (const ElementName& e : names) {
            // ClaimKey finds names that differ only in case; the spelling is compared afterwards.
            // With "Grass.pcx" held, a terrain "grass.pcx" is found and dropped, as the spellings
            // differ. The objects "oak1.pcx" and "oak2.pcx" both survive: their keys differ, and
            // they name the same view files with the same spelling.
            auto found = m_claims[e.storage].find(ClaimKey(e.name));
            if (found == m_claims[e.storage].end())
                continue;
            const NameClaim& c = found->second;
            // One file by one spelling is one picture, whoever names it; but no two entries of
            // a section may share their key.
            const bool shared =
                c.picture && e.picture && c.name.str() == e.name.str() && !(c.key && e.key && c.section == section);
            if (!shared) {
                clash = &e;
                holder = c.name;
                break;
            }
        }
        if (clash) {
            // The message has to come before RemoveEntry, which logs the entry's key and value in
            // a second line and then deletes them. `clash` points into `names`, a separate list,
            // and stays valid through both.
            TKX_LogError(1, &GUID_LogINI, "%s: %s '%s' is already used by '%s'.\n", origin, clash->what,
                         static_cast<const char*>(clash->name), static_cast<const char*>(holder));
            RemoveEntry(section, i);
            continue;
        }
        // Claims are made only after all names of the entry have passed, so a dropped entry leaves
        // nothing behind that could block a later one. It also means that an entry's names are not
        // compared with each other.
        for (const ElementName& e : names)
            m_claims[e.storage].emplace(ClaimKey(e.name), NameClaim{e.name, e.picture, e.key, section});
        ++i;
    }
}

// --- Object table -----------------------------------------------------------------------------

void ECourseCustomData::BuildEntriesObject2D()
{
    // Element i describes object key i, and GetObject2D and GetObjectImage rely on that. This has
    // to run again after any change to the OBJECTS keys.
    const int count = m_keys[TKX_CUSTOM_OBJECTS].GetSize();
    m_entriesObject2D.RemoveAll();
    m_entriesObject2D.SetSize(count);
    for (int i = 0; i < count; ++i)
        m_entriesObject2D[i] = BuildEntryObject2D(i);
}

EEntryObject2D ECourseCustomData::BuildEntryObject2D(int i)
{
    // The copies keep the two character pointers valid for the log lines below.
    const CString k = m_keys[TKX_CUSTOM_OBJECTS][i];
    const CString v = m_values[TKX_CUSTOM_OBJECTS][i];
    const char* key = k;
    const char* value = v;
    EEntryObject2D entry;
    entry.m_strKey = k;
    entry.m_strBaseName = BaseNameOf(k);

    EObjectValue numbers;
    numbers.Read(v);

    // A size out of range is corrected and logged, and the object is kept: a height of 0.1 becomes
    // 0.2, one of 75 becomes 60.
    entry.m_dHeight = numbers.m_fFirst;
    if (entry.m_dHeight < kMinHeight || entry.m_dHeight > kMaxHeight) {
        entry.m_dHeight = entry.m_dHeight < kMinHeight ? kMinHeight : kMaxHeight;
        TKX_LogError(1, &GUID_LogINI, "BuildEntryObject2D: Out of range object height in '%s = %s', forcing to %f.\n",
                     key, value, entry.m_dHeight);
    }
    entry.m_dWidth = numbers.m_fSecond;
    if (entry.m_dWidth < kMinWidth || entry.m_dWidth > kMaxWidth) {
        entry.m_dWidth = entry.m_dWidth < kMinWidth ? kMinWidth : kMaxWidth;
        TKX_LogError(1, &GUID_LogINI, "BuildEntryObject2D: Out of range object width in '%s = %s', forcing to %f.\n",
                     key, value, entry.m_dWidth);
    }

    // The layout of the numbers follows the type as read.
    const bool tree = numbers.m_nNumbers[0] == TKX_OBJECT2D_TREE;
    entry.m_nType = numbers.m_nNumbers[0];
    if (entry.m_nType < 1 || entry.m_nType > 3) {
        TKX_LogError(1, &GUID_LogINI,
                     "BuildEntryObject2D: Invalid object type in '%s = %s', forcing to other [3] (=rock).\n", key,
                     value);
        entry.m_nType = TKX_OBJECT2D_OTHER;
    }
    // A tree has one more number, the canopy, directly after the type, which moves the others
    // along by one. The numbers 40, 0, 12, 1 after the type mean canopy 40, extra 0, anchor 12 and
    // flag 1 for a tree; for another type they mean extra 40, anchor 0 and flag 12, and the fourth
    // is not used.
    const int* rest = numbers.m_nNumbers + 1;
    const int canopy = tree ? rest[0] : 0;
    const int extra = tree ? rest[1] : rest[0];
    const int anchor = tree ? rest[2] : rest[1];
    const int flag = tree ? rest[3] : rest[2];

    // Validation has made sure that the image loads; a file gone since leaves the sizes 0.
    ZPicPCX picture;
    // The picture has to be loaded before the canopy and the anchor are worked out, as both take
    // defaults or limits from its size.
    if (LoadPicture(picture, k)) {
        entry.m_nImageWidth = picture.GetWidth();
        entry.m_nImageHeight = picture.GetHeight();
    }

    if (tree) {
        // A missing canopy is a quarter of the image height in whole pixels: 203 gives 50. A given
        // one is held between 0 and the image height, so with a height of 200, -3 becomes 0 and
        // 250 becomes 200.
        if (canopy == EObjectValue::kMissing) {
            entry.m_nCanopy = entry.m_nImageHeight / 4;
            TKX_LogError(1, &GUID_LogINI,
                         "BuildEntryObject2D: Tree was not given canopy height '%s = %s', choosing 1/4 of height.\n",
                         key, value);
        } else {
            entry.m_nCanopy = canopy < 0 ? 0 : std::min(canopy, entry.m_nImageHeight);
        }
    }
    entry.m_nExtraValue = extra == EObjectValue::kMissing ? 0 : extra;
    // -1 asks for the middle just as a missing number does: a width of 129 gives 64.
    entry.m_nHorizontalAnchor = anchor == EObjectValue::kMissing || anchor == -1 ? entry.m_nImageWidth / 2 : anchor;
    // Only the value 1 sets the bit; any other number leaves it clear.
    if (flag == 1)
        entry.m_dwFlags |= TKX_OBJECT2D_FLAG_BIT3;
    entry.m_nViewCount = CountObjectViews(entry.m_strBaseName, ExtensionOf(k));
    return entry;
}

int ECourseCustomData::CountObjectViews(const CString& baseName, const CString& extension) const
{
    // Only a run without gaps: the views are asked for by number, 1 to the count.
    int count = 0;
    // With "oak1.pcx", "oak2.pcx" and "oak4.pcx" in the folder the count is 2. The key's own file
    // counts only if it is part of the run: "oakt.pcx" alone gives 0. The limit of 9 keeps the
    // number a single digit.
    while (count < kMaxObjectViews && IsFileInFolder(baseName + static_cast<char>('1' + count) + extension))
        ++count;
    return count;
}

// --- File names -------------------------------------------------------------------------------

CString ECourseCustomData::GetObjectImageName(const EEntryObject2D& entry, int n)
{
    // The empty name is the sign for "no such image"; ValidateImageFile and LoadImageFileAsDIB
    // both treat it as a failure.
    if (n < 0 || n >= kMaxObjectViews)
        return CString();
    return entry.m_strBaseName + static_cast<char>('1' + n) + ExtensionOf(entry.m_strKey);
}

CString ECourseCustomData::GetSkyImageName(const CString& key, int n)
{
    const CString title = TitleOf(key);
    // The length test also keeps the argument of Left from going below 0.
    if (n < 0 || n >= kSkyImages || title.GetLength() < 1)
        return CString();
    return title.Left(title.GetLength() - 1) + static_cast<char>('1' + n) + ExtensionOf(key);
}

CString ECourseCustomData::GetHorizonImageName(const CString& key, int row, int column)
{
    const CString title = TitleOf(key);
    if (row < 0 || row >= kHorizonRows || column < 0 || column >= kHorizonColumns || title.GetLength() < 2)
        return CString();
    // Row 2 and column 1 of "hill11.pcx" give "hill32.pcx", since both digits count from 1.
    return title.Left(title.GetLength() - 2) + static_cast<char>('1' + row) + static_cast<char>('1' + column) +
           ExtensionOf(key);
}

// --- Handing out ------------------------------------------------------------------------------

bool ECourseCustomData::GetTerrain(ZDIB& dib, int i, CString& fileName)
{
    if (i < 0 || i >= GetNumTerrains())
        return false;
    // The name is set before loading, so after a failed load it still tells the caller which
    // picture was meant. The other picture loaders do the same.
    fileName = m_keys[TKX_CUSTOM_TEXTURES][i];
    return LoadImageFileAsDIB(dib, fileName);
}

bool ECourseCustomData::GetObjectImage(ZDIB& dib, int i, int n, CString& fileName)
{
    // The view count was taken when the object was built, so a view file added to the folder since
    // then is not offered.
    if (i < 0 || i >= m_entriesObject2D.GetSize() || n < 0 || n >= GetNumObjectImages(i))
        return false;
    fileName = GetObjectImageName(m_entriesObject2D.ElementAt(i), n);
    return LoadImageFileAsDIB(dib, fileName);
}

bool ECourseCustomData::GetSkyImage(ZDIB& dib, int i, int n, CString& fileName)
{
    if (i < 0 || i >= GetNumSkies() || n < 0 || n >= GetNumSkyImages())
        return false;
    fileName = GetSkyImageName(m_keys[TKX_CUSTOM_SKIES][i], n);
    return LoadImageFileAsDIB(dib, fileName);
}

bool ECourseCustomData::GetHorizonImage(ZDIB& dib, int i, int n, CString& fileName)
{
    if (i < 0 || i >= GetNumHorizons() || n < 0 || n >= GetNumHorizonImages())
        return false;
    // The images are numbered row by row: n = 10 is row 3, column 1, which gives a name ending in
    // "42".
    fileName = GetHorizonImageName(m_keys[TKX_CUSTOM_HORIZONS][i], n / kHorizonColumns, n % kHorizonColumns);
    return LoadImageFileAsDIB(dib, fileName);
}

bool ECourseCustomData::GetSound(ZByteBuffer*& sound, int i, CString& fileName)
{
    if (i < 0 || i >= GetNumSounds())
        return false;
    fileName = m_keys[TKX_CUSTOM_SOUNDS][i];
    return LoadSoundFile(sound, fileName);
}

ECustomObject2D ECourseCustomData::GetObject2D(int i) const
{
    ECustomObject2D record;
    if (i < 0 || i >= m_entriesObject2D.GetSize())
        return record;
    // The type is 1 to 3 and the view count at most 9, so both fit a BYTE. The casts to WORD keep
    // the low 16 bits: an extra value of -1 is stored as 65535.
    const EEntryObject2D& entry = m_entriesObject2D.ElementAt(i);
    record.m_dHalfWidth = entry.m_dWidth * 0.5;
    record.m_dHeight = entry.m_dHeight;
    record.m_nType = static_cast<BYTE>(entry.m_nType);
    record.m_nViewCount = static_cast<BYTE>(entry.m_nViewCount & 0xFF);
    record.m_nFlags = static_cast<WORD>(entry.m_dwFlags);
    record.m_nImageHeight = static_cast<WORD>(entry.m_nImageHeight);
    record.m_nImageWidth = static_cast<WORD>(entry.m_nImageWidth);
    record.m_nCanopy = static_cast<WORD>(entry.m_nCanopy);
    record.m_nHorizontalAnchor = static_cast<WORD>(entry.m_nHorizontalAnchor);
    record.m_nExtraValue = static_cast<WORD>(entry.m_nExtraValue);
    record.m_strName = entry.m_strKey;
    record.m_nLastWord = 1;
    return record;
}

// --- Loaders ----------------------------------------------------------------------------------

bool ECourseCustomData::LoadImageFileAsDIB(ZDIB& dib, const CString& name)
{
    const char* n = name;
    // The files may have changed since validation, so presence, format, bit count and decoding are
    // tested again. `dib` is handed on only in the last step, after the other tests have passed.
    if (name.IsEmpty() || !TKX_FileExists(GetPathInFolder(name))) {
        TKX_LogError(1, &GUID_LogINI, "LoadImageFileAsDIB: Image file '%s' was not found.\n", n);
        return false;
    }
    ZPicPCX picture;
    if (!LoadPicture(picture, name)) {
        TKX_LogError(1, &GUID_LogINI, "LoadImageFileAsDIB: File '%s' is not a PCX image file.\n", n);
        return false;
    }
    if (picture.GetBitCount() != 8) {
        TKX_LogError(1, &GUID_LogINI, "LoadImageFileAsDIB: Image file '%s' is not an 8-bit PCX file.\n", n);
        return false;
    }
    if (picture.ToDIB(dib) != 0) {
        TKX_LogError(1, &GUID_LogINI, "LoadImageFileAsDIB: Image file '%s' could not be decoded.\n", n);
        return false;
    }
    return true;
}

bool ECourseCustomData::LoadSoundFile(ZByteBuffer*& sound, const CString& name)
{
    // A missing file is an ordinary false, while a file that is there but fails later throws.
    // Callers have to be ready for both.
    if (name.IsEmpty() || !IsFileInFolder(name)) {
        TKX_LogError(1, &GUID_LogINI, "LoadSoundFile: Sound file '%s' was not found.\n", static_cast<const char*>(name));
        return false;
    }
    const CString path = GetPathInFolder(name);
    CFile file;
    CFileException error;
    // With an exception object passed in, Open reports failure by its result and does not throw. A
    // cause of none is replaced by generic below, so that the new exception does not claim there
    // was no error.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        TKX_LogError(1, &GUID_LogINI, "LoadSoundFile: Sound file '%s' could not be opened.\n",
                     static_cast<const char*>(path));
        // The exception names the file and the reason, for the caller to report.
        throw new CFileException(error.m_cause != CFileException::none ? error.m_cause : CFileException::generic,
                                 error.m_lOsError, path);
    }
    const DWORD length = file.GetLength();
    // The unique_ptr frees the buffer on every throw below; `sound` is written only after the
    // whole file has been read.
    auto buffer = std::make_unique<ZByteBuffer>(length);
    // An empty file is valid and gives an empty buffer, so a null data pointer counts as lack of
    // memory only when there are bytes to hold.
    if (length > 0 && !buffer->GetData()) {
        TKX_LogError(1, &GUID_LogINI, "LoadSoundFile: Sound file '%s' could not be read.\n",
                     static_cast<const char*>(path));
        AfxThrowMemoryException();
    }
    // The whole file, and nothing beyond the length it reported.
    BYTE beyond = 0;
    bool whole = false;
    try {
        // For a reported length of 100 the first read has to give 100 bytes and the second, of one
        // byte, has to give 0. A file that is shorter or longer than it reported fails either way.
        // For length 0 only the second read is made.
        whole = (length == 0 || file.Read(buffer->GetData(), length) == length) && file.Read(&beyond, 1) == 0;
    } catch (CException*) {
        TKX_LogError(1, &GUID_LogINI, "LoadSoundFile: Sound file '%s' could not be read.\n",
                     static_cast<const char*>(path));
        // This passes on the same exception object, so it must not be deleted here; that is left
        // to the handler that finally catches it.
        throw;
    }
    file.Close();
    if (!whole) {
        TKX_LogError(1, &GUID_LogINI, "LoadSoundFile: Sound file '%s' could not be read.\n",
                     static_cast<const char*>(path));
        // The reads raised no exception of their own, so there is no system error to pass on and
        // -1 stands in its place.
        throw new CFileException(CFileException::generic, -1, path);
    }
    // From here on the caller owns the buffer and has to delete it.
    sound = buffer.release();
    return true;
}
