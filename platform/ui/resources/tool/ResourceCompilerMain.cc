// The build's resource compiler: `tkx_rc <source> <output.cpp>` compiles a resource source and
// writes the C++ table that registers its resources. (Named .cc so that the platform_ui library,
// which takes every .cpp of its folder, does not take this program's main.)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/resources/ResourceCompiler.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tkx_rc <resource source> <output .cpp>\n");
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file\n", source.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t slash = source.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : source.substr(0, slash);
    std::vector<tkx::resources::CompiledResource> resources;
    std::string error;
    if (!tkx::resources::CompileResources(text, folder, source, resources, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    const std::string temp = out + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << tkx::resources::ResourceTableSource(resources, source);
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write the file\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write the file\n", out.c_str());
        return 1;
    }
    return 0;
}
