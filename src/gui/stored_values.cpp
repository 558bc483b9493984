/*
 * Each reader here checks that a stored value has the kind it needs, then returns the matching
 * field. A mismatch throws EReadError before the field is read, so no conversion between kinds
 * takes place. The component name serves only the error text.
 */
#include "gui/stored_values.h"

#include <string>

#include "gui/gui_errors.h"

namespace gui {
namespace {

void Require(const StoredProperty& property, const std::string& component, StoredValue::Kind kind) {
  if (property.value.kind == kind) return;
  throw EReadError("Stored property " + component + "." + property.name + " needs " +
                   StoredValue::KindName(kind) + ", not " +
                   StoredValue::KindName(property.value.kind));
}

}  // namespace

std::int32_t StoredInteger(const StoredProperty& property, const std::string& component) {
  Require(property, component, StoredValue::Kind::Integer);
  return property.value.integer;
}

std::int32_t StoredInteger(const StoredProperty& property, const std::string& component,
                           std::int32_t low, std::int32_t high) {
  const std::int32_t value = StoredInteger(property, component);
  // Both ends are allowed: with 0 .. 32767, the values 0 and 32767 pass and -1 throws.
  if (value < low || value > high) {
    throw EReadError("Stored property " + component + "." + property.name + " is " +
                     std::to_string(value) + ", outside " + std::to_string(low) + " .. " +
                     std::to_string(high));
  }
  return value;
}

// The reference points into the property, so it must not outlive it.
const std::string& StoredText(const StoredProperty& property, const std::string& component) {
  Require(property, component, StoredValue::Kind::Text);
  return property.value.text;
}

const std::string& StoredIdentifier(const StoredProperty& property, const std::string& component) {
  Require(property, component, StoredValue::Kind::Identifier);
  // Identifiers share the text field with Text values; only the kind tells them apart, so
  // StoredText refuses an identifier.
  return property.value.text;
}

bool StoredBoolean(const StoredProperty& property, const std::string& component) {
  Require(property, component, StoredValue::Kind::Boolean);
  return property.value.boolean;
}

}  // namespace gui
