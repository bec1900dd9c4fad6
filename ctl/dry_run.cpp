// SPDX-License-Identifier: MIT

#include "ctl/dry_run.h"

#include <mutex>

#include "protocol/interfaces.h"
#include "protocol/transport.h"

namespace tesk::ctl {
namespace {

// The primitive is a plain function, so what it records has to live here.
std::mutex g_mutex;
std::vector<Captured> g_captured;

SendResult Record(const Datagram& d) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Captured c{d.address, d.port, d.broadcast, {}};
  if (d.data) c.bytes.assign(d.data, d.data + d.length);
  g_captured.push_back(std::move(c));
  return SendResult::kSent;
}

// A broadcast leaves once by each of the machine's interfaces, with the same
// bytes each time: a dry run shows the datagram once.
std::vector<InterfaceEntry> NoInterfaces() { return {}; }

}  // namespace

std::vector<Captured> CaptureSends(const std::function<void()>& send) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captured.clear();
  }
  {
    ScopedSendPrimitive scope(&Record);
    ScopedInterfaceLister interfaces(&NoInterfaces);
    send();
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::move(g_captured);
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
