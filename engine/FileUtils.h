#pragma once
// The file utility: finds resource files on the search paths, in a loose resource folder and inside the
// password-protected resource archive, and reads whole files.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ZipArchive;

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Search paths are tried in the order they were added, then the bare name.
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // A folder of loose resource files (a developer's unpacked resources); looked at before the archive.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return m_resourceRoot; }

    // Where archives named without a folder are looked for (the host sets the executable's folder): there, as
    // in a build tree, then in the data folder an installation keeps beside it, wherever its prefix is:
    // ../share/games/<the application's folder> (a game installed as Debian's games policy has it, from
    // games/) or ../share/<the application's folder> (from bin/).
    void setArchiveDirectory(const std::string& dir) { m_archiveDirectory = dir; }
    const std::string& getArchiveDirectory() const { return m_archiveDirectory; }

    // Registers a ZIP archive whose entries are protected with the traditional ZIP password, from the first of
    // those places that has it. Its directory is read now, an entry when it is first asked for. While the file
    // holds the same entries, the process keeps the archive open, with the entries read, for the next file
    // utility (the next game in the process). Returns false (and registers nothing) when it cannot be read as a
    // ZIP file (with why given: every place looked at and what was found there); entries that fail to decrypt or
    // whose checksum does not match are then simply not readable.
    bool addArchive(const std::string& name, const std::string& password, std::string* why = nullptr);
    // The host's own copy of an archive, where it is no file beside the program (a phone app copies it out of
    // its package, or hands over its bytes): addArchive(name) then reads that file, or those bytes, and looks
    // nowhere else. The bytes are taken by the first addArchive of that name.
    void provideArchive(const std::string& name, const std::string& path);
    void provideArchiveBytes(const std::string& name, std::string bytes);
    void removeAllArchives();

    // The full path of a resource: a file system path, or "zip:<entry>" for an archive entry. When the file is
    // nowhere, the name itself comes back.
    std::string fullPathForFilename(const std::string& name);
    bool isFileExist(const std::string& name);
    // A plain file (not a folder, FIFO or device), following links. Readers check it before they open a path,
    // since opening a FIFO for reading waits for a writer.
    static bool isRegularFile(const std::string& path);
    // The whole file's bytes; false when it cannot be opened or read to its end.
    static bool readWholeFile(const std::string& path, std::string& out);

    // Reads a whole file given by a full path (or a name, which is looked up first). mode is "r" or "rb"; both
    // give the bytes unchanged. The result is allocated with new[] (the caller deletes it with delete[]) and is
    // followed by one zero byte that *size does not count. Null (and *size 0) when the file cannot be read.
    unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);
    // The same as a string; empty when unreadable. ok tells the two apart when given.
    std::string getContents(const std::string& name, bool* ok = nullptr);
    // The first n bytes of a file (all of it when it is shorter), given as getFileData's is. An archive entry
    // is decrypted and inflated only as far as they need, and its checksum is not verified. False when the file
    // cannot be read.
    bool readHead(const std::string& name, size_t n, std::string& out);
    // Whether a full path (fullPathForFilename) is an archive entry, which costs a decryption of every byte to
    // read whole.
    static bool isArchiveEntry(const std::string& fullPath);

    // The folder for the player's files, with a trailing '/': in XDG_DATA_HOME, else in the home of HOME or of
    // the password database. Created when first asked for. Empty when there is no home at all.
    std::string getWritablePath();
    // Why the player's files cannot be kept (no home, a folder that cannot be made); empty when they can.
    std::string writablePathProblem();
    void setWritablePath(const std::string& dir);
    // Takes the writable folder for this process: an exclusive lock on "instance.lock" in it (readable by its
    // owner only), held until the process ends (or this utility is destroyed). False when another process holds
    // it (why empty) or when it cannot be taken for any other reason (why says it). True when taken, and when
    // there is no folder at all (nothing is kept that two copies could share).
    bool lockWritablePath(std::string& why);
    // A player's file made readable and writable by its owner only (an open regular file this user owns).
    static void keepToOwner(int fd);

    ~FileUtils();

private:
    FileUtils();
    bool readEntry(const std::string& entry, std::string& out);
    // The registered archive holding the entry a full path names, and the entry's name; null for any other path.
    ZipArchive* archiveOf(const std::string& fullPath, std::string& entry);
    bool addProvidedBytes(const std::string& name, const std::string& password, std::string* why);

    std::vector<std::string> m_searchPaths;
    std::string m_resourceRoot;
    std::string m_archiveDirectory;
    std::string m_writablePath;
    std::string m_writablePathProblem;
    bool m_writablePathMade = false;
    bool m_writablePathReported = false;
    int m_lockFd = -1;
    std::vector<std::shared_ptr<ZipArchive>> m_archives;
    struct Provided {
        std::string path;
        std::string bytes;
        bool inMemory = false;
    };
    std::map<std::string, Provided> m_provided;
    std::map<std::string, std::string> m_fullPathCache;
};

} // namespace eng
