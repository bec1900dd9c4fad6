// SPDX-License-Identifier: MIT

// A received datagram kept on the heap.
//
// The listener allocates every accepted datagram with the C allocator, in a
// block of exactly the size its type calls for; whoever holds the block last
// releases it. Block carries that ownership and the size together, so a
// decoder can never be handed a pointer without knowing how far it may read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tesk {

struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

class Block {
 public:
  Block() = default;

  // Allocates `size` zero-filled bytes; the result is empty when the
  // allocation fails.
  static Block Zeroed(std::size_t size) {
    Block b;
    b.m_data.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (b.m_data) b.m_size = size;
    return b;
  }

  // Allocates `size` zero-filled bytes and copies into them the first
  // `length` bytes of `data`, never more than `size`: a shorter datagram
  // reads as the longer form with its missing fields zero. Empty when the
  // allocation fails.
  static Block CopyOf(const std::uint8_t* data, std::size_t length, std::size_t size) {
    Block b = Zeroed(size);
    if (b && data != nullptr && length > 0)
      std::memcpy(b.data(), data, length < size ? length : size);
    return b;
  }

  // Takes over a block from the C allocator.
  Block(std::uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}

  Block(Block&& other) noexcept : m_data(std::move(other.m_data)), m_size(other.m_size) {
    other.m_size = 0;
  }
  Block& operator=(Block&& other) noexcept {
    m_data = std::move(other.m_data);
    m_size = other.m_size;
    other.m_size = 0;
    return *this;
  }

  std::uint8_t* data() { return m_data.get(); }
  const std::uint8_t* data() const { return m_data.get(); }
  std::size_t size() const { return m_size; }
  explicit operator bool() const { return static_cast<bool>(m_data); }

 private:
  std::unique_ptr<std::uint8_t[], FreeDeleter> m_data;
  std::size_t m_size = 0;
};

}  // namespace tesk
