// SPDX-License-Identifier: MIT

#include "ctl/dry_run.h"

#include "protocol/send_recorder.h"

namespace tesk::ctl {

std::vector<Captured> CaptureSends(const std::function<void()>& send) {
  // A broadcast leaves once by each of the machine's interfaces, with the
  // same bytes each time: a dry run hides them and shows the datagram once.
  SendRecorder recorder(SendRecorder::Interfaces::kHidden);
  send();
  std::vector<Captured> captured;
  for (RecordedSend& d : recorder.Take()) {
    captured.push_back(Captured{d.address, d.port, d.broadcast, std::move(d.bytes)});
  }
  return captured;
}

std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

std::string DescribeDatagram(const Captured& d) {
  return "to " + AddressText(d.address) + " port " + std::to_string(d.port) + ", " +
         std::to_string(d.bytes.size()) + " bytes" + (d.broadcast ? ", broadcast" : "") + ": " +
         Hex(d.bytes);
}

}  // namespace tesk::ctl
