// SPDX-License-Identifier: MIT

#include "units/clock_node.h"

#include <wx/listimpl.cpp>

#include "protocol/announce.h"
#include "protocol/narrow_text.h"
#include "protocol/status_reply.h"
#include "units/format.h"

WX_DEFINE_LIST(CClockNodeList);

CClockNode::CClockNode(tesk::Block announceBlock) : m_announce(std::move(announceBlock)) {
  // The listener hands on every announce in the long form. A block of any
  // other size is kept as an empty long form, never read past its end.
  const auto decoded = tesk::DecodeAnnounce(m_announce.data(), m_announce.size());
  if (!decoded) m_announce = tesk::Block::Zeroed(tesk::kAnnounceSize);
  m_announceInfo = decoded.value_or(tesk::AnnounceInfo{});
  const tesk::AnnounceInfo& info = m_announceInfo;

  m_hostName = tesk::DecodeHostName(info.hostName.data(), info.hostName.size());
  m_macText = tesk::FormatMac(info.mac.data());
  m_deviceType = info.deviceType;
  m_bootloaderVersion = info.bootloaderVersion;
  m_softwareVersion = info.softwareVersion;
  m_timeZoneVersion = info.timeZoneVersion;
  m_ipMode = info.ipMode;
}

wxString CClockNode::AddressText() const { return tesk::FormatAddress(m_announceInfo.address); }
wxString CClockNode::SubnetText() const { return tesk::FormatAddress(m_announceInfo.subnet); }
wxString CClockNode::GatewayText() const { return tesk::FormatAddress(m_announceInfo.gateway); }
wxString CClockNode::IpModeText() const { return tesk::IpModeName(m_ipMode, m_softwareVersion); }

wxString CClockNode::BootloaderVersionText() const {
  return tesk::FormatVersion(m_bootloaderVersion);
}
wxString CClockNode::SoftwareVersionText() const { return tesk::FormatVersion(m_softwareVersion); }
wxString CClockNode::TimeZoneVersionText() const { return tesk::FormatVersion(m_timeZoneVersion); }

CClockNode::~CClockNode() = default;

void CClockNode::UpdateStatus(tesk::Block block) {
  const auto info = tesk::DecodeStatus(block.data(), block.size());
  if (!info) return;  // the block goes with `block`
  m_status = std::move(block);
  m_statusInfo = info;

  m_syncSource = info->syncSource;
  m_syncSourceText = tesk::SyncSourceName(m_syncSource);
  m_lockedText = tesk::LockedText(info->locked);

  // The server entries mean something only while the unit syncs by NTP;
  // otherwise the texts of the last NTP reply stay.
  if (m_syncSource != tesk::status::kSyncSourceNtp) return;
  m_ntpServers = info->servers;
}

std::array<NtpServerTexts, tesk::status::kServerCount> CClockNode::NtpServers() const {
  std::array<NtpServerTexts, tesk::status::kServerCount> texts;
  if (!m_ntpServers) return texts;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const tesk::NtpServerInfo& in = (*m_ntpServers)[k];
    NtpServerTexts& out = texts[k];
    out.enabled = in.enabled;
    out.enabledText = tesk::EnabledText(in.enabled);
    out.addressModeText = tesk::NtpAddressModeName(in.addressMode);
    out.addressText = tesk::FormatAddress(in.address);
    out.statusText = tesk::FormatStatusByte(in.status);
    out.lockStateText = tesk::LockStateName(in.lockState);
  }
  return texts;
}

bool CClockNode::SetShortZoneBlock(tesk::Block table) {
  if (!m_zones.LoadShort(table.data(), table.size())) return false;
  m_shortZones = std::move(table);
  return true;
}

bool CClockNode::SetLongZoneBlock(tesk::Block table) {
  if (!m_zones.LoadLong(table.data(), table.size())) return false;
  m_longZones = std::move(table);
  return true;
}

tesk::UnitId CClockNode::UnitId() const { return m_announceInfo.unitId; }

std::uint32_t CClockNode::Address() const { return m_announceInfo.address; }

namespace tesk {

CClockNode* AppendUnit(CClockNodeList& units, std::unique_ptr<CClockNode> node) {
  CClockNode* record = node.release();
  units.Append(record->MacText(), record);
  return record;
}

CClockNode* FindUnit(const CClockNodeList& units, const wxString& mac) {
  // The list walks from the first node, so a key appended twice resolves to
  // the record appended first.
  const CClockNodeList::compatibility_iterator node = units.Find(mac);
  return node ? node->GetData() : nullptr;
}

void ClearUnits(CClockNodeList& units) {
  units.DeleteContents(true);
  units.Clear();
}

}  // namespace tesk
