// Language files for the screen-size folders: the texts stay, the font
// sizes and positions of the panel's labels follow the layout's scale. The
// setup, uninstall and About windows keep their fixed sizes.
#pragma once

#include <QByteArray>

QByteArray ScaleLanguageFile(const QByteArray& bytes, double scale);
