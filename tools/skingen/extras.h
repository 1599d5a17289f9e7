// The package's other generated files: program icons, the setup background
// and the test sound.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// An .ico file holding `images` (square, at most 256 pixels) as PNG entries.
QByteArray EncodeIco(const std::vector<QImage>& images);

// Icon pictures: "kvinstall", "kvremove", "kvpanel", "kvpanel_off".
QImage PaintProgramIcon(const QString& name, int size);
// The picture behind the setup wizard.
QImage PaintSetupBackground(int width, int height);
// bee.wav: a short buzz, 16-bit PCM mono.
QByteArray BeeWave();
