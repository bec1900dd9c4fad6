// SPDX-License-Identifier: MIT

// The record kept for each unit heard from, and the registry of records.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "protocol/announce.h"
#include "protocol/block.h"
#include "protocol/messages.h"
#include "protocol/status_reply.h"
#include "protocol/zone_table.h"

struct NtpServerTexts {
  std::uint8_t enabled = 0;
  wxString enabledText;
  wxString addressModeText;
  wxString addressText;
  wxString statusText;
  wxString lockStateText;
};

class CClockNode : public wxObject {
 public:
  // Takes over an 84-byte long-form announce block (as the listener hands it
  // on) and decodes it.
  explicit CClockNode(tesk::Block announce);
  ~CClockNode() override;

  // Takes over a 392-byte status reply; the previous one is released. A
  // block of any other size is released unread.
  void UpdateStatus(tesk::Block status);

  // Take over a zone table reply of the matching form and decode it; the
  // previous block of that form is released. A block whose size does not
  // match the form is released unread and false is returned.
  bool SetShortZoneBlock(tesk::Block table);
  bool SetLongZoneBlock(tesk::Block table);

  // What the kept announce and the latest status reply say, decoded once;
  // the commands build from these, never from the raw bytes.
  const tesk::AnnounceInfo& Announce() const { return m_announceInfo; }
  const std::optional<tesk::StatusInfo>& LastStatus() const {
    return m_statusInfo;
  }  // until a reply: empty

  // The blocks as received, each with its size; empty until one arrives.
  const tesk::Block& AnnounceBlock() const { return m_announce; }
  const tesk::Block& StatusBlock() const { return m_status; }
  const tesk::Block& ShortZoneBlock() const { return m_shortZones; }
  const tesk::Block& LongZoneBlock() const { return m_longZones; }

  tesk::UnitId UnitId() const;
  std::uint32_t Address() const;  // the unit's own address, network order as held

  std::uint16_t BootloaderVersion() const { return m_bootloaderVersion; }
  std::uint16_t SoftwareVersion() const { return m_softwareVersion; }
  std::uint16_t TimeZoneVersion() const { return m_timeZoneVersion; }
  const wxString& HostName() const { return m_hostName; }
  const wxString& MacText() const { return m_macText; }
  // The texts only the detail pane shows are made when it asks for them:
  // a burst of thousands of units lists none of them.
  wxString AddressText() const;
  wxString SubnetText() const;
  wxString GatewayText() const;
  wxString IpModeText() const;
  std::uint8_t IpMode() const { return m_ipMode; }
  std::uint32_t DeviceType() const { return m_deviceType; }
  wxString BootloaderVersionText() const;
  wxString SoftwareVersionText() const;
  wxString TimeZoneVersionText() const;
  const wxString& SyncSourceText() const { return m_syncSourceText; }
  std::uint8_t SyncSource() const { return m_syncSource; }
  const wxString& LockedText() const { return m_lockedText; }
  // The texts of the server entries of the last reply that synced by NTP;
  // empty texts before any such reply. Made when asked: only the selected
  // unit's are ever shown, and a fleet of thousands would otherwise carry
  // twenty texts a unit.
  std::array<NtpServerTexts, tesk::status::kServerCount> NtpServers() const;

  // The zone values, which the time zone dialog edits in place.
  tesk::ZoneTable& Zones() { return m_zones; }
  const tesk::ZoneTable& Zones() const { return m_zones; }

 private:
  tesk::Block m_announce;  // 84-byte long form, never empty
  tesk::AnnounceInfo m_announceInfo;
  std::optional<tesk::StatusInfo> m_statusInfo;  // the latest reply, whatever its source
  tesk::Block m_status;                          // latest status reply
  tesk::Block m_shortZones;                      // latest 604-byte zone table
  tesk::Block m_longZones;                       // latest 1052-byte zone table
  std::uint16_t m_bootloaderVersion = 0;
  std::uint16_t m_softwareVersion = 0;
  std::uint16_t m_timeZoneVersion = 0;
  wxString m_hostName;
  wxString m_macText;         // the registry key
  std::uint8_t m_ipMode = 0;  // byte 82, kept whatever the software version
  std::uint32_t m_deviceType = 0;
  wxString m_syncSourceText;  // empty until the first status reply
  std::uint8_t m_syncSource = 0;
  wxString m_lockedText;
  std::optional<std::array<tesk::NtpServerInfo, tesk::status::kServerCount>> m_ntpServers;
  tesk::ZoneTable m_zones;
};

// The registry: records keyed by MAC text. Append does not look for an
// existing key; Find returns the first record appended with the key.
WX_DECLARE_LIST(CClockNode, CClockNodeList);

namespace tesk {

// The registry operations as the handlers use them. The list must be
// created with string keys (wxKEY_STRING).

// The registry takes the record over; the result is the record, now the
// registry's, valid until the registry is cleared.
CClockNode* AppendUnit(CClockNodeList& units, std::unique_ptr<CClockNode> node);
CClockNode* FindUnit(const CClockNodeList& units, const wxString& mac);  // null when absent
void ClearUnits(CClockNodeList& units);  // destroys every record and its blocks

}  // namespace tesk
