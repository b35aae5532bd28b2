// What a test cannot run without, found when it runs: where a program is
// missing, the test fails in CI (CI set, as CI services set it) with one
// line naming it, and is skipped elsewhere. scripts/setup installs them all.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace crawlie_tests {

// The programs of `programs` that are not on PATH, separated by spaces.
inline std::string missingPrograms(std::initializer_list<const char*> programs) {
    std::string missing;
    const char* path = std::getenv("PATH");
    for (const char* program : programs) {
        bool found = false;
        std::string folders = path ? path : "";
        for (std::size_t start = 0; !found && start <= folders.size();) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            std::string folder = folders.substr(start, end - start);
            found = !folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0;
            start = end + 1;
        }
        if (!found) missing += (missing.empty() ? "" : " ") + std::string(program);
    }
    return missing;
}

inline bool inCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

}  // namespace crawlie_tests

// In a test (or its SetUp): fails or skips it where a program is missing.
#define CRAWLIE_NEEDS_PROGRAMS(...)                                                        \
    do {                                                                                   \
        std::string missing_ = ::crawlie_tests::missingPrograms({__VA_ARGS__});           \
        if (!missing_.empty()) {                                                           \
            if (::crawlie_tests::inCi())                                                   \
                FAIL() << "missing: " << missing_ << " (scripts/setup installs them)";     \
            else                                                                           \
                GTEST_SKIP() << "missing: " << missing_ << " (scripts/setup installs them)"; \
        }                                                                                  \
    } while (false)
