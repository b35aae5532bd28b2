// A folder of the test's own in the temporary folder, for the files it
// writes: the same test may be running at the same moment in another build
// or checkout on this machine. It goes, with everything in it, at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace crawlie_tests {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "crawlie-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of `name` in the folder (empty where none could be made).
    std::string file(const std::string& name) const {
        return path_.empty() ? std::string() : path_ + "/" + name;
    }

  private:
    std::string path_;
};

}  // namespace crawlie_tests
