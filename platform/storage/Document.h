// One open compound file: its element tree, how it was opened, and how it reaches its file
// (committed through a temporary file in the same folder that is renamed over the target).
#pragma once

#include <memory>
#include <string>

#include "platform/storage/CompoundFile.h"

namespace tkx::cfb {

class Document {
public:
    // A new file: `path` empty makes an unnamed one in the temporary folder. A direct file is
    // written (empty) at once; a transacted one reaches its file only at Commit.
    static HRESULT Create(const std::string& path, DWORD mode, std::shared_ptr<Document>& out);
    static HRESULT Open(const std::string& path, DWORD mode, std::shared_ptr<Document>& out);
    // Read-only, with no file behind it.
    static HRESULT OnMemory(const BYTE* bytes, size_t size, std::shared_ptr<Document>& out);
    // A direct, writable file is written here when changed; a delete-on-release file is removed.
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    NodePtr root;
    std::u16string displayName;  // the file's full path
    DWORD mode = 0;
    bool writable = false;
    bool transacted = false;
    // Counts reverts: an element opened before the last one answers STG_E_REVERTED.
    unsigned long long generation = 0;

    void Touch() { dirty_ = true; }
    HRESULT Commit();
    // Transacted files only: back to the last committed state.
    HRESULT Revert();
    // Reserves room for the file as it now stands, so that a full disk shows up here rather
    // than at Commit.
    HRESULT Reserve();

private:
    Document() = default;
    HRESULT WriteFile();
    void DropReservation();

    std::string path_;
    bool file_ = false;
    bool onDisk_ = false;  // the file holds a committed state of this document
    bool madeFile_ = false;  // the unnamed file that this document created
    bool deleteOnRelease_ = false;
    bool dirty_ = false;
    bool registered_ = false;
    std::string reservePath_;
    int reserveFd_ = -1;
};

// The HRESULT for a failed file call's errno.
HRESULT HresultFromErrno(int error);

}  // namespace tkx::cfb
