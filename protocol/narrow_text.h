// SPDX-License-Identifier: MIT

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

// A legend, one character per byte: each byte below 0x80 is that
// character; any other byte goes through the locale's character set, and
// where that cannot read it alone, it is the character of its own number.
wxString DecodeLegend(const std::uint8_t* bytes, std::size_t length);

// One legend character back to a byte: below 0x80 as itself, any other
// through the locale's character set where that gives one byte; otherwise a
// character up to U+00FF as the byte of its number, and '?' beyond. Every
// byte a legend is read from comes back as itself.
std::uint8_t EncodeLegendChar(wxUniChar c);

}  // namespace tesk
