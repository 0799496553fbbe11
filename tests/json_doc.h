#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

// A JSON document, parsed once and read by JSON pointer ("/averages/waiting").
// Only json_doc.cpp expands the JSON library, once for all the tests that
// read JSON (build time only).
class JsonDoc {
 public:
  // Throws when `text` is not JSON.
  explicit JsonDoc(const std::string& text);
  ~JsonDoc();
  JsonDoc(const JsonDoc&) = delete;
  JsonDoc& operator=(const JsonDoc&) = delete;

  // The value at `pointer` as compact JSON ("null", "3", "-5.0", "\"SRTF\"",
  // "[1,2]"); "" when there is none.
  std::string operator[](const std::string& pointer) const;
  // The integer at `pointer`; fails the test and gives 0 when there is none.
  std::int64_t integer(const std::string& pointer) const;
  // The elements of the array or object at `pointer`.
  std::size_t size(const std::string& pointer) const;

 private:
  std::unique_ptr<nlohmann::json> doc_;
};
