// The page's script names the hold's numbers once (console/web/web_page.js,
// `const hold = { ... }`) to hand the program why the player is away and
// what part of a gesture it saw, and to read the gesture's fate: each must
// be the hold's own, and the script must name no number the hold lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "console/hold.h"

namespace crawlie {
namespace {

// The names and numbers of the script's `hold`, by name.
std::map<std::string, int> scriptHoldNumbers(const std::string& script) {
    std::map<std::string, int> numbers;
    std::smatch line;
    if (!std::regex_search(script, line, std::regex(R"(const hold = \{([^}]*)\};)"))) return numbers;
    const std::string body = line[1];
    const std::regex pair(R"((\w+): (\d+))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), pair); it != std::sregex_iterator(); ++it)
        numbers[(*it)[1]] = std::stoi((*it)[2]);
    return numbers;
}

TEST(PageHoldNumbers, TheScriptNamesTheHoldsOwnNumbers) {
    std::ifstream file(CRAWLIE_PAGE_SCRIPT);
    ASSERT_TRUE(file) << CRAWLIE_PAGE_SCRIPT;
    std::stringstream script;
    script << file.rdbuf();

    const std::map<std::string, int> hold = {
        {"hidden", static_cast<int>(Away::hidden)},
        {"unfocused", static_cast<int>(Away::unfocused)},
        {"press", static_cast<int>(GesturePart::press)},
        {"lift", static_cast<int>(GesturePart::lift)},
        {"click", static_cast<int>(GesturePart::click)},
        {"other", static_cast<int>(GesturePart::other)},
        {"stops", static_cast<int>(GestureFate::stops)},
        {"goesOnTaken", static_cast<int>(GestureFate::goesOnTaken)},
    };
    EXPECT_EQ(scriptHoldNumbers(script.str()), hold);
}

}  // namespace
}  // namespace crawlie
