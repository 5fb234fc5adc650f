/*
 * Implements an in-memory JSON tree. A value holds one alternative of a variant, and objects and
 * arrays own their children through unique pointers, so copying a container copies its whole
 * subtree while moving it hands the children over. Lookups return borrowed pointers, null when
 * nothing is found, and typed getters report a mismatch instead of converting. The mutators here
 * turn null children away, which lets the copying code and the writer dereference children without
 * a check.
 */
#include <widejson/json_value.h>

#include <utility>

namespace querylib {

// ---- JsonObject ----

JsonObject::JsonObject() = default;
// Defaulted out of line because JsonValue contains this class by value: it is still incomplete
// when the class is defined, and destroying the owned values needs the complete type.
JsonObject::JsonObject(JsonObject&& other) noexcept = default;
JsonObject& JsonObject::operator=(JsonObject&& other) noexcept = default;
JsonObject::~JsonObject() = default;

JsonObject::JsonObject(const JsonObject& other) {
  // The source is walked in key order, so end() is the right hint for each insertion and no search
  // is needed.
  for (const auto& [key, value] : other.members_)
    members_.emplace_hint(members_.end(), key, std::make_unique<JsonValue>(*value));
}

JsonObject& JsonObject::operator=(const JsonObject& other) {
  if (this != &other) {
    // The copy is finished before anything here is released, so a failed allocation leaves this
    // object unchanged and the source may even be nested inside it.
    JsonObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Constness does not pass through unique_ptr, so a const method can return a mutable pointer; the
// const overloads of Find add it back.
JsonValue* JsonObject::FindView(std::u16string_view key) const {
  auto it = members_.find(key);
  return it == members_.end() ? nullptr : it->second.get();
}

JsonValue* JsonObject::Find(const char16_t* key) {
  // A string view must not be built from a null pointer, so a null key counts as not found.
  return key ? FindView(key) : nullptr;
}
JsonValue* JsonObject::Find(const std::u16string& key) {
  return FindView(key);
}
const JsonValue* JsonObject::Find(const char16_t* key) const {
  return key ? FindView(key) : nullptr;
}
const JsonValue* JsonObject::Find(const std::u16string& key) const {
  return FindView(key);
}

void JsonObject::Store(std::u16string_view key, std::unique_ptr<JsonValue> fresh) {
  // One search serves both outcomes: with keys a and c, storing b stops at c, fails the equality
  // test and inserts just before it.
  auto it = members_.lower_bound(key);
  if (it != members_.end() && it->first == key) {
    // Replace in place: the member keeps its slot, the old payload is released.
    *it->second = std::move(*fresh);
    return;
  }
  members_.emplace_hint(it, std::u16string(key), std::move(fresh));
}

// The values are made on the heap at once, so that nothing is moved on the way in. Each is
// complete before the lookup: the source may be this object or one of its members.
void JsonObject::SetMember(std::u16string_view key, const char16_t* text) {
  // Null text is stored as an empty string, not as JSON null.
  Store(key, std::make_unique<JsonValue>(std::u16string(text ? text : u"")));
}

void JsonObject::SetMember(std::u16string_view key, const std::u16string& text) {
  Store(key, std::make_unique<JsonValue>(text));
}

void JsonObject::SetMember(std::u16string_view key, const JsonObject& object) {
  Store(key, std::make_unique<JsonValue>(object));
}

void JsonObject::SetMember(std::u16string_view key, const JsonArray& array) {
  Store(key, std::make_unique<JsonValue>(array));
}

void JsonObject::SetMember(std::u16string_view key, std::unique_ptr<JsonValue> value) {
  if (!value) return;
  auto it = members_.lower_bound(key);
  if (it != members_.end() && it->first == key) {
    // Here the JsonValue itself is replaced, so earlier pointers from Find for this key dangle,
    // whereas Store assigns into the existing one and keeps its address.
    it->second = std::move(value);
    return;
  }
  members_.emplace_hint(it, std::u16string(key), std::move(value));
}

bool JsonObject::Insert(std::u16string key, std::unique_ptr<JsonValue> value) {
  if (!value) return false;
  // An existing key keeps its value: the result is false and the rejected value dies with the
  // parameter.
  return members_.try_emplace(std::move(key), std::move(value)).second;
}

void JsonObject::clear() {
  members_.clear();
}

// ---- JsonArray ----

JsonArray::JsonArray() = default;
JsonArray::JsonArray(JsonArray&& other) noexcept = default;
JsonArray& JsonArray::operator=(JsonArray&& other) noexcept = default;
JsonArray::~JsonArray() = default;

JsonArray::JsonArray(const JsonArray& other) {
  for (const auto& value : other.elements_)
    elements_.push_back(std::make_unique<JsonValue>(*value));
}

JsonArray& JsonArray::operator=(const JsonArray& other) {
  if (this != &other) {
    JsonArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void JsonArray::Append(std::unique_ptr<JsonValue> value) {
  // Null is dropped silently, so the array does not grow.
  if (value) elements_.push_back(std::move(value));
}

JsonValue* JsonArray::At(std::size_t index) {
  return index < elements_.size() ? elements_[index].get() : nullptr;
}

const JsonValue* JsonArray::At(std::size_t index) const {
  return index < elements_.size() ? elements_[index].get() : nullptr;
}

void JsonArray::clear() {
  elements_.clear();
}

// ---- JsonValue ----

JsonValue::JsonValue(JsonType kind) {
  switch (kind) {
    case JsonType::Null:
      break;
    case JsonType::Bool:
      payload_.emplace<bool>(false);
      break;
    case JsonType::String:
      payload_.emplace<std::u16string>();
      break;
    case JsonType::Integer:
      payload_.emplace<std::int64_t>(0);
      break;
    case JsonType::Real:
      payload_.emplace<double>(0.0);
      break;
    case JsonType::Object:
      payload_.emplace<JsonObject>();
      break;
    case JsonType::Array:
      payload_.emplace<JsonArray>();
      break;
  }
}

JsonValue JsonValue::MakeBool(bool flag) {
  JsonValue value;
  value.payload_.emplace<bool>(flag);
  return value;
}

JsonValue JsonValue::MakeInteger(std::int64_t number) {
  JsonValue value;
  value.payload_.emplace<std::int64_t>(number);
  return value;
}

JsonValue JsonValue::MakeReal(double number) {
  JsonValue value;
  value.payload_.emplace<double>(number);
  return value;
}

std::optional<bool> JsonValue::GetBool() const {
  if (const bool* flag = std::get_if<bool>(&payload_)) return *flag;
  return std::nullopt;
}

std::optional<std::int64_t> JsonValue::GetInteger() const {
  if (const std::int64_t* number = std::get_if<std::int64_t>(&payload_)) return *number;
  return std::nullopt;
}

// No widening takes place: MakeInteger(3) yields nullopt here and 3 from GetInteger.
std::optional<double> JsonValue::GetReal() const {
  if (const double* number = std::get_if<double>(&payload_)) return *number;
  return std::nullopt;
}

// The pointer borrows from the payload and is good only until the value is reassigned or
// destroyed.
const std::u16string* JsonValue::GetString() const {
  return std::get_if<std::u16string>(&payload_);
}
JsonObject* JsonValue::GetObject() {
  return std::get_if<JsonObject>(&payload_);
}
const JsonObject* JsonValue::GetObject() const {
  return std::get_if<JsonObject>(&payload_);
}
JsonArray* JsonValue::GetArray() {
  return std::get_if<JsonArray>(&payload_);
}
const JsonArray* JsonValue::GetArray() const {
  return std::get_if<JsonArray>(&payload_);
}

std::unique_ptr<JsonValue> Clone(const JsonValue& value) {
  return std::make_unique<JsonValue>(value);
}

void Clear(JsonValue& value) {
  value = JsonValue();
}

}  // namespace querylib
