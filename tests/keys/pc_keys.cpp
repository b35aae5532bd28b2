// Reads pc_keys.md and holds a front end's results against it.
#include "tests/keys/pc_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace crawlie::pc_keys {
namespace {

// Compares what a front end's keys gave with the rows of a Markdown table, read from disk again on
// each call. A test enters through expectRows: tableRows splits the file into key and value, each
// result is looked up by its row name, and givesAsTheRow decides whether the two agree. The
// coverage checks then go the other way, starting from the table, and need the set that the
// results loop has filled. Values are compared as text, so what notation builds has to match the
// table's spelling exactly.
std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The table's rows in order: the key and what the PC gives.
std::vector<std::pair<std::string, std::string>> tableRows() {
    // A file that cannot be opened yields no lines and so an empty list, which the row count check
    // in expectRows reports.
    std::ifstream file(PC_KEYS_PATH);
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    while (std::getline(file, line)) {
        // Prose and a separator written as |---|---| do not start with a pipe and a blank, so they
        // drop out here.
        if (line.rfind("| ", 0) != 0) continue;
        auto middle = line.find(" | ");
        if (middle == std::string::npos) continue;
        std::string key = trimmed(line.substr(2, middle - 2));
        // In "| Up | 0,72 |" middle is 4 and the last " |" is at 11, so 11 - 4 - 3 = 4 characters
        // are taken: "0,72".
        std::string gives = trimmed(line.substr(middle + 3, line.rfind(" |") - middle - 3));
        if (key != "key") rows.emplace_back(key, gives);
    }
    return rows;
}

// Whether a front end gave what the table's row says: "3 (the system's
// break)" allows 3 or the break.
bool givesAsTheRow(const std::string& row, const std::string& gave) {
    const std::string systemBreak = " (the system's break)";
    // The size test keeps the unsigned subtraction from wrapping; a row no longer than the suffix
    // gets 0 and is compared whole.
    auto at = row.size() > systemBreak.size() ? row.size() - systemBreak.size() : 0;
    if (at && row.compare(at, std::string::npos, systemBreak) == 0)
        return gave == row.substr(0, at) || gave == "break";
    return gave == row;
}

}  // namespace

std::string notation(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& key : keys) {
        if (!out.empty()) out += " ";
        // A leading zero byte marks an extended key, so zero and 'H' become "0,72". The cast keeps
        // codes above 127 from coming out negative.
        if (key.size() == 2 && key[0] == '\0')
            out += "0," + std::to_string(static_cast<unsigned char>(key[1]));
        else
            for (unsigned char c : key) out += std::to_string(c);
    }
    return out.empty() ? "-" : out;
}

void expectRows(const std::vector<Result>& results,
                const std::map<std::string, Difference>& differences,
                const std::map<std::string, std::string>& notReceived) {
    auto rows = tableRows();
    ASSERT_GT(rows.size(), 100u) << "the table " << PC_KEYS_PATH << " did not read";
    std::map<std::string, std::string> pcGives(rows.begin(), rows.end());
    std::set<std::string> covered;
    for (const Result& r : results) {
        auto pc = pcGives.find(r.row);
        if (pc == pcGives.end()) {
            ADD_FAILURE() << "\"" << r.row << "\" is no row of the table";
            continue;
        }
        // Counted as covered before the value is checked, so a wrong answer is not also reported
        // as a missing case.
        covered.insert(r.row);
        auto differs = differences.find(r.row);
        if (differs == differences.end())
            EXPECT_TRUE(givesAsTheRow(pc->second, r.gave))
                << r.row << " (" << r.form << ") gave " << r.gave << ", a PC gives " << pc->second;
        else
            EXPECT_EQ(r.gave, differs->second.gives)
                << r.row << " (" << r.form << "): " << differs->second.why;
    }
    // Both counts are 0 or 1, so being unequal means the row has either a case or a reason for
    // having none, but not both and not neither.
    for (const auto& [row, gives] : rows)
        EXPECT_NE(covered.count(row), notReceived.count(row))
            << (covered.count(row) ? "a case for a key never received: \""
                                   : "no case for the row \"")
            << row << "\"";
    for (const auto& [row, why] : notReceived)
        EXPECT_TRUE(pcGives.count(row)) << "the key never received \"" << row << "\" is no row";
    // A difference that agrees with the PC fails too, so an entry has to go once the front end
    // gives the right key.
    for (const auto& [row, difference] : differences) {
        auto pc = pcGives.find(row);
        if (pc == pcGives.end()) {
            ADD_FAILURE() << "the difference \"" << row << "\" is no row";
        } else {
            EXPECT_FALSE(givesAsTheRow(pc->second, difference.gives))
                << row << " is named a difference but is none";
        }
    }
}

}  // namespace crawlie::pc_keys
