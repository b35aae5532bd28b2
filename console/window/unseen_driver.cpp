// Telling the drivers that draw nowhere, and whether the player named one.
#include "console/window/unseen_driver.h"

#include <algorithm>
#include <cctype>

namespace crawlie {
namespace {

// SDL matches driver names without regard to case.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool unseenUnasked(std::string_view driver, const char* asked) {
    if (!sameName(driver, "offscreen") && !sameName(driver, "dummy")) return false;
    std::string_view names = asked ? asked : "";
    while (!names.empty()) {
        std::size_t comma = names.find(',');
        if (sameName(names.substr(0, comma), driver)) return false;
        names = comma == std::string_view::npos ? "" : names.substr(comma + 1);
    }
    return true;
}

}  // namespace crawlie
