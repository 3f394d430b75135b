#pragma once
// Where the program keeps its files. A copy that runs from a folder it may
// write to (a USB stick, the Desktop) keeps them beside the executable, so the
// stick carries its history from machine to machine; an installed copy, or one
// in a write-protected folder, keeps them in the user's roaming folder.

#include <filesystem>

#include "platform/platform.h"

namespace kel::app {

// True when the executable's path is known and "installed.flag" (any content)
// lies beside it.
bool isInstalledCopy(platform::Host& host);

// "Kelvarnite" in the user's roaming folder (the temporary folder when the
// system names none). The folder may not exist.
std::filesystem::path roamingDataFolder(platform::Host& host);

// The data folder, worked out afresh at every call, so a stick that became
// read-only is noticed at the next write: the executable's folder when the
// copy is not installed and a probe file can be created there; else the
// roaming data folder. That one takes over the older "Quillvane" folder beside
// it in one rename while it does not exist yet, and is created with its
// parents. A failure to move or create is not reported: the file operations
// that follow fail on their own.
std::filesystem::path dataDir(platform::Host& host);

// "kelvarnite-settings.json" in the data folder; the file may not exist. While
// it does not and the older "quillvane-settings.json" there can be read, the
// older file's bytes become the new file first; the older file stays. Callers
// hold the settings lock.
std::filesystem::path settingsPath(platform::Host& host);

}  // namespace kel::app
