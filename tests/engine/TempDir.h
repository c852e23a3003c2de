/*
 * Makes a uniquely named folder under /tmp on construction, builds paths and writes files inside
 * it, and deletes the tree on destruction.
 */
#pragma once
// A temporary folder removed with everything in it at the end of the test.
#include <cstdlib>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/plumtarn-test-XXXXXX";
        const char* made = mkdtemp(tmpl);
        m_path = made ? made : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = file(name);
        auto slash = full.find_last_of('/');
        // An output stream creates no folders, so a name like "a/b.txt" needs its parent made
        // first.
        std::system(("mkdir -p '" + full.substr(0, slash) + "'").c_str());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string m_path;
};
