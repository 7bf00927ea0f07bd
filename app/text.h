// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorin {

// Raw bytes as the network returned them; may hold zero bytes.
using Bytes = std::string;

// A zero-terminated string of GBK bytes. All literals of the program and all text fetched from
// the site travel as Text; only the platform converts it, and only for display. Because it is
// zero-terminated in spirit, a Text never holds a zero byte: building one from bytes ends it at
// the first zero byte.
class Text {
  public:
    Text() = default;
    Text(const char* zeroTerminated) : bytes_(zeroTerminated ? zeroTerminated : "") {}
    explicit Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

    std::string_view bytes() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    Text& operator+=(const Text& tail) {
        bytes_ += tail.bytes_;
        return *this;
    }
    friend Text operator+(Text head, const Text& tail) { return head += tail; }
    friend bool operator==(const Text&, const Text&) = default;

  private:
    std::string bytes_;
};

// The bytes as Text, ending at the first zero byte; empty bytes give empty text.
inline Text BytesToText(const Bytes& bytes) {
    return Text(std::string_view(bytes));
}

}  // namespace quorin
