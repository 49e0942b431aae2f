// The user settings the backend must withstand. For the whole test binary Git's global
// configuration is a throwaway file that sets them (see hostile_git_config_test.cpp), so
// every test that runs the application's Git code meets them; the fixtures' own git
// commands keep an empty configuration (git_test_support.h).
#pragma once

#include <string>

namespace tw::gittest {

// A configuration file with only the hostile settings, no identity: for tests that point
// GIT_CONFIG_GLOBAL somewhere else for a while and want to keep meeting them.
const std::string& hostile_git_settings_path();

// The binary's global configuration: the hostile settings plus the identity
// "Ana Tester <ana@example.com>", so commits made through the application work.
const std::string& hostile_global_config_path();

}  // namespace tw::gittest
