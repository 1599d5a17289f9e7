// The drawing routines behind PaintElement, grouped by the kind of picture.
// Each draws into `r`, the element's rectangle at base scale, origin 0,0.
#pragma once

#include <QPainter>
#include <QRectF>

#include "tools/skingen/layout.h"
#include "tools/skingen/theme.h"

// Small vector icons shared by tabs, badges and buttons.
enum class Icon { Equalizer, Effect, Mic, Surround, Led, Enc, Voice, ThreeD };
void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color);
Icon PageIcon(int page);

// Window chrome: background, panels, buttons, tabs.
void PaintBackground(QPainter& p, const Theme& t, const QRectF& r);
void PaintPanel(QPainter& p, const Theme& t, const QRectF& r, int page);
void PaintButton(QPainter& p, const Theme& t, const Element& e, const QRectF& r);
void PaintTab(QPainter& p, const Theme& t, const Element& e, const QRectF& r);

// Sliders, scales, meters and the LED page controls.
void PaintControl(QPainter& p, const Theme& t, const Element& e, const QRectF& r);

// Illustrations: logo, headset, microphone, listener, effects, speakers, voices.
void PaintArt(QPainter& p, const Theme& t, const Element& e, const QRectF& r);

// The brand mark: three rising bars in a rounded square shaded from `from` to `to`.
void DrawBrandMark(QPainter& p, const QRectF& box, const QColor& from, const QColor& to);

// A font of `pixels` height for texts baked into pictures (numbers, letters).
QFont ArtFont(double pixels, bool bold = false);
