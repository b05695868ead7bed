// Entry point of the four executables; each starts the system at its own
// program (VX_FIRST_PROGRAM).
#include <cstdio>

int main() {
    std::fprintf(stderr, "%s: the host is not built yet\n", VX_FIRST_PROGRAM);
    return 1;
}
