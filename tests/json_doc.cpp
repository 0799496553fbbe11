/*
 * Parses the text once into an nlohmann::json owned by a unique_ptr, and each reader checks the
 * pointer with contains first, so a missing value gives "", 0 or a failed test, not a library
 * exception.
 */
#include "json_doc.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

JsonDoc::JsonDoc(const std::string& text)
    : doc_(std::make_unique<nlohmann::json>(nlohmann::json::parse(text))) {}

// Defaulted here, where nlohmann::json is complete, because the header only forward-declares it
// and unique_ptr must see the full type to delete it.
JsonDoc::~JsonDoc() = default;

std::string JsonDoc::operator[](const std::string& pointer) const {
  const nlohmann::json::json_pointer at(pointer);
  return doc_->contains(at) ? doc_->at(at).dump() : std::string();
}

std::int64_t JsonDoc::integer(const std::string& pointer) const {
  const nlohmann::json::json_pointer at(pointer);
  if (!doc_->contains(at) || !doc_->at(at).is_number_integer()) {
    // ADD_FAILURE lets the test go on, so the caller still gets 0.
    ADD_FAILURE() << "no integer at " << pointer;
    return 0;
  }
  return doc_->at(at).get<std::int64_t>();
}

std::size_t JsonDoc::size(const std::string& pointer) const {
  const nlohmann::json::json_pointer at(pointer);
  return doc_->contains(at) ? doc_->at(at).size() : 0;
}
