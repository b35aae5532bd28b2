// A terminal capability with numbers in it (a cursor move), worked out once
// from the terminal's entry as its literal pieces and the numbers between
// them, so that a move's length and its text come from the numbers alone:
// nothing is built or looked up to compare one way of moving with another.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace crawlie {

// The capability's text without its padding ($<5> and the like): the delays
// were for real terminals of old that tputs would pad, and sent as they are
// they show as text.
std::string withoutPadding(const char* value);

class CapabilityText {
  public:
    CapabilityText() = default;
    // `value` is the entry's string (nullptr where the terminal has none).
    explicit CapabilityText(const char* value);

    bool present() const { return present_; }
    // The length of the text for parameters a and b; 0 where there is none.
    int length(int a, int b = 0) const;
    void append(std::string& out, int a, int b = 0) const;
    // The text with no parameters, n times over (cuu1 and the like).
    int repeatedLength(int n) const { return static_cast<int>(plain_.size()) * n; }
    void appendRepeated(std::string& out, int n) const;

  private:
    // Literal text, then the decimal of parameter 1 or 2 (0: none) plus `offset`.
    struct Piece {
        std::string literal;
        int parameter = 0;
        int offset = 0;
    };
    bool fitsPieces(const std::vector<Piece>& pieces) const;

    const char* value_ = nullptr;
    bool present_ = false;
    std::string plain_;
    std::vector<Piece> pieces_;
    bool byPieces_ = false;  // else every text is made by tiparm (an odd entry)
    // For the lengths: the literal text's, and the numbers in it.
    struct Number {
        int parameter = 0;
        int offset = 0;
    };
    static constexpr int kMostNumbers = 4;
    int literalLength_ = 0;
    std::array<Number, kMostNumbers> numbers_{};
    int numberCount_ = 0;
};

}  // namespace crawlie
