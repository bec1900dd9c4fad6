// SPDX-License-Identifier: MIT

// Shared by the fuzz targets: a check that stops the run with a message, and
// a sink that keeps the optimiser from dropping work whose result is unused.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: print where and stop, so libFuzzer saves
// the input that caused it.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace tesk::fuzz {

// Folded results end here; a volatile store cannot be optimised away, and
// neither can anything that feeds it.
inline volatile std::uint64_t g_sink = 0;

inline void Fold(std::uint64_t value) {
  g_sink = g_sink * 1099511628211ull ^ value;  // FNV-style mix
}

inline void Fold(const wxString& text) {
  std::uint64_t h = text.length();
  for (const wxUniChar c : text) h = h * 31 + c.GetValue();
  Fold(h);
}

inline void Fold(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t h = size;
  for (std::size_t i = 0; i < size; ++i) h = h * 131 + bytes[i];
  Fold(h);
}

}  // namespace tesk::fuzz
