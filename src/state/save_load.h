// The loads of the save file: the launch's and the menu's.
#pragma once

#include <string>

#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

// The loads. `theme2` is entry 2 of the loading component's ColorsAvailable. The launch load runs
// RestartSaveData in its empty-file and missing-file branches; the menu load does not. A file that
// cannot be decoded, is larger than kMaxSaveFileBytes or is no regular file (a FIFO, a device, a
// directory, a link to nothing) is moved aside as `<path>.corrupt` (a link as the link; one log
// line naming the reason; once `.corrupt` to `.corrupt.999` are all taken, the oldest of them
// makes room) and the load goes on as for an empty file; the mends of ApplyJson are logged one
// line each. A file that cannot be opened or read for another reason (permissions, I/O, no file
// handles left) stays where it is, is not written over in this run (until a load reads it), and
// the load logs one line: the launch goes on with the first-launch values, the menu with what is
// in memory. The launch load first removes the temporary files a killed save left
// (RemoveStaleTemporaries) and pins the file it finds for the run's saves (WriteRecord). The menu
// load reads nothing while the last save point could not write the record: it keeps the record in
// memory and says so once.
void LaunchLoad(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log);
void MenuLoad(SaveSystem& record, SaveFile& save, const Color& theme2, const LogFn& log);

}  // namespace qr
