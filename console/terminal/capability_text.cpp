// Capability texts as pieces and numbers, checked against the terminal's
// own expansion of them.
#include "console/terminal/capability_text.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace crawlie {
namespace {

// Must agree with what appendDecimal writes, sign included (-5 takes 2), or length() and append()
// drift apart.
int digits(int n) {
    if (n >= 0 && n < 10) return 1;
    if (n >= 10 && n < 100) return 2;  // the moves on any common terminal
    int count = n < 0 ? 2 : 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++count;
    return count;
}

void appendDecimal(std::string& out, int n) {
    // Room for a sign and the ten digits of a 32-bit int, filled from the end backwards.
    char text[12];
    int at = sizeof text;
    bool negative = n < 0;
    // Negated as unsigned, since the lowest int has no positive counterpart.
    unsigned value = negative ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        text[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative) text[--at] = '-';
    out.append(text + at, sizeof text - at);
}

std::string expanded(const char* value, int a, int b) {
    return withoutPadding(tiparm(value, a, b));
}

// Parameters no real move takes, so that their digits are found again in
// the text as nothing else: an entry that counts from 1 adds one to them.
constexpr int kProbeA = 7351, kProbeB = 8642;

}  // namespace

std::string withoutPadding(const char* value) {
    std::string out;
    if (!value) return out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            // A "$<" that is never closed is kept as ordinary text.
            if (end) {
                // Stops on the '>', which the loop's own ++p then steps over.
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

CapabilityText::CapabilityText(const char* value)
    : value_(value), present_(value != nullptr && *value), plain_(withoutPadding(value)) {
    if (!present_) return;
    // The text for the probes, cut at their digits.
    std::string probe = expanded(value_, kProbeA, kProbeB);
    // The last piece stays without a parameter and holds the text after the final number. An entry
    // "\x1b[%i%p1%d;%p2%dH" expands to "\x1b[7352;8643H" and is cut into "\x1b[" with parameter 1,
    // ";" with parameter 2, both at offset 1, and then "H".
    std::vector<Piece> pieces{Piece{}};
    for (std::size_t i = 0; i < probe.size();) {
        bool found = false;
        for (int parameter : {1, 2})
            for (int offset : {0, 1}) {
                std::string number = std::to_string((parameter == 1 ? kProbeA : kProbeB) + offset);
                // Once a number has matched, i has moved on, so `found` keeps the remaining
                // candidates from matching at the new place in the same pass.
                if (found || probe.compare(i, number.size(), number) != 0) continue;
                pieces.back().parameter = parameter;
                pieces.back().offset = offset;
                pieces.push_back(Piece{});
                i += number.size();
                found = true;
            }
        if (!found) pieces.back().literal += probe[i++];
    }
    int numbers = 0;
    for (const Piece& piece : pieces) numbers += piece.parameter != 0;
    // The count is tested first because numbers_ has only kMostNumbers slots; an entry with more
    // goes through tiparm on each call.
    byPieces_ = numbers <= kMostNumbers && fitsPieces(pieces);
    if (!byPieces_) return;
    for (const Piece& piece : pieces) {
        literalLength_ += static_cast<int>(piece.literal.size());
        if (piece.parameter) numbers_[numberCount_++] = Number{piece.parameter, piece.offset};
    }
    pieces_ = std::move(pieces);
}

// The pieces must give what the terminal's own expansion gives, for moves
// of every length of number.
bool CapabilityText::fitsPieces(const std::vector<Piece>& pieces) const {
    // These cross the places where a number gains a digit, also after an offset of 1 (9 to 10, 99
    // to 100), and include zeros, which an entry with conditions may treat differently.
    constexpr int kChecks[][2] = {{0, 0},  {1, 2},    {9, 8},     {10, 11},   {23, 79},
                                  {99, 5}, {100, 98}, {499, 999}, {998, 100}, {3, 1000}};
    for (const auto& check : kChecks) {
        std::string mine;
        for (const Piece& piece : pieces) {
            mine += piece.literal;
            if (piece.parameter) appendDecimal(mine, check[piece.parameter - 1] + piece.offset);
        }
        if (mine != expanded(value_, check[0], check[1])) return false;
    }
    return true;
}

// For the cup entry above at row 4, column 9: 4 literal characters, 1 digit for 5 and 2 for 10
// make 7, as in "\x1b[5;10H".
int CapabilityText::length(int a, int b) const {
    if (!present_) return 0;
    if (!byPieces_) return static_cast<int>(expanded(value_, a, b).size());
    int total = literalLength_;
    for (int i = 0; i < numberCount_; ++i)
        total += digits((numbers_[i].parameter == 1 ? a : b) + numbers_[i].offset);
    return total;
}

// CellWriter chooses a move by length() and then writes it here, so both take the same branch on
// byPieces_.
void CapabilityText::append(std::string& out, int a, int b) const {
    if (!present_) return;
    if (!byPieces_) {
        out += expanded(value_, a, b);
        return;
    }
    for (const Piece& piece : pieces_) {
        out += piece.literal;
        if (piece.parameter) appendDecimal(out, (piece.parameter == 1 ? a : b) + piece.offset);
    }
}

// Uses the entry's raw text, never expanded by tiparm, so it suits only capabilities without
// parameters; n of 0 or less adds nothing.
void CapabilityText::appendRepeated(std::string& out, int n) const {
    for (int i = 0; i < n; ++i) out += plain_;
}

}  // namespace crawlie
