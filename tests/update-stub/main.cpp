// Stands in for a downloaded installer in the window test: writes the arguments it was started
// with, one per line, to the file named by MIREFOLD_STUB_OUT.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    const char* out = std::getenv("MIREFOLD_STUB_OUT");
    if (!out)
        return 1;
    std::ofstream file(out);
    for (int i = 1; i < argc; ++i)
        file << argv[i] << '\n';
    return file ? 0 : 1;
}
