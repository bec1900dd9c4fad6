// SPDX-License-Identifier: MIT

// Captures for the dissector's tests: writing them, and reading back what
// tshark makes of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tesk::test {

using Bytes = std::vector<std::uint8_t>;

// One UDP datagram of a crafted capture.
struct CapturedDatagram {
  std::uint32_t source;       // IPv4 address as held, network order
  std::uint32_t destination;  // likewise
  std::uint16_t sourcePort;
  std::uint16_t destinationPort;
  Bytes payload;
};

// Writes a classic pcap file of raw IPv4 frames, one per datagram. False
// when the file cannot be written.
bool WritePcap(const std::string& path, const std::vector<CapturedDatagram>& datagrams);

// One field of tshark's detailed output: its filter name, the value as shown
// ("show"), the whole label ("showname"), and where its bytes lie in the frame.
struct ShownField {
  std::string name;
  std::string show;
  std::string showname;
  std::string value;  // the field's bytes in hexadecimal
  long pos = -1;
  long size = -1;
};

// One frame as tshark decoded it, its fields in the order of the tree.
struct DecodedFrame {
  long number = 0;
  std::vector<ShownField> fields;
  std::string info;  // the info column

  // Every field of that name, in order.
  std::vector<const ShownField*> All(const std::string& name) const;
};

struct Decoded {
  std::vector<DecodedFrame> frames;
  std::string errors;  // what tshark wrote to its standard error, besides its notices
  bool ran = false;    // tshark started and ended normally
};

// The tshark on this machine, or empty when there is none.
std::string FindTshark();

// Runs tshark with the dissector on a capture and reads its detailed output
// and its info column.
Decoded DecodeWithTshark(const std::string& tshark, const std::string& script,
                         const std::string& capture, const std::string& scratch);

// The bytes of a "value" attribute (hexadecimal digits).
Bytes FromHex(const std::string& hex);

}  // namespace tesk::test
