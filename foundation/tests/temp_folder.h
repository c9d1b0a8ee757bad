// Test support: a unique temporary folder removed with its contents at the
// end of the test, small file helpers, and the thread's last error code.
#ifndef VANTRI_FOUNDATION_TESTS_TEMP_FOLDER_H
#define VANTRI_FOUNDATION_TESTS_TEMP_FOLDER_H

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "foundation/thread_error.h"

namespace testsupport {

inline int LastCode()
{
    ThreadError* record = GetThreadError();
    // Gives 0 when the thread has no error record, as well as when nothing has failed.
    return record != NULL ? record->code : 0;
}

// The message the thread stored for code, or "".
inline std::string StoredMessage(int code)
{
    ThreadError* record = GetThreadError();
    if (record == NULL) return "";
    // A record's message slots run parallel to ErrorTable: messages[i] belongs to the code in row
    // i, so the row is found first.
    for (int i = 0; i < ErrorTableCount; i++)
        if (ErrorTable[i].code == code) return record->messages[i] != NULL ? record->messages[i] : "";
    return "";
}

inline void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // Read-only and similar attributes are cleared first so the delete or removal is not
            // refused.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // The folder is removed only after its contents. A missing path just makes both the search and
    // the removal fail.
    RemoveDirectoryA(path.c_str());
}

class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(sizeof(base), base);
        // The counter is shared by every TempFolder in the process, and together with the process
        // id it keeps names distinct. A failed CreateDirectoryA simply tries the next number.
        static LONG counter = 0;
        for (;;) {
            char name[MAX_PATH];
            wsprintfA(name, "%svt_f_%lu_%ld", base, GetCurrentProcessId(), InterlockedIncrement(&counter));
            if (CreateDirectoryA(name, NULL)) {
                path_ = name;
                break;
            }
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    const std::string& Path() const { return path_; }
    // Builds the child's path only; nothing is created.
    std::string Sub(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Whole file content, read while other handles may still write it; "" when missing.
inline std::string ReadShared(const std::string& path)
{
    // These share flags let the file be read while another handle still holds it open for writing
    // or deletion.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, NULL) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    return text;
}

inline bool WriteWhole(const std::string& path, const std::string& text)
{
    // CREATE_ALWAYS truncates an existing file. Success means every byte was written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
    CloseHandle(file);
    return ok && written == text.size();
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace testsupport

#endif
