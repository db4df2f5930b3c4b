#pragma once
// The main bar's place in the settings file, by meaning: no window spells its
// section or keys.

#include "settings/text_file.h"

#include <QPoint>

#include <optional>

namespace venbrook {

// Where the user last had the main bar, in device-independent pixels; nothing
// when the file holds no place (or not a whole one), so the bar opens centred.
std::optional<QPoint> readBarPlace();
// Stores the bar's place in one replacement of the settings file; on failure
// the file stays as it was and the result says why.
WriteResult writeBarPlace(QPoint place);

} // namespace venbrook
