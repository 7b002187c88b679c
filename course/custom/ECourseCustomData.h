// ECourseCustomData: the custom-data INI of an older-edition course (objects, terrain textures,
// sounds, skies and horizons), read and validated once, then handed out entry by entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "course/custom/EEntryObject2D.h"
#include "platform/afx/Collections.h"
#include "platform/afx/File.h"

class ECustomObject2D;
class ZByteBuffer;
class ZDIB;
class ZPicPCX;

// The INI's sections, in the order they are kept and read.
enum {
    TKX_CUSTOM_OBJECTS = 0,
    TKX_CUSTOM_TEXTURES = 1,
    TKX_CUSTOM_SOUNDS = 2,
    TKX_CUSTOM_SKIES = 3,
    TKX_CUSTOM_HORIZONS = 4,
    TKX_CUSTOM_SECTION_COUNT = 5,
};

class ECourseCustomData {
public:
    // Opens the INI (a CFileException passes to the caller when it cannot be opened), reads
    // its five sections, drops the entries that do not hold and builds the object table.
    explicit ECourseCustomData(const char* iniPath);
    virtual ~ECourseCustomData();
    ECourseCustomData(const ECourseCustomData&) = delete;
    ECourseCustomData& operator=(const ECourseCustomData&) = delete;

    // True when any of the five sections kept an entry.
    BOOL HasEntries() const;
    int GetNumObjects2D() const { return m_keys[TKX_CUSTOM_OBJECTS].GetSize(); }
    int GetNumTerrains() const { return m_keys[TKX_CUSTOM_TEXTURES].GetSize(); }
    int GetNumSounds() const { return m_keys[TKX_CUSTOM_SOUNDS].GetSize(); }
    int GetNumSkies() const { return m_keys[TKX_CUSTOM_SKIES].GetSize(); }
    int GetNumHorizons() const { return m_keys[TKX_CUSTOM_HORIZONS].GetSize(); }
    int GetNumSkyImages() const { return 3; }
    int GetNumHorizonImages() const { return 21; }
    // The view count of object i; 0 for an index outside the table.
    int GetNumObjectImages(int i) const;

    // The loaders of one entry's picture: `fileName` gets the name the picture is stored
    // under, and the result tells whether `dib` now holds it. An index outside the section
    // gives false and leaves both alone; a picture that does not load is logged and leaves
    // `dib` as it was.
    bool GetTerrain(ZDIB& dib, int i, CString& fileName);
    bool GetObjectImage(ZDIB& dib, int i, int n, CString& fileName);
    bool GetSkyImage(ZDIB& dib, int i, int n, CString& fileName);
    // Image n is row n / 3, column n mod 3.
    bool GetHorizonImage(ZDIB& dib, int i, int n, CString& fileName);
    // Sound i: true with a new buffer (the caller owns it) and the key as its name; false,
    // `sound` unchanged, when the index is outside the section or the file has gone. A file
    // that is there but cannot be read throws a CFileException.
    bool GetSound(ZByteBuffer*& sound, int i, CString& fileName);
    // The object record of table entry i; the record's defaults for an index outside it.
    ECustomObject2D GetObject2D(int i) const;

    // An 8-bit PCX file of the INI's folder decoded into `dib`; false, logged, `dib` as it
    // was, when it is missing or not such a picture.
    bool LoadImageFileAsDIB(ZDIB& dib, const CString& name);
    // A file of the INI's folder read whole into a new buffer. False, logged, `sound`
    // unchanged, when it is missing; a CFileException (logged) when it cannot be read.
    bool LoadSoundFile(ZByteBuffer*& sound, const CString& name);

    // What was kept of a section (TKX_CUSTOM_OBJECTS and so on) and the object table.
    const CStringArray& GetKeys(int section) const { return m_keys[section]; }
    const CStringArray& GetValues(int section) const { return m_values[section]; }
    const EEntryObject2D& GetEntryObject2D(int i) const { return m_entriesObject2D.ElementAt(i); }
    // The INI's own path, the base of every file name.
    CString GetFilePath() const { return m_file.GetFilePath(); }
    // Where a named file is looked for: the INI's drive and directory, then the name's file
    // title and extension (a directory written in the name is not used).
    CString GetPathInFolder(const CString& name) const;

    // --- Reading ---------------------------------------------------------------------------
    // All five sections, OBJECTS to HORIZONS; true when any of their headers was found.
    BOOL ReadEntries();
    // The entries under the first line that is exactly "[name]", up to a line beginning with
    // '[' or the end; false, the arrays untouched, when there is no such line.
    BOOL ReadSection(CStringArray& keys, CStringArray& values, const char* sectionName);

    // --- Validation ------------------------------------------------------------------------
    void ValidateEntries();
    void ValidateEntries_Objects();
    void ValidateEntries_Terrains();
    void ValidateEntries_Skies();
    void ValidateEntries_Horizons();
    void ValidateEntries_Sounds();
    BOOL ValidateEntry_Object(int i);
    BOOL ValidateEntry_Terrain(int i);
    BOOL ValidateEntry_Sky(int i);
    BOOL ValidateEntry_Horizon(int i);
    BOOL ValidateEntry_Sound(int i);
    // A PCX file of the INI's folder that is 8-bit, decodes, and lies within the sizes (a
    // limit of 0 or less is none). Logged when it fails, naming the file as given.
    BOOL ValidateImageFile(const CString& name, const SIZE& minSize, const SIZE& maxSize);
    // The key's file title ends in a digit, 't' or 'T'.
    static BOOL ValidateObjectImageName(const CString& key);

    // --- Object table ----------------------------------------------------------------------
    void BuildEntriesObject2D();
    EEntryObject2D BuildEntryObject2D(int i);
    // The views base1 to baseN with that extension that lie in the INI's folder as files,
    // counted from 1 while there is no gap, at most 9.
    int CountObjectViews(const CString& baseName, const CString& extension) const;

    // --- File names (title and extension only); empty when there is no such image --------
    // Base name, '1' + n, extension; n from 0 to 8.
    static CString GetObjectImageName(const EEntryObject2D& entry, int n);
    // The key's title without its last character, '1' + n, extension; n from 0 to 2.
    static CString GetSkyImageName(const CString& key, int n);
    // The key's title without its last two characters, '1' + row, '1' + column, extension;
    // rows 0 to 6, columns 0 to 2.
    static CString GetHorizonImageName(const CString& key, int row, int column);

protected:
    // A failed entry is logged with the section's message and leaves both arrays.
    void RemoveEntry(int section, int i);
    // The element names an entry gives the course file, each with the storage it goes to.
    struct ElementName {
        int storage;  // kStorageCels, kStorageObjects or kStorageWaves
        CString name;
        const char* what;  // how the log calls it
        bool picture;      // a picture named by its file, which several entries may share
        bool key;          // the entry's own key, which no other entry of its section may hold
    };
    std::vector<ElementName> GetElementNames(int section, int i) const;
    // The names must fit the course file: length, characters and the reserved cel names.
    BOOL ValidateElementNames(int section, int i, const char* origin);
    // In file order: an entry whose name another entry already holds (without regard to
    // case) is dropped, as is a picture name spelled differently from the holder's.
    void ValidateElementNameClaims(int section, const char* origin);
    // Loads the named PCX file of the INI's folder into `picture`; false when it does not.
    bool LoadPicture(ZPicPCX& picture, const CString& name) const;
    // True when the name is a file (not a folder) in the INI's folder.
    bool IsFileInFolder(const CString& name) const;

    enum { kStorageCels = 0, kStorageObjects = 1, kStorageWaves = 2, kStorageCount = 3 };

    CStdioFile m_file;
    CStringArray m_keys[TKX_CUSTOM_SECTION_COUNT];
    CStringArray m_values[TKX_CUSTOM_SECTION_COUNT];
    CArray<EEntryObject2D> m_entriesObject2D;
    // During validation: the element names held so far in each storage, keyed as the course
    // file compares them, with the spelling and whether a picture holds it.
    struct NameClaim {
        CString name;
        bool picture;
        bool key;
        int section;
    };
    std::map<std::u16string, NameClaim> m_claims[kStorageCount];
};
