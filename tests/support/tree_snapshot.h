// Every file, folder and link below a folder, with what each holds, for a comparison byte for
// byte before and after a command that must change nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tw::testsupport {

inline std::map<std::string, std::string> tree_snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(root, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed)) {
    const std::string path = it->path().string();
    if (it->is_symlink(failed)) {
      out[path] = "link:" + fs::read_symlink(it->path(), failed).string();
    } else if (it->is_directory(failed)) {
      out[path] = "folder";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      out[path] = "file:" + bytes.str();
    }
  }
  return out;
}

}  // namespace tw::testsupport
