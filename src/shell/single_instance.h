// One window process per data folder: the first start owns a name on the session bus (through
// GApplication), and a later start with the same data folder asks it to bring its window
// forward, then ends. The name comes from the data folder itself (not from how its path is
// written), so starts with other data folders (tests, other users' sessions) never meet, and
// the bus drops the name of a process that ended, crashed or not, so nothing left behind can
// stop a start. The window process also holds a lock file in the data folder: a start that
// cannot meet the running one on a bus (none, or another session's) finds it there and ends.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_lock.h"

namespace tw {

// "com.mosslantern.app.Data" followed by 32 hexadecimal digits of the SHA-256 of what names the
// folder itself: its device and inode once it exists, else its path with links, "." and ".."
// steps and repeated or trailing slashes resolved.
std::string instance_id(const std::string& data_folder);

enum class InstanceRole {
  Primary,     // this process answers later starts
  HandedOver,  // the running one was asked to present its window: this process ends
  Alone,       // runs without answering anyone (no bus, an automation run, a primary that failed)
  Elsewhere,   // another process holds the data folder and cannot be asked: this process ends
};

struct Instance {
  InstanceRole role = InstanceRole::Alone;
  GApplication* app = nullptr;  // the primary's registration, kept for the process's life
  // The data folder's lock while this process runs its window (shared by copies of this value).
  std::shared_ptr<std::optional<platform::FileLock>> folder_lock;
};

// What a start that ends as Elsewhere says.
inline constexpr const char* kElsewhereText =
    "Tarnwick ya está abierto con esta carpeta de datos; no se abre una segunda ventana sobre los mismos datos.";

// Claims the data folder's instance. A start that finds a running one asks it to present its
// window and becomes HandedOver once it answered; with `automation` it never hands over (a
// driven run must get a window of its own) and runs Alone. A primary that is closing does not
// keep this start from running. A start that would run but finds the data folder's lock held
// by a process it could not reach (no bus, another session's bus, a primary that did not
// answer within a bound) becomes Elsewhere, unless driven by automation.
Instance claim_instance(const std::string& data_folder, bool automation);

// Calls `present` on the main thread each time a later start is handed to this primary.
void on_instance_activated(const Instance& instance, std::function<void()> present);

// Gives up the name and the folder's lock while this primary closes, so a start made meanwhile
// runs by itself instead of being handed to a window that is going away.
void release_instance(const Instance& instance);

}  // namespace tw
