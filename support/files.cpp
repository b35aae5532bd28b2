/*
 * Streams whole files in and out in binary mode, so line ends stay as they are, and picks single
 * numbers out of /proc status text.
 */
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace crawlie::support {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first lets a failure to write buffered bytes show in the result.
    return static_cast<bool>(out.flush());
}

long statusField(const std::string& status, const std::string& name) {
    auto at = status.find(name + ":");
    if (at == std::string::npos) return -1;
    return std::strtol(status.c_str() + at + name.size() + 1, nullptr, 10);
}

}  // namespace crawlie::support
