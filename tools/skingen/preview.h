// Pictures of the panel as a skin and a language file describe it: every
// picture at its SkinSetting.ini place and every text at its language-file
// place, for one page, with the controls in their first state (first preset,
// first effect, single colour, the page's own tab pressed).
#pragma once

#include <QImage>
#include <QString>

// `skinDir` holds SkinSetting.ini and the pictures; `languageFile` may be
// empty (pictures only). A null image with `error` set when a named picture
// is missing or unreadable.
QImage ComposePage(const QString& skinDir, const QString& languageFile, int page, QString* error);
