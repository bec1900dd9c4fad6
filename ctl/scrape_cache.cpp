// SPDX-License-Identifier: MIT

#include "ctl/scrape_cache.h"

#include <exception>

namespace tesk::ctl {

// Shares one scan among concurrent callers of Get(): the first runs it with the mutex released,
// and the others wait on the condition variable for the stored result. The mutex guards the
// counters, flags and result.
ScrapeCache::ScrapeCache(std::function<Scraped()> scan, std::chrono::milliseconds minInterval,
                         std::function<Clock::time_point()> now)
    : m_scan(std::move(scan)), m_minInterval(minInterval), m_now(std::move(now)) {}

Scraped ScrapeCache::Get() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_running) {
    const std::uint64_t running = m_scans;
    ++m_waiting;
    // The count lets a waiter leave even if it wakes after a further scan has set m_running again.
    m_finished.wait(lock, [&] { return m_scans != running || !m_running; });
    --m_waiting;
    return m_last;
  }
  // Measured from the start of the last scan, so that a slow scan does not
  // stretch the interval a scraper sees.
  const Clock::time_point now = m_now();
  if (m_startedAt && now - *m_startedAt < m_minInterval) return m_last;
  m_running = true;
  m_startedAt = now;
  lock.unlock();
  Scraped result;
  try {
    result = m_scan();
  } catch (const std::exception& e) {
    // A failure is stored like a result, so it too is served until the interval has passed.
    result = {false, std::string("the scan failed: ") + e.what()};
  }
  lock.lock();
  m_last = result;
  ++m_scans;
  m_running = false;
  m_finished.notify_all();
  return result;
}

std::uint64_t ScrapeCache::Scans() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_scans;
}

std::size_t ScrapeCache::Waiting() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_waiting;
}

}  // namespace tesk::ctl
