// Loads a shared library as a phone's VM does (dlopen, every symbol bound at once) and looks up the names given
// after it: status 0 when the library and every name are there, else 1 with what is missing.
//   library_loads LIBRARY NAME...
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY NAME...\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    int missing = 0;
    for (int i = 2; i < argc; ++i) {
        if (dlsym(library, argv[i])) continue;
        std::fprintf(stderr, "%s has no %s\n", argv[1], argv[i]);
        ++missing;
    }
    std::printf("%s: %d of %d names\n", argv[1], argc - 2 - missing, argc - 2);
    return missing ? 1 : 0;
}
