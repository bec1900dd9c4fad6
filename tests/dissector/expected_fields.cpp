// SPDX-License-Identifier: MIT

#include "tests/dissector/expected_fields.h"

#include <cstdio>

#include "protocol/announce.h"
#include "protocol/catalogue.h"
#include "protocol/messages.h"
#include "protocol/status_reply.h"
#include "tools/unitwire/unit_commands.h"
#include "units/format.h"
#include "units/zone_catalogue.h"

namespace tesk::test {
namespace {

using unitwire::SetNetworkFields;
using unitwire::SetNtpFields;

// Expert info severities as tshark reports them.
constexpr long kSeverityWarn = 0x00600000;
// CheckFrame treats this level and anything above it as a fault, whether or not the datagram is
// well formed.
constexpr long kSeverityError = 0x00800000;

// The format must take exactly one unsigned value. Output beyond 31 characters would be cut, which
// the short formats used here never reach.
std::string Printf(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
std::string Dec(long value) { return std::to_string(value); }
// The hex helpers pad to the full width of the field, so 5 becomes 0x05, 0x0005 or 0x00000005.
// Values are compared as text, so the padding matters.
std::string Hex8(unsigned v) { return Printf("0x%02x", v); }
std::string Hex16(unsigned v) { return Printf("0x%04x", v); }
std::string Hex32(unsigned v) { return Printf("0x%08x", v); }
std::string Bool(bool b) { return b ? "1" : "0"; }

// The window pads some names with spaces so that its lines align; a filter
// value carries none.
std::string Trimmed(const wxString& text) {
  std::string s = text.ToStdString();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 0x7F may be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// A coded value shown with its name, "NAME (code)".
std::string Named(const std::string& name, unsigned code) {
  return name + " (" + std::to_string(code) + ")";
}

// 8-bit text, each byte one character, as UTF-8.
std::string Latin1(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      // A byte from 0x80 up becomes two: 0xC9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x09 = 0x89, the
      // UTF-8 form of U+00C9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

// Bytes as hexadecimal pairs: "%02x" joined by colons as tshark shows a
// bytes field, or "%02X" run together as the info column names a unit.
std::string HexBytes(const std::uint8_t* bytes, std::size_t length, const char* format,
                     const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0) out += separator;
    out += Printf(format, bytes[i]);
  }
  return out;
}

// Collects the expectation for one datagram while the Expect functions walk its layout. It does no
// bounds checks when reading the payload, so the decoding calls may be made only after
// IsValidMessage has accepted the length.
class Builder {
 public:
  explicit Builder(const Bytes& payload) : m_p(payload) {}

  // Calls with the same name append to one list, so repeated fields such as those of servers and
  // zones must be added in the order the tree shows them. An offset of -1 tells CheckFrame to
  // leave the position unchecked.
  void Field(const std::string& name, std::string show, long offset, long size,
             std::optional<std::string> shown = std::nullopt) {
    m_e.fields[name].push_back({std::move(show), std::move(shown), offset, size});
  }
  // Indexing the map creates an empty list, which CheckFrame reads as zero occurrences wanted. An
  // existing list is not cleared, so calling this first and Field afterwards for the same name is
  // fine.
  void Absent(const std::string& name) { m_e.fields[name]; }
  void Info(std::string part) { m_e.infoParts.push_back(std::move(part)); }

  // A text of up to `size` bytes that ends at the first NUL; an empty one
  // spans its whole field of `whole` bytes.
  void Text(const std::string& name, std::size_t offset, std::size_t size, std::size_t whole,
            bool eightBit) {
    // The size limit is tested before the byte is read, so a text that fills its field without a
    // NUL stops at the field's end.
    std::size_t n = 0;
    while (n < size && m_p[offset + n] != 0) ++n;
    const std::string text = eightBit ? Latin1(&m_p[offset], n)
                                      : std::string(m_p.begin() + offset, m_p.begin() + offset + n);
    // The span covers the text alone: CLOCK1 covers six bytes, while an empty name covers all of
    // its field.
    Field(name, text, static_cast<long>(offset), static_cast<long>(n == 0 ? whole : n));
  }
  void Address(const std::string& name, std::size_t offset) {
    Field(name, FormatAddress(ReadAddress(&m_p[offset])).ToStdString(), static_cast<long>(offset),
          4);
  }
  // The id is expected as one field and again as three 32-bit words over the same bytes, at
  // offsets 0, 4 and 8 from its start. The info column must name it too, in capitals without
  // separators.
  void UnitId(std::size_t offset) {
    Field("tesk.unit_id", HexBytes(&m_p[offset], header::kUnitIdSize, "%02x", ":"),
          static_cast<long>(offset), header::kUnitIdSize);
    for (int w = 0; w < 3; ++w) {
      const std::size_t at = offset + 4 * w;
      Field("tesk.unit_id.word" + std::to_string(w + 1), Hex32(ReadU32(&m_p[at])),
            static_cast<long>(at), 4);
    }
    Info(HexBytes(&m_p[offset], header::kUnitIdSize, "%02X", ""));
  }

  // Moves the collected expectation out, so it has to be the last call on a builder.
  FrameExpectation Take() { return std::move(m_e); }

 private:
  // Only a reference is kept: the payload must outlive the builder.
  const Bytes& m_p;
  FrameExpectation m_e;
};

void ExpectAnnounce(Builder& b, const Bytes& p) {
  const bool shortForm = p.size() == kAnnounceShortSize;
  // The copy fits because the length has been checked against the catalogue. The zeros behind a
  // short announce let the one decoder for the long form read both.
  Bytes block(kAnnounceSize, 0);  // the short form is the long form's head
  std::copy(p.begin(), p.end(), block.begin());
  // The result is dereferenced without a test, which relies on the block having the long form's
  // exact size.
  const AnnounceInfo a = *DecodeAnnounce(block.data(), block.size());
  b.Field("tesk.announce.short_form", Bool(shortForm), -1, -1);
  b.Absent("tesk.announce.short");  // the note that flags the short form
  // The list starts out empty, so the long form wants no such note and the short form exactly one.
  if (shortForm) b.Field("tesk.announce.short", std::string(), -1, -1);
  b.Field("tesk.announce.mac", Lower(FormatMac(a.mac.data()).ToStdString()), announce::kMac,
          announce::kMacSize);
  b.Text("tesk.announce.host_name", announce::kHostName, announce::kHostNameSize,
         announce::kHostNameSize, true);
  b.Address("tesk.announce.address", announce::kAddress);
  b.Address("tesk.announce.subnet", announce::kSubnet);
  b.Address("tesk.announce.gateway", announce::kGateway);
  b.UnitId(announce::kUnitId);
  b.Field("tesk.announce.device_type", Lower(FormatDeviceType(a.deviceType).ToStdString()),
          announce::kDeviceType, 4);
  // Class, variant, model and the display flag are all derived from the same four bytes, so each
  // covers the whole word. For 0x00020408 the class shows as 2 and the variant as 0x00000408.
  b.Field("tesk.announce.device_class", Dec((a.deviceType >> 16) & 0xFF), announce::kDeviceType, 4);
  b.Field("tesk.announce.device_variant", Hex32(a.deviceType & 0xFFFF), announce::kDeviceType, 4);
  b.Field("tesk.announce.model", Trimmed(ModelLabel(a.deviceType)), announce::kDeviceType, 4);
  b.Field("tesk.announce.zone_display", Bool(IsZoneDisplay(a.deviceType)), announce::kDeviceType,
          4);
  const std::pair<const char*, std::size_t> versions[] = {
      {"tesk.announce.bootloader_version", announce::kBootloaderVersion},
      {"tesk.announce.software_version", announce::kSoftwareVersion},
      {"tesk.announce.zone_version", announce::kTimeZoneVersion}};
  // The decoded block holds zeros for these fields in the short form, but the datagram does not
  // contain them, so they must not be shown at all.
  if (shortForm) {
    for (const auto& [name, offset] : versions) b.Absent(name);
    b.Absent("tesk.announce.ip_mode");
  } else {
    for (const auto& [name, offset] : versions) {
      const std::uint16_t v = ReadU16(&p[offset]);
      b.Field(name, Hex16(v), static_cast<long>(offset), 2, FormatVersion(v).ToStdString());
    }
    // The value shown is the bare code, while the text after the label has the name, which depends
    // on the software version as well.
    b.Field("tesk.announce.ip_mode", Dec(a.ipMode), announce::kIpMode, 1,
            Named(IpModeName(a.ipMode, a.softwareVersion).ToStdString(), a.ipMode));
  }
  // The info column takes the formatter's text unchanged; the MAC field above is compared in lower
  // case.
  b.Info(FormatMac(a.mac.data()).ToStdString());
  // The host name may fill its array without a NUL, so the scan is bounded. An empty name adds an
  // empty part, which any info text contains.
  std::size_t nameLength = 0;
  while (nameLength < announce::kHostNameSize && a.hostName[nameLength] != 0) ++nameLength;
  b.Info(Latin1(a.hostName.data(), nameLength));
}

void ExpectStatus(Builder& b, const Bytes& p) {
  // Dereferencing is sound only because ExpectedFields has already matched the length to the type;
  // the same holds for the other decoders.
  const StatusInfo s = *DecodeStatus(p.data(), p.size());
  b.Field("tesk.status.sync_source", Dec(s.syncSource), status::kSyncSource, 1,
          Named(SyncSourceName(s.syncSource).ToStdString(), s.syncSource));
  b.Field("tesk.status.locked", Dec(s.locked), status::kLocked, 1,
          Named(LockedText(s.locked).ToStdString(), s.locked));
  // Every server adds one entry to each list, so entry k of a field belongs to server k. Names
  // that are padded for the window are trimmed before the code is appended.
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    const long at = static_cast<long>(status::ServerOffset(k));
    const NtpServerInfo& n = s.servers[k];
    // Servers are numbered from 1 in the tree, and this parent item spans the server's whole
    // entry.
    b.Field("tesk.status.ntp", Dec(static_cast<long>(k) + 1), at, status::kServerSize);
    b.Field("tesk.status.ntp.mode", Dec(n.addressMode), at + status::kServerAddressMode, 1,
            Named(Trimmed(NtpAddressModeName(n.addressMode)), n.addressMode));
    b.Field("tesk.status.ntp.enabled", Dec(n.enabled), at + status::kServerEnabled, 1,
            Named(Trimmed(EnabledText(n.enabled)), n.enabled));
    b.Field("tesk.status.ntp.status", Hex8(n.status), at + status::kServerStatus, 1,
            FormatStatusByte(n.status).ToStdString());
    b.Field("tesk.status.ntp.lock", Dec(n.lockState), at + status::kServerLockState, 1,
            Named(LockStateName(n.lockState).ToStdString(), n.lockState));
    b.Address("tesk.status.ntp.address", static_cast<std::size_t>(at) + status::kServerAddress);
  }
  b.Info(SyncSourceName(s.syncSource).ToStdString());
}

void ExpectSetNetwork(Builder& b, const Bytes& p) {
  const SetNetworkFields n = *unitwire::DecodeSetNetwork(p.data(), p.size());
  // The mode takes four bytes here, against one byte in an announce.
  b.Field("tesk.set_network.ip_mode", Dec(n.ipMode), set_network::kIpMode, 4);
  b.Address("tesk.set_network.address", set_network::kAddress);
  b.Address("tesk.set_network.subnet", set_network::kSubnet);
  b.Address("tesk.set_network.gateway", set_network::kGateway);
  // The host name is compared as raw bytes here, without the conversion to UTF-8 that an
  // announce's name gets.
  b.Text("tesk.set_network.host_name", set_network::kHostName, set_network::kHostNameSize,
         set_network::kHostNameSize, false);
}

void ExpectSetNtp(Builder& b, const Bytes& p) {
  const SetNtpFields n = *unitwire::DecodeSetNtp(p.data(), p.size());
  // An entry of the set command is checked for mode, enabled and address; unlike a status reply it
  // has no status byte or lock state.
  for (std::size_t k = 0; k < set_ntp::kEntryCount; ++k) {
    const long at = static_cast<long>(set_ntp::EntryOffset(k));
    b.Field("tesk.set_ntp.server", Dec(static_cast<long>(k) + 1), at, set_ntp::kEntrySize);
    b.Field("tesk.set_ntp.mode", Dec(n[k].addressMode), at + set_ntp::kEntryAddressMode, 1,
            Named(Trimmed(NtpAddressModeName(n[k].addressMode)), n[k].addressMode));
    b.Field("tesk.set_ntp.enabled", Dec(n[k].enabled), at + set_ntp::kEntryEnabled, 1,
            Named(Trimmed(EnabledText(n[k].enabled)), n[k].enabled));
    b.Address("tesk.set_ntp.address", static_cast<std::size_t>(at) + set_ntp::kEntryAddress);
  }
}

// Serves both the unit's reply and the set command: only the long form has a page count and a hold
// time, and only a reply shows zones per page. The catalogue is static, so it is built once, on
// the first call.
void ExpectZones(Builder& b, const Bytes& p, bool longForm, bool reply) {
  static const wxArrayString catalogue = BuildZoneCatalogue();
  b.Field("tesk.zones.long_form", Bool(longForm), -1, -1);
  // A note for every value that the tool replaces or cuts down on loading.
  int replaced = 0;
  if (longForm) {
    const unsigned pages = p[zones::kPageCount] & zones::kPageCountMask;
    const unsigned hold = p[zones::kHoldTime];
    b.Field("tesk.zones.page_count", Dec(pages), zones::kPageCount, 1);
    b.Field("tesk.zones.hold_time", Dec(hold), zones::kHoldTime, 1);
    // Each comparison adds 0 or 1, so a value out of range wants one note. The page count is
    // judged after masking, the hold time as the whole byte.
    replaced += pages < zones::kMinPageCount || pages > zones::kMaxPageCount;
    replaced += hold < zones::kMinHoldTime || hold > zones::kMaxHoldTime;
  } else {
    b.Absent("tesk.zones.page_count");
    b.Absent("tesk.zones.hold_time");
  }
  if (reply) {
    // The byte holds the number less one: a masked value of 8 shows as 9.
    b.Field("tesk.zones.zones_per_page",
            Dec((p[zones::kZonesPerPage] & zones::kZonesPerPageMask) + 1), zones::kZonesPerPage, 1);
  } else {
    b.Absent("tesk.zones.zones_per_page");
  }
  const std::size_t count = longForm ? zones::kLongCount : zones::kShortCount;
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t at = zones::EntryOffset(j);
    const std::uint8_t location = p[at + zones::kEntryLocation];
    const std::uint8_t flags = p[at + zones::kEntryFlags];
    const std::uint8_t rawLength = p[at + zones::kEntryLegendLength];
    // The remainder decides how many legend bytes are read, while the raw byte is what the length
    // field shows and what is judged below.
    const std::size_t length = rawLength % zones::kLegendLengthModulus;
    // A catalogue label opens with its two-digit code and " - ".
    const std::string name = location < kZoneCatalogueSize
                                 ? catalogue[location].ToStdString().substr(5)
                                 : std::string("Not in the catalogue");
    // Each zone adds one entry to every list below, so the order of the loop is the order the tree
    // must have. Numbering starts at 1.
    b.Field("tesk.zone", Dec(static_cast<long>(j) + 1), static_cast<long>(at), zones::kEntrySize);
    b.Field("tesk.zone.location", Dec(location), static_cast<long>(at + zones::kEntryLocation), 1,
            Named(name, location));
    b.Field("tesk.zone.flags", Hex8(flags), static_cast<long>(at + zones::kEntryFlags), 1);
    b.Field("tesk.zone.flags.calendar", Bool(flags & zones::kCalendarFlag),
            static_cast<long>(at + zones::kEntryFlags), 1);
    b.Field("tesk.zone.legend_length", Dec(rawLength),
            static_cast<long>(at + zones::kEntryLegendLength), 1);
    // A legend is text: a NUL among its bytes ends it early.
    b.Text("tesk.zone.legend", at + zones::kEntryLegend, length, zones::kLegendFieldSize, true);
    // Location and length count separately, so one zone can call for two notes.
    replaced += location >= kZoneCatalogueSize;
    replaced += rawLength > zones::kLegendMaxLength;
  }
  // With nothing replaced the list stays empty and a single note would be a fault; otherwise the
  // number of notes must match exactly.
  b.Absent("tesk.replaced");
  for (int i = 0; i < replaced; ++i) b.Field("tesk.replaced", std::string(), -1, -1);
}

}  // namespace

bool IsValidMessage(const Bytes& payload) {
  // The type takes two bytes, so it cannot be read from anything shorter.
  if (payload.size() < 2) return false;
  const MessageKind* kind = FindMessage(ReadU16(&payload[kTypeOffset]));
  // A shortLength of zero marks a type with a single form. An unknown type has no catalogue entry
  // and is refused at any length.
  return kind != nullptr && (payload.size() == kind->length ||
                             (kind->shortLength != 0 && payload.size() == kind->shortLength));
}

// Settles first whether type and length agree, because the Expect functions read at fixed offsets
// without checking them. Only then does it choose by type what must appear.
FrameExpectation ExpectedFields(const Bytes& p) {
  Builder b(p);
  if (!IsValidMessage(p)) {
    // A one-byte datagram has no complete type, so no type field is asked for.
    if (p.size() >= 2) b.Field("tesk.type", Dec(ReadU16(&p[kTypeOffset])), kTypeOffset, 2);
    // A malformed datagram must be shown as one data item over all its bytes.
    b.Field("tesk.data", std::string(), 0, static_cast<long>(p.size()));
    FrameExpectation e = b.Take();
    // Makes CheckFrame demand a warning instead of forbidding one.
    e.valid = false;
    e.fields["tesk.data"].front().show.clear();
    return e;
  }
  const std::uint16_t type = ReadU16(&p[kTypeOffset]);
  b.Field("tesk.type", Dec(type), kTypeOffset, 2);
  b.Absent("tesk.data");
  switch (type) {
    case MSG_ANNOUNCE:
      // The announce adds the unit id itself, since it carries it at its own offset and not at
      // that of the command header.
      ExpectAnnounce(b, p);
      break;
    case MSG_DISCOVER:
      b.Absent("tesk.unit_id");
      break;
    case MSG_STATUS:
      ExpectStatus(b, p);
      break;
    case MSG_ZONE_TABLE:
    case MSG_ZONE_TABLE_LONG:
      b.Absent("tesk.unit_id");
      ExpectZones(b, p, type == MSG_ZONE_TABLE_LONG, true);
      break;
    default:  // every other type is a command to one unit
      // Short commands need nothing beyond the type and this id; the set commands add their own
      // fields after it.
      b.UnitId(header::kUnitIdOffset);
      if (type == MSG_SET_NETWORK) ExpectSetNetwork(b, p);
      if (type == MSG_SET_NTP) ExpectSetNtp(b, p);
      if (type == MSG_SET_ZONES || type == MSG_SET_ZONES_LONG)
        ExpectZones(b, p, type == MSG_SET_ZONES_LONG, false);
      break;
  }
  return b.Take();
}

// Compares the fields that the expectation names, then goes over all shown fields for errors,
// warnings and positions, and last looks at the info column. Faults are gathered rather than
// ending the check at the first. A field the expectation does not name is not counted, so a new
// one must be added to ExpectedFields to be tested.
std::string CheckFrame(const DecodedFrame& frame, const Bytes& payload, long base) {
  const FrameExpectation expected = ExpectedFields(payload);
  std::string faults;
  auto fault = [&](const std::string& what) { faults += "  " + what + "\n"; };

  for (const auto& [name, wanted] : expected.fields) {
    const std::vector<const ShownField*> got = frame.All(name);
    if (got.size() != wanted.size()) {
      fault(name + ": " + std::to_string(got.size()) + " shown, " + std::to_string(wanted.size()) +
            " expected");
      // With differing counts the entries cannot be paired by index, so one line on the count
      // stands for the whole field.
      continue;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      const ShownField& g = *got[i];
      const FieldExpectation& w = wanted[i];
      const std::string which = name + "[" + std::to_string(i) + "]";
      // The bytes field's "show" is its bytes; its place says enough.
      if (name != "tesk.data" && g.show != w.show)
        fault(which + " shows \"" + g.show + "\", expected \"" + w.show + "\"");
      if (w.shown) {
        // Only the part behind the first ": " is compared, so "Mode: NAME (1)" is judged as "NAME
        // (1)". A text without that separator is taken whole.
        const std::size_t colon = g.showname.find(": ");
        const std::string text =
            colon == std::string::npos ? g.showname : g.showname.substr(colon + 2);
        if (text != *w.shown)
          fault(which + " reads \"" + text + "\", expected \"" + *w.shown + "\"");
      }
      // Positions from tshark count from the start of the frame, expected offsets from the start
      // of the datagram, hence the base. A negative offset marks a value with no bytes of its own
      // to check.
      if (w.offset >= 0 && (g.pos != base + w.offset || g.size != w.size))
        fault(which + " covers bytes " + std::to_string(g.pos - base) + "+" +
              std::to_string(g.size) + ", expected " + std::to_string(w.offset) + "+" +
              std::to_string(w.size));
    }
  }

  bool warned = false;
  for (const ShownField& f : frame.fields) {
    if (f.name == "_ws.lua.error") fault("Lua error: " + f.showname);
    if (f.name == "_ws.expert.severity") {
      // The severity arrives as decimal text: a warning, 0x00600000, reads 6291456. Levels below
      // it match neither test, so they count neither as a warning nor as an error.
      const long severity = std::strtol(f.show.c_str(), nullptr, 10);
      if (severity >= kSeverityError) fault("expert error: " + f.showname);
      if (severity == kSeverityWarn) warned = true;
    }
    // No field reaches outside the datagram.
    if (f.name.rfind("tesk.", 0) == 0 && f.size > 0 &&
        (f.pos < base || f.pos + f.size > base + static_cast<long>(payload.size())))
      fault(f.name + " lies outside the datagram");
  }
  // The two checks mirror each other: a well-formed message must bring no warning, and a malformed
  // datagram at least one.
  if (expected.valid && warned) fault("a warning on a well-formed message");
  if (!expected.valid && !warned) fault("no warning on a malformed datagram");
  // This field is wanted exactly once whatever the type or length, so a frame that the dissector
  // never saw fails here.
  if (frame.All("tesk.length").size() != 1) fault("the frame was not given to the dissector");

  for (const std::string& part : expected.infoParts) {
    // Parts may stand anywhere in the column and in any order.
    if (frame.info.find(part) == std::string::npos)
      fault("info column \"" + frame.info + "\" lacks \"" + part + "\"");
  }
  return faults;
}

}  // namespace tesk::test
