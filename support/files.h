// Files as the tests and the benchmark read and write them: whole, as bytes.
#pragma once

#include <string>

namespace crawlie::support {

// The whole file, or "" where it cannot be read.
std::string readFile(const std::string& path);

// Writes `text` as the whole file; false where it could not.
bool writeFile(const std::string& path, const std::string& text);

// The number after "`name`:" in a /proc status text, or -1 without one.
long statusField(const std::string& status, const std::string& name);

}  // namespace crawlie::support
