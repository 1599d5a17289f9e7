// skingen: makes the generated part of the package folder.
//
//   skingen package SOURCE OUT
//       every skin (at every screen-size folder it has), the language files
//       of the screen-size folders (scaled from SOURCE/Language/<name>), the
//       program icons, the setup backgrounds and bee.wav, into OUT
//   skingen preview PACKAGE OUT [LANGUAGE]
//       PNG pictures of pages 1 to 8 of every skin folder of PACKAGE, with
//       the texts of LANGUAGE (a language folder name, default English)
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "tools/skingen/extras.h"
#include "tools/skingen/language_scale.h"
#include "tools/skingen/preview.h"
#include "tools/skingen/skin_writer.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
  return 1;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString Sub(const QString& root, const QString& folder, const QString& name) {
  return folder.isEmpty() ? root + "/" + name : root + "/" + folder + "/" + name;
}

int MakePackage(const QString& source, const QString& out) {
  QString error;
  for (const Theme& theme : Themes()) {
    for (const Resolution& res : Resolutions()) {
      if (!WriteSkin(theme, res.scale, Sub(out + "/Skin", res.folder, theme.name), &error))
        return Fail(error);
    }
  }
  // The setup background, full-screen at each screen size (and the top
  // folder for the smallest screens).
  const QSize backgrounds[] = {{1920, 1080}, {1366, 768}, {960, 540}, {800, 600}};
  for (size_t i = 0; i < Resolutions().size(); ++i) {
    const QString path = Sub(out + "/Skin", Resolutions()[i].folder, "SetupBackground.jpg");
    QDir().mkpath(QFileInfo(path).path());
    if (!PaintSetupBackground(backgrounds[i].width(), backgrounds[i].height()).save(path, "JPG", 90)) {
      return Fail("cannot write " + path);
    }
  }
  const QStringList languages =
      QDir(source + "/Language").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& language : languages) {
    if (language.contains('x') && language.front().isDigit()) continue;  // a screen-size folder
    QFile file(source + "/Language/" + language + "/Language.ini");
    if (!file.open(QIODevice::ReadOnly)) return Fail("cannot read " + file.fileName());
    const QByteArray bytes = file.readAll();
    for (const Resolution& res : Resolutions()) {
      if (res.folder.isEmpty()) continue;
      const QString path = out + "/Language/" + res.folder + "/" + language + "/Language.ini";
      if (!WriteBytes(path, ScaleLanguageFile(bytes, res.scale))) return Fail("cannot write " + path);
    }
  }
  for (const QString name : {"kvinstall", "kvremove", "kvpanel", "kvpanel_off"}) {
    std::vector<QImage> images;
    for (int size : {16, 24, 32, 48, 256}) images.push_back(PaintProgramIcon(name, size));
    if (!WriteBytes(out + "/" + name + ".ico", EncodeIco(images)))
      return Fail("cannot write " + name + ".ico");
  }
  if (!WriteBytes(out + "/bee.wav", BeeWave())) return Fail("cannot write bee.wav");
  return 0;
}

int MakePreviews(const QString& package, const QString& out, const QString& language) {
  QDir().mkpath(out);
  int count = 0;
  for (const Theme& theme : Themes()) {
    for (const Resolution& res : Resolutions()) {
      const QString skinDir = Sub(package + "/Skin", res.folder, theme.name);
      if (!QFile::exists(skinDir + "/SkinSetting.ini")) continue;
      const QString languageFile = Sub(package + "/Language", res.folder, language) + "/Language.ini";
      for (int page = 1; page <= 8; ++page) {
        QString error;
        const QImage image = ComposePage(skinDir, languageFile, page, &error);
        if (image.isNull()) return Fail(error);
        const QString path = QString("%1/%2_%3_page%4.png")
                                 .arg(out, theme.name, res.folder.isEmpty() ? "top" : res.folder)
                                 .arg(page);
        if (!image.save(path)) return Fail("cannot write " + path);
        ++count;
      }
    }
  }
  std::printf("skingen: %d previews in %s\n", count, qPrintable(out));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);  // fonts need the GUI application
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == "package") return MakePackage(args[2], args[3]);
  if ((args.size() == 4 || args.size() == 5) && args[1] == "preview") {
    return MakePreviews(args[2], args[3], args.size() == 5 ? args[4] : "English");
  }
  std::fprintf(stderr, "usage: skingen package SOURCE OUT\n       skingen preview PACKAGE OUT [LANGUAGE]\n");
  return 2;
}
