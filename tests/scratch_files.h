#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// A path for a scratch file that no other test process uses at the same time.
inline std::string scratchPath(const std::string& name) {
  return ::testing::TempDir() + "scheduler_" + std::to_string(getpid()) + "_" + name;
}

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream out;
  out << file.rdbuf();
  return out.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
