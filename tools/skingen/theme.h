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
  // The LED settings as a page of the main window (LEDPageMode 1) rather than
  // the LED dialog (2). The panel reads the swatches' places from the skin's
  // top folder at every screen size, so on the page they line up where the
  // skin is drawn at the top folder's scale (the top and 1366x768 folders).
  bool ledPage = false;
};

const std::vector<Theme>& Themes();
