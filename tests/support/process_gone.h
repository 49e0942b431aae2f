// Whether a process has ended: no longer listed, or only a zombie its parent has not reaped yet
// (a helper a test's child left behind is reparented, and its new parent may reap it late).
#pragma once

#include <fstream>
#include <string>

namespace tw::testsupport {

inline bool process_gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace tw::testsupport
