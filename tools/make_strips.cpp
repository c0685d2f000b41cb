// Writes the demo's four image strips into the directory given on the
// command line (the build puts them beside the executable).
#include <cstdio>
#include <string>

#include "tools/strip_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!strip_art::WriteAllStrips(argv[1], &error)) {
    std::fprintf(stderr, "make_strips: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
