#include "ui/qt/qt_program.h"

#include "base/clock.h"
#include "platform/sync.h"
#include "ui/qt/qt_backend.h"
#include "ui/sysutils.h"

namespace ui::qt {

int RunQtProgram(const std::function<void(TApplication&)>& createForms) {
  base::ScaledClock clock(platform::MachineTimeScale());
  TApplication application(clock);
  QtBackend backend(application);
  try {
    application.Initialize();
    createForms(application);
    application.Run();
  } catch (const Exception& error) {
    application.ShowException(error);
  } catch (...) {
    application.ShowException(Exception(L""));
  }
  return 0;
}

}  // namespace ui::qt
