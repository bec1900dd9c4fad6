// SPDX-License-Identifier: MIT

#include "units/zone_catalogue.h"

#include <wx/translation.h>

namespace tesk {
namespace {

// Code order: a label's index is the location code the display uses, and
// each label starts with that code so the operator can pick by number. The
// labels are marked for the window's message catalogue; they stay English
// here, as teskctl's zones documents carry them, and the time zone dialog
// looks each up as it lists it.
const char* const kLabels[kZoneCatalogueSize] = {
    wxTRANSLATE("00 - UTC+0 (ZULU) UTC, GMT"),
    wxTRANSLATE("01 - GMT/BST London, Lisbon"),
    wxTRANSLATE("02 - UTC+1 (ALPHA) Luanda"),
    wxTRANSLATE("03 - CET/CEST Brussels, Frankfurt"),
    wxTRANSLATE("04 - UTC+2 (BRAVO) Jo'burg"),
    wxTRANSLATE("05 - EET/EEST Athens, Kiev"),
    wxTRANSLATE("06 - IST/IDT Tel Aviv"),
    wxTRANSLATE("07 - MSK-1 Kaliningrad"),
    wxTRANSLATE("08 - UTC+3 (CHARLIE) Riyadh"),
    wxTRANSLATE("09 - MSK Moscow"),
    wxTRANSLATE("10 - IRST/IRDT Tehran"),
    wxTRANSLATE("11 - UTC+4 (DELTA) Dubai"),
    wxTRANSLATE("12 - AZT/AZST Baku"),
    wxTRANSLATE("13 - AFT Kabul"),
    wxTRANSLATE("14 - UTC+5 (ECHO) Ashgabat"),
    wxTRANSLATE("15 - PKT Islamabad"),
    wxTRANSLATE("16 - YEKT Yekaterinburg"),
    wxTRANSLATE("17 - IST New Delhi, Mumbai"),
    wxTRANSLATE("18 - UTC+6 (FOXTROT) Dhaka"),
    wxTRANSLATE("19 - OMST Omsk"),
    wxTRANSLATE("20 - MMT Naypyidaw"),
    wxTRANSLATE("21 - UTC+7 (GOLF) Jakarta"),
    wxTRANSLATE("22 - KRAT Krasnoyarsk"),
    wxTRANSLATE("23 - UTC+7.5"),
    wxTRANSLATE("24 - UTC+8 (HOTEL) Beijing, Perth"),
    wxTRANSLATE("25 - IRKT Irkutsk"),
    wxTRANSLATE("26 - UTC+9 (INDIA) Tokyo"),
    wxTRANSLATE("27 - YAKT Yakutsk"),
    wxTRANSLATE("28 - CST Darwin"),
    wxTRANSLATE("29 - CST/CDT Adelaide"),
    wxTRANSLATE("30 - UTC+10 (KILO) Brisbane, Guam"),
    wxTRANSLATE("31 - EST/EDT Sydney, Hobart"),
    wxTRANSLATE("32 - VLAT Vladivostok"),
    wxTRANSLATE("33 - UTC+10.5"),
    wxTRANSLATE("34 - UTC+11 (LIMA) Honiara"),
    wxTRANSLATE("35 - MAGT Magadan"),
    wxTRANSLATE("36 - UTC+12 (MIKE) Kwajalein"),
    wxTRANSLATE("37 - NZST/NZDT Wellington"),
    wxTRANSLATE("38 - TKT Fakaofo"),
    wxTRANSLATE("39 - LINT Kiritimati"),
    wxTRANSLATE("40 - UTC-13"),
    wxTRANSLATE("41 - UTC-12 (YANKEE)"),
    wxTRANSLATE("42 - UTC-11 (X-RAY) Midway"),
    wxTRANSLATE("43 - UTC-10 (WHISKEY) Honolulu"),
    wxTRANSLATE("44 - UTC-9 (VICTOR)"),
    wxTRANSLATE("45 - AKST/AKDT Alaska"),
    wxTRANSLATE("46 - UTC-8 (UNIFORM) Pitcairn Is."),
    wxTRANSLATE("47 - PST/PDT US Pacific, L.A."),
    wxTRANSLATE("48 - UTC-7 (TANGO) Arizona"),
    wxTRANSLATE("49 - MST/MDT US Mountain, Denver"),
    wxTRANSLATE("50 - UTC-6 (SIERRA) San Jose"),
    wxTRANSLATE("51 - EST/CST Mexico City"),
    wxTRANSLATE("52 - CDT/CST US Central, Chicago"),
    wxTRANSLATE("53 - UTC-5 (ROMEO) Lima"),
    wxTRANSLATE("54 - EST/EDT US Eastern, New York"),
    wxTRANSLATE("55 - VET Caracas"),
    wxTRANSLATE("56 - UTC-4 (QUEBEC) La Paz"),
    wxTRANSLATE("57 - CLT/CLST Santiago"),
    wxTRANSLATE("58 - ADT/AST US Atlantic"),
    wxTRANSLATE("59 - PYT//PYST Asuncion"),
    wxTRANSLATE("60 - UTC-3.5"),
    wxTRANSLATE("61 - NST/NDT US Newfoundland"),
    wxTRANSLATE("62 - UTC-3 (PAPA) Buenos Aires"),
    wxTRANSLATE("63 - BRT/BRST Brasilia, Sao Paulo"),
    wxTRANSLATE("64 - WGT/WGST Greenland (West)"),
    wxTRANSLATE("65 - PMST/PMDT US Pierre & Miq."),
    wxTRANSLATE("66 - UYT/UYST Montevideo"),
    wxTRANSLATE("67 - UTC - 2.5"),
    wxTRANSLATE("68 - UTC-2 (OSCAR)"),
    wxTRANSLATE("69 - UTC-1 (NOVEMBER) Cape Verdi"),
    wxTRANSLATE("70 - AZOT/AZOST Azores"),
    wxTRANSLATE("71 - EGT/EGST Greenland (East)"),
    wxTRANSLATE("72 - Morocco - Rabat, Casablanca"),
    wxTRANSLATE("73 - WT/WST El Aaiun"),
    wxTRANSLATE("74 - Namibia - Windhoek"),
    wxTRANSLATE("75 - Egypt - Cairo"),
    wxTRANSLATE("76 - Gaza - Gaza"),
    wxTRANSLATE("77 - Jordan - Amman"),
    wxTRANSLATE("78 - Lebanon - Beirut"),
    wxTRANSLATE("79 - Syria - Damascus"),
    wxTRANSLATE("80 - West Bank - Bethlehem"),
    wxTRANSLATE("81 - NPT Kathmandu"),
    wxTRANSLATE("82 - FJT/FJST Suva"),
    wxTRANSLATE("83 - SST Apia"),
    wxTRANSLATE("84 - Unused"),
    wxTRANSLATE("85 - Unused"),
    wxTRANSLATE("86 - Unused"),
    wxTRANSLATE("87 - Unused"),
    wxTRANSLATE("88 - Unused"),
    wxTRANSLATE("89 - Unused"),
    wxTRANSLATE("90 - Unused"),
    wxTRANSLATE("91 - Unused"),
    wxTRANSLATE("92 - Unused"),
    wxTRANSLATE("93 - Unused"),
    wxTRANSLATE("94 - Unused"),
    wxTRANSLATE("95 - Unused"),
    wxTRANSLATE("96 - StopWatch"),
    wxTRANSLATE("97 - Unused"),
    wxTRANSLATE("98 - Custom Location code"),
    wxTRANSLATE("99 - Blank Display"),
};

}  // namespace

wxArrayString BuildZoneCatalogue() {
  wxArrayString labels;
  labels.reserve(kZoneCatalogueSize);
  for (const char* label : kLabels) labels.Add(wxString::FromAscii(label));
  return labels;
}

}  // namespace tesk
