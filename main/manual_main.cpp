// plumtarn-manual VERSION DATE OUTPUT: writes the game's manual page from its help page.
#include "main/Help.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plumtarn-manual VERSION DATE OUTPUT\n");
        return 2;
    }
    std::ofstream out(argv[3]);
    out << help::Manual(help::GamePage(), argv[1], argv[2]);
    out.close();
    if (!out) {
        std::fprintf(stderr, "plumtarn-manual: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
