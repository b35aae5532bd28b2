// The keys typed ahead of the game: each front end hands over every key as
// it reads it, and the game's polls take them, oldest first. A burst beyond
// the limit is dropped, as the PC's keyboard buffer drops what does not fit.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace crawlie {

class TypeAhead {
  public:
    static constexpr std::size_t kMostWaiting = 64;

    // The key's text, as pollKey gives it; false when the queue is full and
    // the key is dropped.
    bool hand(std::string key) {
        if (count_ == kMostWaiting) return false;
        keys_[(first_ + count_++) % kMostWaiting] = std::move(key);
        return true;
    }
    std::optional<std::string> take() {
        if (count_ == 0) return std::nullopt;
        std::string key = std::move(keys_[first_]);
        first_ = (first_ + 1) % kMostWaiting;
        --count_;
        return key;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // Ctrl+Break: what was typed before it is not the game's.
    void clear() { count_ = 0; }

  private:
    // A ring, as the PC's keyboard buffer is.
    std::array<std::string, kMostWaiting> keys_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace crawlie
