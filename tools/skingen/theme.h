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
  bool resolutionFolders;  // also made for each screen-size folder
  // The LED settings as a page of the main window (LEDPageMode 1) rather than
  // the LED dialog (2). The swatch geometry is read from the skin's top folder
  // at every screen size, so only a skin without screen-size folders can
  // place the swatches on its page.
  bool ledPage;
};

const std::vector<Theme>& Themes();
