// Writes one skin folder: every picture SkinSetting.ini names, the file
// itself and MainForm_Frame.rgn.
#pragma once

#include <QString>
#include <vector>

#include "tools/skingen/theme.h"

// A screen-size folder of the skin and language roots and the scale of the
// layout in it; the empty folder is the top folder.
struct Resolution {
  QString folder;
  double scale;
};
const std::vector<Resolution>& Resolutions();

int Scaled(int value, double scale);

// The text of a skin's SkinSetting.ini at `scale` (ANSI, CR LF).
QByteArray SkinSettingText(const Theme& theme, double scale);

// Writes the skin into `dir` (created); false with `error` on a write failure.
bool WriteSkin(const Theme& theme, double scale, const QString& dir, QString* error);
