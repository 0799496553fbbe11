#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scratch_files.h"

// Compares with the kept file under the golden directory;
// SCHEDULER_UPDATE_GOLDEN=1 writes it anew (read the diff before keeping it).
inline void expectGolden(const std::string& file, const std::string& actual) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + file;
  if (std::getenv("SCHEDULER_UPDATE_GOLDEN") != nullptr) writeFile(path, actual);
  EXPECT_EQ(actual, readFile(path)) << "golden file " << path;
}
