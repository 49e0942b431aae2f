// One window process per data folder: the first start owns a name on the session bus (through
// GApplication), and a later start with the same data folder asks it to bring its window
// forward, then ends. The name comes from the data folder, so starts with other data folders
// (tests, other users' sessions) never meet, and the bus drops the name of a process that ended,
// crashed or not, so nothing left behind can stop a start.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace tw {

// "com.mosslantern.app.Data" followed by 32 hexadecimal digits of the folder's SHA-256.
std::string instance_id(const std::string& data_folder);

enum class InstanceRole {
  Primary,     // this process answers later starts
  HandedOver,  // the running one was asked to present its window: this process ends
  Alone,       // runs without answering anyone (no bus, an automation run, a primary that failed)
};

struct Instance {
  InstanceRole role = InstanceRole::Alone;
  GApplication* app = nullptr;  // the primary's registration, kept for the process's life
};

// Claims the data folder's instance. A start that finds a running one asks it to present its
// window and becomes HandedOver once it answered; with `automation` it never hands over (a
// driven run must get a window of its own) and runs Alone. A primary that does not answer
// within a bound, or that is closing, does not keep this start from running.
Instance claim_instance(const std::string& data_folder, bool automation);

// Calls `present` on the main thread each time a later start is handed to this primary.
void on_instance_activated(const Instance& instance, std::function<void()> present);

// Gives up the name while this primary closes, so a start made meanwhile runs by itself
// instead of being handed to a window that is going away.
void release_instance(const Instance& instance);

}  // namespace tw
