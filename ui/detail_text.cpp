// SPDX-License-Identifier: MIT

#include "ui/detail_text.h"

#include <wx/translation.h>

#include <cstdint>

#include "protocol/messages.h"
#include "units/clock_node.h"
#include "units/format.h"

namespace tesk {
namespace {

// A caption, the tab that separates it from its value, the value and the
// line end. The captions carry their own, uneven, trailing spaces: they are
// what the operator has always seen and are kept exactly. A translation
// carries the spaces that line its own captions' values up.
wxString Line(const char* caption, const wxString& value) {
  return wxGetTranslation(caption) + '\t' + value + '\n';
}

// A value that is a word of the unit rules' texts (a mode, a state), in the
// operator's language; any other text (a name, a number) comes back as it is.
wxString Word(const wxString& value) { return value.empty() ? value : wxGetTranslation(value); }

wxString NtpServerLine(std::size_t k, const NtpServerTexts& server) {
  wxString line = wxString::Format(_("NTP %d:   "), static_cast<int>(k + 1));
  line << Word(server.enabledText) << "   " << server.addressModeText << "  " << server.addressText
       << '\t';
  // A disabled server's status and lock state mean nothing.
  if (server.enabled != 0) line << server.statusText << "  " << Word(server.lockStateText);
  line << '\n';
  return line;
}

}  // namespace

wxString UnitInfoText(const CClockNode& unit) {
  wxString text;
  text << _("Device Info") << '\n';
  text << Line(wxTRANSLATE("Model Type: "), ModelLabel(unit.DeviceType()));
  text << "\t\t" << FormatDeviceType(unit.DeviceType()) << '\n';
  text << Line(wxTRANSLATE("Software Ver:   "), unit.SoftwareVersionText());
  text << Line(wxTRANSLATE("Time Zone Ver:   "), unit.TimeZoneVersionText());
  text << Line(wxTRANSLATE("Bootloader Ver:  "), unit.BootloaderVersionText()) << '\n';
  text << _("Network Info") << '\n';
  text << Line(wxTRANSLATE("Network Mode:"), Word(unit.IpModeText()));
  text << Line(wxTRANSLATE("Host Name:     "), unit.HostName());
  text << Line(wxTRANSLATE("MAC Address:     "), unit.MacText());
  text << Line(wxTRANSLATE("IP Address:      "), unit.AddressText());
  text << Line(wxTRANSLATE("Subnet Address:  "), unit.SubnetText());
  text << Line(wxTRANSLATE("Gateway Address: "), unit.GatewayText()) << '\n';
  return text;
}

bool ShowsNtpServers(std::uint8_t syncSource, std::uint32_t deviceType) {
  return syncSource == status::kSyncSourceNtp && deviceType != announce::kNoNtpServersDeviceType;
}

wxString SyncInfoText(const CClockNode& unit) {
  wxString text;
  text << _("Synchronisation") << '\n';
  text << Line(wxTRANSLATE("Sync Mode: "), Word(unit.SyncSourceText()));
  text << Line(wxTRANSLATE("Locked Status: "), Word(unit.LockedText()));
  if (ShowsNtpServers(unit.SyncSource(), unit.DeviceType())) {
    text << _("NTP Servers: ") << '\n';
    const auto& servers = unit.NtpServers();
    for (std::size_t k = 0; k < servers.size(); ++k) text << NtpServerLine(k, servers[k]);
  }
  return text;
}

}  // namespace tesk
