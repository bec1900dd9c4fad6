// SPDX-License-Identifier: MIT

// The dissector over a capture of the real traffic on the veth between the
// tool's namespace and the simulated units (run_capture.sh makes it and names
// it in TESK_DISSECTOR_CAPTURE): every datagram on the unit port decodes as
// its bytes say, and the capture holds every message type in both forms
// where a type has two.
#include "tests/dissector/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "protocol/catalogue.h"
#include "protocol/messages.h"
#include "tests/dissector/expected_fields.h"

namespace tesk::test {
namespace {

std::string Show(const DecodedFrame& frame, const std::string& name) {
  const auto all = frame.All(name);
  return all.empty() ? std::string() : all.front()->show;
}

TEST(DissectorCapture, EveryDatagramOfTheRealTrafficDecodesAsItsBytesSay) {
  const char* capture = std::getenv("TESK_DISSECTOR_CAPTURE");
  ASSERT_NE(capture, nullptr) << "run through run_capture.sh, which makes the capture";
  const std::string tshark = FindTshark();
  ASSERT_FALSE(tshark.empty()) << "tshark is not installed";
  char pattern[] = "/tmp/tesk-dissector.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string scratch = pattern;

  const Decoded decoded = DecodeWithTshark(tshark, TESK_DISSECTOR_SCRIPT, capture, scratch);
  std::filesystem::remove_all(scratch);
  ASSERT_TRUE(decoded.ran) << decoded.errors;
  EXPECT_EQ(decoded.errors, "");

  const std::string port = std::to_string(kUnitPort);
  std::map<std::uint16_t, std::set<std::size_t>> lengthsByType;
  std::set<std::string> directions;  // "type:from-unit" or "type:to-unit"
  int checked = 0;
  for (const DecodedFrame& frame : decoded.frames) {
    const auto payload = frame.All("udp.payload");
    if (payload.size() != 1) continue;
    if (Show(frame, "udp.srcport") != port && Show(frame, "udp.dstport") != port) continue;
    const Bytes bytes = FromHex(payload[0]->value);
    EXPECT_TRUE(IsValidMessage(bytes)) << "frame " << frame.number;
    EXPECT_EQ(CheckFrame(frame, bytes, payload[0]->pos), "") << "frame " << frame.number;
    const std::uint16_t type = ReadU16(bytes.data());
    lengthsByType[type].insert(bytes.size());
    ++checked;
    // The units answer from the unit port; the tool sends from any other.
    directions.insert(std::to_string(type) +
                      (Show(frame, "udp.srcport") == port ? ":from-unit" : ":to-unit"));
  }

  std::printf("%d datagrams of the unit port checked, of %zu frames\n", checked,
              decoded.frames.size());
  for (const MessageKind& kind : kCatalogue) {
    std::set<std::size_t> lengths{kind.length};
    if (kind.shortLength != 0) lengths.insert(kind.shortLength);
    EXPECT_EQ(lengthsByType[kind.type], lengths) << kind.name << ": not every form was captured";
    const std::string way = kind.direction == Direction::kUnitToProgram ? ":from-unit" : ":to-unit";
    EXPECT_EQ(directions.count(std::to_string(kind.type) + way), 1u)
        << kind.name << " never travels " << way;
  }
}

}  // namespace
}  // namespace tesk::test
