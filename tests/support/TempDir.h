/*
 * Makes a uniquely named folder in the constructor and deletes it in the destructor, so a test's
 * files live as long as the object. Names given to file, write and read are relative to that
 * folder, while ReadFile takes a full path. If the folder could not be made, the path stays empty
 * and the destructor removes nothing.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it at the end.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/plumtarn-test-XXXXXX";
        // mkdtemp overwrites the X's in place, so it is given the string's own writable buffer.
        char* made = mkdtemp(&pattern[0]);
        if (made) m_path = made;
    }
    ~TempDir() {
        if (!m_path.empty()) Remove(m_path);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file (making the folders of its name) and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = file(name);
        // For "a/b.txt" only "a" is made. mkdir fails on a folder that is already there, and that
        // result is ignored.
        for (size_t slash = full.find('/', m_path.size() + 1); slash != std::string::npos;
             slash = full.find('/', slash + 1))
            mkdir(full.substr(0, slash).c_str(), 0755);
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    std::string read(const std::string& name) const { return ReadFile(file(name)); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }

private:
    static void Remove(const std::string& path) {
        // lstat does not follow a symbolic link, so a link is unlinked and its target stays.
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            chmod(path.c_str(), 0700); // a test may have made it read-only
            if (DIR* d = opendir(path.c_str())) {
                while (dirent* e = readdir(d)) {
                    std::string name = e->d_name;
                    if (name != "." && name != "..") Remove(path + "/" + name);
                }
                closedir(d);
            }
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }

    std::string m_path;
};
