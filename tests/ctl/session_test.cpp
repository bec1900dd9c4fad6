// SPDX-License-Identifier: MIT

// teskctl's receiving socket, on a port of its own on loopback.
#include "ctl/session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/support/free_port.h"
#include "tests/support/loopback_socket.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::ctl {
namespace {

// A look at what waits, on a socket a flood never lets run empty: each
// announce taken brings another, so only the look's own bound can end it.
// Far past that bound the flood stops, so that a look without a bound ends
// too, and fails here rather than hangs.
TEST(Session, ALookAtWhatWaitsEndsThoughAFloodNeverLetsTheSocketRunEmpty) {
  struct Case {
    const char* look;
    bool (*drain)(Session&, const Session::Take&);
  };
  const Case cases[] = {
      {"Drain", [](Session& s, const Session::Take& take) { return s.Drain(take); }},
      {"DrainUntil",
       [](Session& s, const Session::Take& take) {
         return s.DrainUntil(Clock::now() + std::chrono::milliseconds(20), take);
       }},
  };
  constexpr std::size_t kInFlight = 32;
  constexpr std::size_t kFloodEnds = 500'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    const std::uint16_t port = test::FreeUdpPort();
    ASSERT_NE(port, 0);
    Session::OpenError error = Session::OpenError::kNone;
    std::string detail;
    const std::unique_ptr<Session> session = Session::Open(&error, &detail, port);
    ASSERT_NE(session, nullptr) << detail;

    const test::LoopbackSocket sender;
    ASSERT_TRUE(sender.Bound());
    const unitwire::Bytes announce = unitwire::AnnounceBytes({});
    const auto send = [&] { return sender.SendTo(port, announce); };
    for (std::size_t n = 0; n < kInFlight; ++n) ASSERT_TRUE(send());

    std::size_t taken = 0;
    const bool stopped = c.drain(*session, [&](const Received&) {
      if (++taken < kFloodEnds) send();
      return false;
    });
    EXPECT_FALSE(stopped);
    EXPECT_GT(taken, kInFlight) << "the flood was not under way";
    EXPECT_LT(taken, kFloodEnds) << "the look went on until the flood stopped";
  }
}

}  // namespace
}  // namespace tesk::ctl
