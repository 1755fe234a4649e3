// Rewrites the stored crossover FIR coefficients of "default-vx4.xml" and
// "default-xover.xml" from defaultcrossoverfir.h, in the form the preset XML
// writer uses (nine-digit exponents, last tap first).
//
// Usage: writedefaultfirs <folder of the default presets>

#include "defaultcrossoverfir.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string coefficientLine(const std::vector<float> &taps)
{
    std::string line;
    char number[32];
    for (float tap : taps) {
        std::snprintf(number, sizeof number, "%.9e ", double(tap));
        line += number;
    }
    return line;
}

bool rewrite(const std::string &path, const std::vector<DefaultCrossoverFir::Band> &bands)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << '\n';
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();

    size_t position = 0;
    for (const DefaultCrossoverFir::Band &band : bands) {
        const size_t open = text.find("<fir>", position);
        const size_t lineStart = open == std::string::npos ? open : text.find('\n', open);
        const size_t close = lineStart == std::string::npos ? lineStart : text.find("</fir>", lineStart);
        if (close == std::string::npos) {
            std::cerr << path << " has fewer outputs with coefficients than the generator\n";
            return false;
        }
        const size_t lineEnd = text.rfind('\n', close);
        const size_t indentEnd = text.find_first_not_of(' ', lineStart + 1);
        const std::string indent = text.substr(lineStart + 1, indentEnd - lineStart - 1);
        const std::string line = indent + coefficientLine(DefaultCrossoverFir::stored(band));
        text.replace(lineStart + 1, lineEnd - lineStart - 1, line);
        position = text.find("</fir>", lineStart);
    }
    std::ofstream out(path + "~new");
    out << text;
    out.close();
    if (!out || std::rename((path + "~new").c_str(), path.c_str()) != 0) {
        std::cerr << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: writedefaultfirs <folder of the default presets>\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + '/';
    const bool written = rewrite(folder + "default-vx4.xml", DefaultCrossoverFir::vx4Bands())
        && rewrite(folder + "default-xover.xml", DefaultCrossoverFir::xoverBands());
    return written ? 0 : 1;
}
