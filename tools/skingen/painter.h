// Draws the picture of one skin element at a given scale.
#pragma once

#include <QImage>

#include "tools/skingen/layout.h"
#include "tools/skingen/theme.h"

// The picture of `element` in `theme`, of the element's size × `scale`.
// Opaque kinds come back without an alpha channel (they are saved as BMP).
QImage PaintElement(const Element& element, const Theme& theme, double scale);

// Whether the picture has transparent parts (and so must be a PNG).
bool HasAlpha(Kind kind);
