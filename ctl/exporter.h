// SPDX-License-Identifier: MIT

// teskctl exporter: the metrics served over HTTP for Prometheus to scrape.
// GET /metrics is answered from a ScrapeCache; every other request is
// refused, and the server's own limits keep a malformed or oversized
// request from holding it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "ctl/scrape_cache.h"

namespace tesk::ctl {

struct Listen {
  std::string address = "127.0.0.1";  // only this machine, unless the operator opens it
  std::uint16_t port = 9732;
};

// "ADDRESS:PORT" or "PORT"; empty with `error` set when it is neither.
std::optional<Listen> ParseListen(const std::string& text, std::string* error);

// The limits the server holds every connection to.
constexpr std::size_t kMaxRequestBody = 4096;
constexpr auto kReadTimeout = std::chrono::seconds(5);
constexpr auto kWriteTimeout = std::chrono::seconds(20);
constexpr std::size_t kServerThreads = 8;

// Serves until SIGTERM or SIGINT (0), or until the address cannot be bound
// (1, said on `err`).
int ServeMetrics(const Listen& listen, ScrapeCache& cache, std::ostream& err);

}  // namespace tesk::ctl
