// Conversion between the 8-bit characters that units send and keep (host
// names, location legends) and the tool's wide strings.
//
// The system's narrow-character conversion cannot be trusted alone: under the
// C locale, or with bytes that are not valid in the user's locale (an 8-bit
// name on a UTF-8 system), it gives an empty string, and a name would vanish.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace tesk {

// A host name field: the bytes up to the first NUL or the end of the field,
// through the system's narrow conversion; where that fails, byte by byte, so
// a name is never lost or shown empty.
wxString DecodeHostName(const std::uint8_t* field, std::size_t size);

// A legend: each byte below 0x80 is that character; any other byte goes
// through the system's 8-bit character set, and "?" where it cannot.
wxString DecodeLegend(const std::uint8_t* bytes, std::size_t length);

// One legend character back to a byte: below 0x80 as itself, any other
// through the system's 8-bit character set, '?' where it cannot be.
std::uint8_t EncodeLegendChar(wxUniChar c);

}  // namespace tesk
