// The colours of one skin. Every skin keeps dark surfaces, because the
// language files (shared by all skins) give light text colours.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

struct Theme {
  QString name;
  QColor windowTop, windowBottom;  // window gradient
  QColor sidebar;
  QColor panel, panelEdge;      // content panel
  QColor control, controlEdge;  // buttons at rest
  QColor accent, accentDark;    // "on" and selected states
  QColor text, textDim;
  QColor track;
};

const std::vector<Theme>& Themes();
