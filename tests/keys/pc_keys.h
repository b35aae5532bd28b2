// The table of PC keys (pc_keys.md) that every front end's key test checks
// itself against: each row must have a case, and a case that gives
// something else than the PC must be one of the front end's named differences.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace crawlie::pc_keys {

// What one form of a key gave in a front end, as the table writes it.
struct Result {
    std::string row;   // the table's name of the key
    std::string form;  // how the front end received it (bytes, an event ...)
    std::string gave;
};

// A row where the front end cannot give what the PC gives.
struct Difference {
    std::string gives;
    std::string why;
};

// Key texts in the table's notation: "13", "0,72", "-" for none, several
// separated by blanks.
std::string notation(const std::vector<std::string>& keys);

// Fails the running test for every row without a result (unless the front
// end never receives that key, and says why), every result for a row the
// table does not have, and every result that differs from the PC (or from
// the named difference).
void expectRows(const std::vector<Result>& results,
                const std::map<std::string, Difference>& differences,
                const std::map<std::string, std::string>& notReceived = {});

}  // namespace crawlie::pc_keys
