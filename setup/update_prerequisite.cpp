// The update KB3033929 as the wizard handles it: the package is written on
// every installation, installed only where the system needs it.
#include "common/trace.h"
#include "setup/install_sequence.h"

int InstallSequence::Copy_KB3033929() {
  TraceProgramEntry(config_.SourceAppFileName.c_str(), L"TMainForm::Copy_KB3033929");
  return wizard_.InstallManager().CopyUpdatePackage(kUpdateResourceType, kUpdateResourceId) == 0 ? 0
                                                                                                 : 0x10000701;
}

int InstallSequence::Install_KB3033929() {
  TraceProgramEntry(config_.SourceAppFileName.c_str(), L"TMainForm::Install_KB3033929");
  if (const wchar_t* reason = UpdateNotNeededReason(in_.is64Bit, in_.osCode, in_.servicePack); *reason) {
    TraceText(reason);
    return 0;
  }
  TraceText(L"***** Service pack KDB3033929 not EXIST! *****\n");
  return wizard_.InstallManager().InstallUpdate() == 0 ? 0 : 0x80000501;
}
