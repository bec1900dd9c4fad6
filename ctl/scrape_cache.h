// SPDX-License-Identifier: MIT

// One scan shared by every scrape that asks while it runs, and made no more
// often than a minimum interval, so that however often (and however many)
// scrapers ask, the plant's network sees one discovery and one round of
// status questions at a time, and no more than one an interval.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tesk::ctl {

struct Scraped {
  bool ok = false;   // false: the scan could not be made; `body` says why
  std::string body;  // the exposition, or the fault
};

class ScrapeCache {
 public:
  using Clock = std::chrono::steady_clock;

  // `scan` is called on the thread of the scrape that starts it, one call at
  // a time. `now` is the clock the interval is measured on.
  ScrapeCache(std::function<Scraped()> scan, std::chrono::milliseconds minInterval,
              std::function<Clock::time_point()> now = &Clock::now);

  // The result of the scan running now, waited for; else of the last scan
  // when it started less than the minimum interval ago; else of a new scan.
  Scraped Get();

  std::uint64_t Scans() const;  // scans made so far
  std::size_t Waiting() const;  // scrapes waiting for a scan that runs

 private:
  std::function<Scraped()> m_scan;
  std::chrono::milliseconds m_minInterval;
  std::function<Clock::time_point()> m_now;
  mutable std::mutex m_mutex;
  std::condition_variable m_finished;
  bool m_running = false;
  std::uint64_t m_scans = 0;
  std::size_t m_waiting = 0;
  std::optional<Clock::time_point> m_startedAt;  // of the last scan
  Scraped m_last;
};

}  // namespace tesk::ctl
