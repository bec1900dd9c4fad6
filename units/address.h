// SPDX-License-Identifier: MIT

// Dotted IPv4 text, as the operator types it in the settings dialogs.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>

namespace tesk {

// "A.B.C.D" to an address value whose bytes, lowest address first, are the
// low 8 bits of A, B, C and D. Each part converts as wcstoul does in base
// 10; an empty part, a part with characters left over, a value above
// 4294967295 or fewer than four parts give 0. Anything after the fourth part
// is ignored. So 300.1.2.3 gives 44.1.2.3, and 1.2.3 gives 0.
std::uint32_t ParseAddress(const wxString& text);

// Whether the text is exactly four dot-separated decimal numbers from 0 to
// 255 (leading zeros allowed). The dialogs refuse anything else in an enabled
// address field, so that a slip never configures an address not typed.
bool IsWellFormedAddress(const wxString& text);

// The characters an address field accepts: the ten digits and ".".
const wxArrayString& AddressCharacters();

}  // namespace tesk
