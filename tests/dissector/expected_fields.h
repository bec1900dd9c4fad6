// SPDX-License-Identifier: MIT

// What the dissector must show for a datagram, worked out from the wire
// layouts and the tool's own formatters, never from the dissector.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/dissector/capture.h"

namespace tesk::test {

// One occurrence of a field: its value as shown, optionally the text after
// the label, and optionally where its bytes lie (offset into the datagram).
struct FieldExpectation {
  std::string show;
  std::optional<std::string> shown;
  long offset = -1;
  long size = -1;
};

struct FrameExpectation {
  // Every occurrence of each field named here, in tree order; an empty list
  // means the field must not appear at all.
  std::map<std::string, std::vector<FieldExpectation>> fields;
  std::vector<std::string> infoParts;  // texts the info column must contain
  bool valid = true;                   // type and length agree, so the message is decoded
};

// Whether the message type and length agree, as the message catalogue gives
// them: what the listener accepts, and the length each command is sent with.
bool IsValidMessage(const Bytes& payload);

FrameExpectation ExpectedFields(const Bytes& payload);

// Checks one decoded frame whose UDP payload starts at `base` in the frame.
// Empty when everything holds; otherwise one line per fault.
std::string CheckFrame(const DecodedFrame& frame, const Bytes& payload, long base);

}  // namespace tesk::test
