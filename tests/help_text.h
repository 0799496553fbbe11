#pragma once

#include <sstream>
#include <string>
#include <vector>

// What is wrong with a program's --help: every line wider than 80 columns, and
// every line that shows a value by the option parser's name for its type
// rather than by its own name (N, FILE). One finding per faulty line.
inline std::vector<std::string> helpFaults(const std::string& help) {
  static const char* const kTypeNames[] = {"TEXT", "INT", "UINT", "FLOAT", "BOOLEAN", "ENUM"};
  std::vector<std::string> faults;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    bool typed = false;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      const std::string head = word.substr(0, word.find_first_of(":[,"));
      for (const char* type : kTypeNames) typed = typed || head == type;
    }
    if (line.size() > 80 || typed) faults.push_back(line);
  }
  return faults;
}
