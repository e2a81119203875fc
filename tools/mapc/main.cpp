// mapc SOURCE.lvl OUTPUT.MAP: compiles a level source into a map file.
// Errors go to standard error as "file:line:column: message"; the map file
// is written only when there are none.
#include <cstdio>
#include <memory>

#include "mapc.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mapc SOURCE.lvl OUTPUT.MAP\n");
        return 2;
    }
    auto map = std::make_unique<World>();
    std::vector<std::string> errors;
    if (!mapc_compile_file(argv[1], *map, errors)) {
        for (const std::string& e : errors) fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    FILE* f = fopen(argv[2], "wb");
    if (f == nullptr || fwrite(map.get(), sizeof(World), 1, f) != 1) {
        fprintf(stderr, "mapc: cannot write %s\n", argv[2]);
        if (f) fclose(f);
        return 1;
    }
    if (fclose(f) != 0) {
        fprintf(stderr, "mapc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
