// Shows the time zone dialog on a made-up display with two active pages, so
// that it can be looked at and photographed (scripts/tz-dialog-screenshot.sh).
// Prints "ready" once the dialog is on screen, and ends by itself after a
// minute in case nobody closes it.
#include <wx/app.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "dialogs/tz_dialog.h"
#include "protocol/messages.h"
#include "units/block.h"
#include "units/clock_node.h"

namespace {

// Counted by a timer rather than slept through, so the event loop can paint the dialog before
// "ready" is printed.
constexpr int kSettleMs = 500;
constexpr int kLifetimeMs = 60000;

// One entry of the made-up table. SampleTable() stores the legend's length in a single byte, so a
// legend must stay below 256 characters and fit the entry's legend space.
struct SampleZone {
  std::uint8_t location;
  bool calendar;
  const char* legend;
};

// Page 1 lists zones 9 down to 0, page 2 zones 19 down to 10.
const SampleZone kZones[20] = {
    {54, false, "NEW_YORK"}, {47, false, "LOS-ANGEL"}, {52, false, "CHICAGO"},
    {43, false, "HONOLULU"}, {63, false, "SAO_PAULO"}, {1, false, "LONDON"},
    {3, true, ""},           {5, false, "ATHENS"},     {9, false, "MOSCOW"},
    {11, false, "DUBAI"},    {17, false, "MUMBAI"},    {24, false, "BEIJING"},
    {26, false, "TOKYO"},    {31, false, "SYDNEY"},    {37, false, "WELLINGTN"},
    {0, true, ""},           {96, false, "TIMER"},     {98, false, "SITE-B"},
    {99, false, ""},         {75, false, "CAIRO"},
};

tesk::Block SampleAnnounce() {
  tesk::Block block = tesk::Block::Zeroed(tesk::kAnnounceSize);
  std::uint8_t* b = block.data();
  tesk::WriteU16(b + tesk::kTypeOffset, tesk::MSG_ANNOUNCE);
  // 13 is the length of the text without its terminating zero, which is not copied.
  std::memcpy(b + tesk::announce::kHostName, "lobby-display", 13);
  tesk::WriteU32(b + tesk::announce::kDeviceType, 0x00010005);
  tesk::WriteU16(b + tesk::announce::kSoftwareVersion, tesk::announce::kLongZoneFormVersion);
  return block;
}

tesk::Block SampleTable() {
  tesk::Block block = tesk::Block::Zeroed(tesk::kZoneTableLongSize);
  std::uint8_t* b = block.data();
  tesk::WriteU16(b + tesk::kTypeOffset, tesk::MSG_ZONE_TABLE_LONG);
  b[tesk::zones::kPageCount] = 2;
  b[tesk::zones::kHoldTime] = 8;
  b[tesk::zones::kZonesPerPage] = 9;
  for (std::size_t j = 0; j < std::size(kZones); ++j) {
    std::uint8_t* e = b + tesk::zones::EntryOffset(j);
    e[tesk::zones::kEntryLocation] = kZones[j].location;
    e[tesk::zones::kEntryFlags] = kZones[j].calendar ? tesk::zones::kCalendarFlag : 0;
    // The legend goes in without a terminator, its length beside it: "TOKYO" gives 5 and five
    // bytes, an empty legend gives 0 and copies nothing.
    const std::size_t length = std::strlen(kZones[j].legend);
    e[tesk::zones::kEntryLegendLength] = static_cast<std::uint8_t>(length);
    std::memcpy(e + tesk::zones::kEntryLegend, kZones[j].legend, length);
  }
  return block;
}

class PreviewApp : public wxApp {
 public:
  bool OnInit() override {
    if (!wxApp::OnInit()) return false;
    unit_ = std::make_unique<CClockNode>(SampleAnnounce());
    // A table the unit refuses ends the program here, before any dialog exists and without
    // "ready".
    if (!unit_->SetLongZoneBlock(SampleTable())) return false;
    dialog_ = new CTZDialog(nullptr, "Tesk: Change Time Zone settings");
    // The dialog is handed a plain pointer while unit_ keeps ownership. This comes before
    // InitDialog(), so that handlers of the init event find the unit set.
    dialog_->SetUnit(unit_.get());
    dialog_->InitDialog();
    dialog_->Show();
    settle_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
      std::puts("ready");
      // Standard output is buffered in blocks when piped, so without the flush a waiting script
      // might not see the line until exit.
      std::fflush(stdout);
    });
    settle_.StartOnce(kSettleMs);
    // Once its last top-level window is gone, wxWidgets by default leaves the main loop, which
    // ends the program.
    lifetime_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { dialog_->Destroy(); });
    lifetime_.StartOnce(kLifetimeMs);
    return true;
  }

  // wxWidgets calls this after destroying the windows, so the unit outlives the dialog that was
  // given its pointer.
  int OnExit() override {
    unit_.reset();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<CClockNode> unit_;
  CTZDialog* dialog_ = nullptr;  // a top-level window: the toolkit destroys it
  // Both timers are members because a wxTimer stops when destroyed: a local one would die with
  // OnInit() and never fire.
  wxTimer settle_;
  wxTimer lifetime_;
};

}  // namespace

wxIMPLEMENT_APP(PreviewApp);
