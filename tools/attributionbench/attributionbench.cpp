// SPDX-License-Identifier: MIT

// How long teskctl takes to attribute a round of status replies to the units
// found, with no network: a fleet of units with addresses of their own is
// asked in one round, and every unit's reply, in an order unlike the
// fleet's, is given to the attribution as it would arrive.
//
//   tesk_attributionbench [--units N] [--repeat K]
//
// Prints one line per way of attributing, with the fastest of K runs in
// milliseconds: "rounds" plans the rounds (QueryRounds), "round" builds one
// RoundAttribution and asks it for every reply, "per-reply" asks Attribute
// for every reply as a single question. Exits 1 when a reply goes to the
// wrong unit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ctl/attribution.h"
#include "ctl/found_unit.h"

namespace {

using Clock = std::chrono::steady_clock;
using tesk::ctl::FoundUnit;

struct Options {
  std::size_t units = 20000;
  int repeat = 5;
  bool perReply = true;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--units" && i + 1 < argc) {
      o.units = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--repeat" && i + 1 < argc) {
      o.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-per-reply") {
      o.perReply = false;
    } else {
      std::fprintf(stderr,
                   "usage: tesk_attributionbench [--units N] [--repeat K] [--no-per-reply]\n");
      std::exit(2);
    }
  }
  return o;
}

// 10.a.b.c, one address per unit, as held (network order in memory).
std::uint32_t AddressOf(std::size_t i) {
  const std::uint32_t n = static_cast<std::uint32_t>(i + 1);
  const std::uint8_t octets[4] = {10, static_cast<std::uint8_t>(n >> 16),
                                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  std::uint32_t address;
  std::memcpy(&address, octets, sizeof address);
  return address;
}

// The fastest of `repeat` runs of `run`, in milliseconds.
double Fastest(int repeat, const std::function<void()>& run) {
  double best = 0;
  for (int k = 0; k < repeat; ++k) {
    const auto start = Clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (k == 0 || ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  std::vector<FoundUnit> units(o.units);
  std::vector<std::size_t> all(o.units);
  for (std::size_t i = 0; i < o.units; ++i) {
    units[i].announce.address = AddressOf(i);
    all[i] = i;
  }
  // Replies arrive in an order of their own: every seventh unit first, and
  // so on, rather than the order in which they were asked.
  std::vector<std::size_t> arrival = all;
  std::stable_sort(arrival.begin(), arrival.end(),
                   [](std::size_t a, std::size_t b) { return a % 7 < b % 7; });

  int code = 0;
  std::vector<std::vector<std::size_t>> rounds;
  const double planMs = Fastest(o.repeat, [&] { rounds = tesk::ctl::QueryRounds(units, all); });
  if (rounds.size() != 1 || rounds[0].size() != o.units) {
    std::fprintf(stderr, "tesk_attributionbench: the units were not asked in one round\n");
    return 1;
  }
  std::printf("{\"units\":%zu,\"way\":\"rounds\",\"ms\":%.3f}\n", o.units, planMs);

  std::size_t wrong = 0;
  const double roundMs = Fastest(o.repeat, [&] {
    const tesk::ctl::AddressBook book(units);
    const tesk::ctl::RoundAttribution round(units, book, rounds[0]);
    for (std::size_t i : arrival) wrong += round.Owner(units[i].announce.address) != i;
  });
  std::printf("{\"units\":%zu,\"way\":\"round\",\"ms\":%.3f}\n", o.units, roundMs);

  if (o.perReply) {
    const double perReplyMs = Fastest(o.repeat, [&] {
      for (std::size_t i : arrival) {
        wrong += tesk::ctl::Attribute(units, rounds[0], units[i].announce.address) != i;
      }
    });
    std::printf("{\"units\":%zu,\"way\":\"per-reply\",\"ms\":%.3f}\n", o.units, perReplyMs);
  }
  if (wrong != 0) {
    std::fprintf(stderr, "tesk_attributionbench: %zu replies went to the wrong unit\n", wrong);
    code = 1;
  }
  return code;
}
