// A program put on PATH in the place of a real one, that notes each start
// and fails: the tests that say the game starts no other program look at
// its note. The folder goes when the stand-in does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace crawlie {

class StandInProgram {
  public:
    explicit StandInProgram(const std::string& name)
        : folder_(::testing::TempDir() + "crawlie-path-XXXXXX") {
        if (!mkdtemp(folder_.data())) {
            ADD_FAILURE() << "no folder for the stand-in " << name;
            return;
        }
        note_ = folder_ + "/ran";
        program_ = folder_ + "/" + name;
        {
            std::ofstream script(program_);
            script << "#!/bin/sh\necho \"$0 $*\" >>" << note_ << "\nexit 1\n";
        }
        EXPECT_EQ(chmod(program_.c_str(), 0755), 0);
    }
    ~StandInProgram() {
        unlink(note_.c_str());
        unlink(program_.c_str());
        rmdir(folder_.c_str());
    }
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;

    // The folder to give as PATH (and as any other folder the test needs).
    const std::string& folder() const { return folder_; }
    // The first start noted, or "" when nothing started it.
    std::string firstStart() const {
        std::ifstream started(note_);
        std::string line;
        std::getline(started, line);
        return line;
    }

  private:
    std::string folder_, note_, program_;
};

}  // namespace crawlie
