// SPDX-License-Identifier: MIT

#include "ctl/outcome.h"

#include <cstdio>

#include "ctl/invocation.h"
#include "ctl/json_format.h"
#include "ctl/printable.h"

namespace tesk::ctl {
namespace {

// The name and the failure flag of a verdict sit in one row, so the text a person reads and the
// exit code a script sees come from the same place.
struct VerdictText {
  Verdict verdict;
  const char* name;
  bool failed;
};
constexpr VerdictText kVerdicts[] = {
    {Verdict::kSent, "sent", false},       {Verdict::kWouldSend, "would send", false},
    {Verdict::kApplied, "applied", false}, {Verdict::kNotApplied, "not applied", true},
    {Verdict::kRefused, "refused", true},  {Verdict::kNotAnswering, "not answering", true},
    {Verdict::kBack, "back", false},       {Verdict::kNotBack, "not back", true},
};

const VerdictText& TextOf(Verdict verdict) {
  for (const VerdictText& v : kVerdicts) {
    if (v.verdict == verdict) return v;
  }
  // Reached only by a verdict without a row in kVerdicts. It would read as "sent" and not count as
  // a failure, so a new Verdict needs its row there.
  return kVerdicts[0];
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// The detail after the name depends on the verdict: the differences for "not applied", the time
// for "back" when one was measured, and otherwise the reason if there is one. Two differences read
// as "not applied: server 1: asked A, unit has B; server 2: asked C, unit has D".
std::string Line(const UnitResult& r) {
  std::string line = VerdictName(r.verdict);
  if (r.verdict == Verdict::kNotApplied) {
    std::string list;
    for (const Difference& d : r.differences) {
      list += (list.empty() ? "" : "; ") + d.field + ": asked " + d.asked + ", unit has " + d.held;
    }
    line += ": " + list;
  } else if (r.verdict == Verdict::kBack && r.seconds) {
    line += " after " + Seconds(*r.seconds);
  } else if (!r.reason.empty()) {
    line += ": " + r.reason;
  }
  // The whole line is escaped at the end, because the differences and the reason may quote text
  // the unit sent.
  return Printable(line);
}

}  // namespace

const char* VerdictName(Verdict verdict) { return TextOf(verdict).name; }

bool Failed(Verdict verdict) { return TextOf(verdict).failed; }

// Fills in only the identity and the verdict; reason, differences, datagrams and seconds are left
// for the caller to set through the reference. Use it before the next Add, which may move the
// vector's elements and leave it dangling.
UnitResult& Results::Add(const FoundUnit& unit, Verdict verdict) {
  UnitResult r;
  r.mac = MacText(unit);
  r.hostName = HostNameText(unit);
  r.address = AddressText(unit.announce.address);
  r.verdict = verdict;
  m_results.push_back(std::move(r));
  return m_results.back();
}

std::string Results::Table() const {
  std::string out;
  for (const UnitResult& r : m_results) {
    const std::string label = r.mac + " " + Printable(r.hostName) + ": ";
    // A dry run gives one line per datagram in place of the verdict line, so a unit with no
    // captured datagrams gets no line here.
    if (r.verdict == Verdict::kWouldSend) {
      for (const Captured& d : r.datagrams)
        out += label + "would send " + DescribeDatagram(d) + "\n";
      continue;
    }
    out += label + Line(r) + "\n";
  }
  return out;
}

Json Results::Document() const {
  Json list = Json::array();
  for (const UnitResult& r : m_results) {
    Json o = Json::object();
    o["mac"] = r.mac;
    // The name goes in unescaped, unlike in Table, since the JSON writer does its own escaping.
    o["hostName"] = r.hostName;
    o["address"] = r.address;
    o["outcome"] = VerdictName(r.verdict);
    o["reason"] = r.reason.empty() ? Json() : Json(r.reason);
    Json differences = Json::array();
    for (const Difference& d : r.differences) {
      differences.push_back(Json{{"field", d.field}, {"asked", d.asked}, {"unit", d.held}});
    }
    o["notApplied"] = std::move(differences);
    Json datagrams = Json::array();
    for (const Captured& d : r.datagrams) {
      datagrams.push_back(Json{{"to", AddressText(d.address)},
                               {"port", d.port},
                               {"broadcast", d.broadcast},
                               {"length", d.bytes.size()},
                               {"hex", Hex(d.bytes)}});
    }
    o["datagrams"] = std::move(datagrams);
    o["seconds"] = r.seconds ? Json(*r.seconds) : Json();
    list.push_back(std::move(o));
  }
  Json doc = Json::object();
  doc["version"] = kJsonSchemaVersion;
  doc["command"] = m_command;
  doc["results"] = std::move(list);
  if (m_discovery) doc["discovery"] = DiscoveryObject(*m_discovery);
  return doc;
}

// One failed unit is enough for kExitUnitFailed. With no results at all the answer is kExitDone.
int Results::ExitCode() const {
  for (const UnitResult& r : m_results) {
    if (Failed(r.verdict)) return kExitUnitFailed;
  }
  return kExitDone;
}

}  // namespace tesk::ctl
