/*
 * Turns resource names into bytes, from loose files or from open ZIP archives, and picks, creates
 * and locks the folder for written files. A name first goes through fullPathForFilename, which
 * gives a disk path or one starting with the zip prefix; readEntry and readHead then branch on
 * that prefix. Found names are cached, so a change to the search paths, the resource root or the
 * open archives has to clear the cache. The writable folder is worked out on first use from the
 * environment and the application's identity, so the identity must be set before then.
 */
#include "engine/FileUtils.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ZipArchive.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

FileUtils* g_instance = nullptr;
// An array, not a pointer, because sizeof is used for its length: 5 bytes with the closing null,
// hence the - 1 elsewhere.
const char kZipPrefix[] = "zip:";

std::string joinPath(const std::string& dir, const std::string& name) {
    // Without this an empty folder would turn a relative name into one under the root.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Creates every missing folder of the path. False, with the reason, when one cannot be made or a part of the
// path is something other than a folder.
bool makeDirectories(const std::string& dir, std::string& why) {
    std::string partial;
    std::stringstream parts(dir);
    std::string part;
    // Splitting drops the leading slash as an empty part, so it is put back here: "/a//b/" makes
    // "/a/" and then "/a/b/".
    if (!dir.empty() && dir[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part + "/";
        if (::mkdir(partial.c_str(), 0755) == 0) continue;
        if (errno != EEXIST) {
            why = std::strerror(errno);
            return false;
        }
        // EEXIST also comes back when a plain file has the name. stat follows links, so a link to
        // a folder is accepted.
        struct stat st;
        if (::stat(partial.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = partial.substr(0, partial.size() - 1) + " is not a folder";
            return false;
        }
    }
    return true;
}

// Archives stay open as long as the process, whichever file utility asks for them: a process that plays game
// after game (the lab's runs, the tests) decrypts and inflates each entry once. An archive asked for again is
// opened as far as its directory: the same entries (names, checksums, sizes, places) give the one kept, anything
// else replaces it. An archive no file utility holds goes when another file is opened.
std::shared_ptr<ZipArchive> openArchive(const std::string& path, const std::string& password) {
    struct Opened {
        std::string path, password;
        std::shared_ptr<ZipArchive> archive;
    };
    static std::vector<Opened> opened;
    auto archive = std::make_shared<ZipArchive>(path, password);
    if (!archive->isOpen()) return nullptr;
    // A use count of 1 means only this list still holds the archive. Entries with the requested
    // path are spared, since the loop below may hand them out again.
    opened.erase(std::remove_if(opened.begin(), opened.end(),
                                [&](const Opened& o) { return o.path != path && o.archive.use_count() == 1; }),
                 opened.end());
    for (Opened& o : opened) {
        if (o.path != path || o.password != password) continue;
        // File utilities that hold the replaced archive keep it alive through their own pointer.
        if (!o.archive->sameEntries(*archive)) o.archive = archive;
        return o.archive;
    }
    opened.push_back(Opened{path, password, archive});
    return archive;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool FileUtils::isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // In big pieces: through the stream's buffer a character at a time, the browser build took 50 ms for the
    // archive it reads at launch.
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) out.append(piece, size_t(in.gcount()));
    // The last read normally fails for want of bytes, yet gcount still reports what it got.
    // Reaching the end does not set the bad bit, so false here means a real read error.
    return !in.bad();
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() {
    // Closing the descriptor lets go of the lock taken by lockWritablePath.
    if (m_lockFd >= 0) ::close(m_lockFd);
}

void FileUtils::addSearchPath(const std::string& path) {
    m_searchPaths.push_back(path);
    m_fullPathCache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    m_fullPathCache.clear();
}

void FileUtils::setResourceRoot(const std::string& dir) {
    m_resourceRoot = dir;
    m_fullPathCache.clear();
}

void FileUtils::provideArchive(const std::string& name, const std::string& path) {
    // Nothing is opened or checked until addArchive asks for this name. A later registration of
    // the same name replaces this one.
    m_provided[name] = {path, "", false};
}

void FileUtils::provideArchiveBytes(const std::string& name, std::string bytes) {
    m_provided[name] = {"", std::move(bytes), true};
}

bool FileUtils::addProvidedBytes(const std::string& name, const std::string& password, std::string* why) {
    // The bytes are moved out, not copied, to avoid holding a large archive twice. Adding the same
    // name again therefore needs a new provideArchiveBytes first. addArchive has already checked
    // that the name is registered.
    std::shared_ptr<ZipArchive> archive = ZipArchive::fromBytes(std::move(m_provided[name].bytes), password);
    m_provided[name].bytes.clear();
    if (!archive->isOpen()) {
        debugLog("FileUtils: the bytes given for %s are no archive", name.c_str());
        if (why) *why = "the bytes the host gave are no readable ZIP archive";
        return false;
    }
    m_archives.push_back(std::move(archive));
    m_fullPathCache.clear();
    return true;
}

bool FileUtils::addArchive(const std::string& name, const std::string& password, std::string* why) {
    auto provided = m_provided.find(name);
    if (provided != m_provided.end() && provided->second.inMemory) return addProvidedBytes(name, password, why);
    std::vector<std::string> candidates;
    if (provided != m_provided.end()) {
        // A path the host registered is the only candidate; the usual places are not tried after
        // it.
        candidates.push_back(provided->second.path);
    } else if (name.empty() || name[0] == '/' || m_archiveDirectory.empty()) {
        candidates.push_back(name);
    } else {
        // With "/opt/bin" as the archive directory, "x" as the folder and "data.zip" as the name,
        // this tries /opt/bin/data.zip, /opt/bin/../share/games/x/data.zip and
        // /opt/bin/../share/x/data.zip, in that order.
        candidates.push_back(joinPath(m_archiveDirectory, name));
        const std::string& folder = Application::identity().folder;
        candidates.push_back(joinPath(m_archiveDirectory + "/../share/games/" + folder, name));
        candidates.push_back(joinPath(m_archiveDirectory + "/../share/" + folder, name));
    }
    std::shared_ptr<ZipArchive> archive;
    std::string looked;
    for (const auto& path : candidates) {
        looked += (looked.empty() ? "" : ", ") + path;
        if (!isRegularFile(path)) {
            looked += ::access(path.c_str(), F_OK) == 0 ? " (not a file)" : " (not there)";
            continue;
        }
        // The first archive that opens wins. An unreadable one does not end the search; it is
        // noted in the text given to the caller and the next place is tried.
        if ((archive = openArchive(path, password))) break;
        looked += " (not a readable ZIP archive)";
        debugLog("FileUtils: cannot open the archive %s", path.c_str());
    }
    if (!archive) {
        if (!candidates.empty()) debugLog("FileUtils: no archive %s", name.c_str());
        if (why) *why = "looked at " + looked;
        return false;
    }
    m_archives.push_back(std::move(archive));
    m_fullPathCache.clear();
    return true;
}

void FileUtils::removeAllArchives() {
    m_archives.clear();
    m_fullPathCache.clear();
}

// Absolute paths and names that already carry the zip prefix come back unchanged, without a check
// that they exist. Other names are tried in each search path in order and then as they stand.
std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (name.empty()) return name;
    if (name[0] == '/' || name.compare(0, sizeof kZipPrefix - 1, kZipPrefix) == 0) return name;
    auto cached = m_fullPathCache.find(name);
    if (cached != m_fullPathCache.end()) return cached->second;

    std::string found;
    // For one candidate the resource root beats the archives, and the archives beat a file
    // relative to the working directory. That lets a loose file in the root stand in for an
    // archived one.
    auto tryCandidate = [&](const std::string& candidate) {
        if (!m_resourceRoot.empty() && isRegularFile(joinPath(m_resourceRoot, candidate))) {
            found = joinPath(m_resourceRoot, candidate);
            return true;
        }
        for (const auto& archive : m_archives) {
            if (archive->contains(candidate)) {
                // The result records the entry but not its archive. archiveOf searches again in
                // the same order, so the archive added first wins in both places.
                found = kZipPrefix + candidate;
                return true;
            }
        }
        if (isRegularFile(candidate)) {
            found = candidate;
            return true;
        }
        return false;
    };

    bool hit = false;
    for (const auto& dir : m_searchPaths) {
        if ((hit = tryCandidate(joinPath(dir, name)))) break;
    }
    if (!hit) hit = tryCandidate(name);
    // A miss is not cached, so a file that appears later can still be found.
    if (!hit) return name;
    m_fullPathCache[name] = found;
    return found;
}

bool FileUtils::isArchiveEntry(const std::string& fullPath) {
    return fullPath.compare(0, sizeof kZipPrefix - 1, kZipPrefix) == 0;
}

bool FileUtils::isFileExist(const std::string& name) {
    std::string full = fullPathForFilename(name);
    if (isArchiveEntry(full)) return true;
    return isRegularFile(full);
}

// The returned pointer is borrowed from m_archives and is good only until removeAllArchives or the
// end of this object. entry receives the name without the prefix, even when no archive has it.
ZipArchive* FileUtils::archiveOf(const std::string& fullPath, std::string& entry) {
    if (!isArchiveEntry(fullPath)) return nullptr;
    entry = fullPath.substr(sizeof kZipPrefix - 1);
    for (const auto& archive : m_archives)
        if (archive->contains(entry)) return archive.get();
    return nullptr;
}

bool FileUtils::readEntry(const std::string& path, std::string& out) {
    std::string full = fullPathForFilename(path), entry;
    if (isArchiveEntry(full)) {
        ZipArchive* archive = archiveOf(full, entry);
        return archive && archive->read(entry, out);
    }
    // The check for a regular file comes first because on Linux a stream may open a folder without
    // complaint.
    return isRegularFile(full) && readWholeFile(full, out);
}

bool FileUtils::readHead(const std::string& name, size_t n, std::string& out) {
    out.clear();
    std::string full = fullPathForFilename(name), entry;
    if (isArchiveEntry(full)) {
        ZipArchive* archive = archiveOf(full, entry);
        return archive && archive->readHead(entry, n, out);
    }
    if (!isRegularFile(full)) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    out.resize(n);
    in.read(&out[0], static_cast<std::streamsize>(n));
    // A file shorter than n is no failure: asking for 33 bytes of a 20-byte file gives 20 and
    // true.
    out.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

unsigned char* FileUtils::getFileData(const char* path, const char* /*mode*/, unsigned long* size) {
    if (size) *size = 0;
    if (!path) return nullptr;
    std::string bytes;
    if (!readEntry(path, bytes)) return nullptr;
    // The caller owns the array and frees it with delete[]. The extra byte holds a closing zero,
    // which size does not count, so text can be used as a C string. An empty file gives a non-null
    // array with size 0, unlike a failed read.
    auto* data = new unsigned char[bytes.size() + 1];
    std::memcpy(data, bytes.data(), bytes.size());
    data[bytes.size()] = 0;
    if (size) *size = bytes.size();
    return data;
}

std::string FileUtils::getContents(const std::string& name, bool* ok) {
    std::string bytes;
    bool read = readEntry(name, bytes);
    // The flag is what tells an empty file from one that could not be read.
    if (ok) *ok = read;
    return bytes;
}

std::string FileUtils::getWritablePath() {
    // The place is chosen once and kept until setWritablePath changes it. With HOME=/home/u, no
    // XDG_DATA_HOME and "x" as the folder it is /home/u/.local/share/x/. The closing slash lets
    // callers append a file name directly.
    if (m_writablePath.empty() && m_writablePathProblem.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        const std::string folder = Application::identity().folder + "/";
        if (xdg && *xdg) {
            m_writablePath = joinPath(xdg, folder);
        } else if (home && *home) {
            m_writablePath = joinPath(home, ".local/share/" + folder);
        } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
            m_writablePath = joinPath(user->pw_dir, ".local/share/" + folder);
        } else {
            // Never a folder relative to wherever the process started: the files would seem lost from elsewhere.
            m_writablePathProblem = "no home folder: HOME and XDG_DATA_HOME are not set and the password database "
                                    "has no home for this user";
            return m_writablePath;
        }
    }
    // Made once; a folder that cannot be made is tried again on the next call.
    if (!m_writablePathMade && !m_writablePath.empty()) {
        std::string why;
        m_writablePathMade = makeDirectories(m_writablePath, why);
        m_writablePathProblem = m_writablePathMade ? "" : "cannot create " + m_writablePath + ": " + why;
        // Logged once per run of failures, although each call tries again; a success arms the
        // report anew.
        if (!m_writablePathMade && !m_writablePathReported) debugLog("FileUtils: %s", m_writablePathProblem.c_str());
        m_writablePathReported = !m_writablePathMade;
    }
    return m_writablePath;
}

std::string FileUtils::writablePathProblem() {
    getWritablePath();
    return m_writablePathProblem;
}

// False with an empty reason means another open copy holds the lock; false with a reason means the
// lock file could not be opened or locked. Calling it again while the lock is held returns true at
// once.
bool FileUtils::lockWritablePath(std::string& why) {
    why.clear();
    if (m_lockFd >= 0) return true;
    if (!writablePathProblem().empty()) return true; // no folder: nothing kept that two copies could share
    const std::string path = getWritablePath() + "instance.lock";
    // O_CLOEXEC keeps the descriptor out of programs this process starts, which would otherwise
    // hold the lock after it ends. O_NOFOLLOW refuses a symbolic link in the lock file's place.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder this user may read but not write still takes a lock on the file another user made there.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "cannot make the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    keepToOwner(fd);
    // A lock of the open file, not of its name: the kernel lets go of it however the process ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Being locked elsewhere is the expected case, so it leaves the reason empty. errno is
        // read before close can change it.
        if (errno != EWOULDBLOCK) why = "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The descriptor must stay open, because the lock lasts only as long as the open file.
    m_lockFd = fd;
    return true;
}

// Strips group and other permissions, but only from a regular file this user owns, since changing
// another user's file would fail. A mode of 0644 has 044 among those bits and becomes 0600; a file
// already at 0600 is left alone.
void FileUtils::keepToOwner(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077))
        ::fchmod(fd, st.st_mode & 0700);
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty folder brings back the automatic choice: with the problem cleared as well, the next
    // getWritablePath picks a place from the environment again.
    m_writablePath = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    m_writablePathProblem.clear();
    m_writablePathMade = false;
    m_writablePathReported = false;
}

} // namespace eng
