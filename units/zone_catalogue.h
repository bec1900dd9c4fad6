// SPDX-License-Identifier: MIT

// The 100 location codes of a time zone display, each with its label. The
// code of a label is its index.
#pragma once

#include <wx/arrstr.h>

namespace tesk {

constexpr int kZoneCatalogueSize = 100;

// Builds the catalogue, labels in code order.
wxArrayString BuildZoneCatalogue();

}  // namespace tesk
