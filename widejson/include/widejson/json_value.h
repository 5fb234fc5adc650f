// The wide JSON model: a value of one of seven kinds, an object kept sorted by key and an
// array kept in the order of appending. All text is UTF-16. Containers own their values and
// copies are deep.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace querylib {

// The kind of a value; the numbers are part of the model.
enum class JsonType : std::int32_t {
  Null = 0,
  Bool = 1,
  String = 2,
  Integer = 3,
  Real = 4,
  Object = 5,
  Array = 6,
};

class JsonValue;
class JsonArray;

// Members sorted by key in UTF-16 code-unit order (a prefix sorts first); each key once.
class JsonObject {
 public:
  using Members = std::map<std::u16string, std::unique_ptr<JsonValue>, std::less<>>;

  JsonObject();
  JsonObject(const JsonObject& other);
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(const JsonObject& other);
  JsonObject& operator=(JsonObject&& other) noexcept;
  ~JsonObject();

  // The member value for a key, or null. The object keeps ownership.
  JsonValue* Find(const char16_t* key);
  JsonValue* Find(const std::u16string& key);
  const JsonValue* Find(const char16_t* key) const;
  const JsonValue* Find(const std::u16string& key) const;

  // Replaces the value of an existing key in place, or inserts a new member. The text forms
  // make a String; the container forms store a deep copy, so a caller that wants to fill a
  // nested container looks it up again with Find afterwards.
  void SetMember(std::u16string_view key, const char16_t* text);
  void SetMember(std::u16string_view key, const std::u16string& text);
  void SetMember(std::u16string_view key, const JsonObject& object);
  void SetMember(std::u16string_view key, const JsonArray& array);
  // Replaces or inserts, taking ownership of the value (any kind). A null value is ignored.
  void SetMember(std::u16string_view key, std::unique_ptr<JsonValue> value);

  // Inserts a member only when the key is absent; returns false (and drops the value) when
  // the key is already present or the value is null.
  bool Insert(std::u16string key, std::unique_ptr<JsonValue> value);

  const Members& members() const { return members_; }
  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  void clear();

 private:
  JsonValue* FindView(std::u16string_view key) const;
  void Store(std::u16string_view key, std::unique_ptr<JsonValue> fresh);

  Members members_;
};

// A double-ended sequence of owned values in the order they were appended.
class JsonArray {
 public:
  using Elements = std::deque<std::unique_ptr<JsonValue>>;

  JsonArray();
  JsonArray(const JsonArray& other);
  JsonArray(JsonArray&& other) noexcept;
  JsonArray& operator=(const JsonArray& other);
  JsonArray& operator=(JsonArray&& other) noexcept;
  ~JsonArray();

  // Adds a value at the end and takes ownership of it. A null value is ignored.
  void Append(std::unique_ptr<JsonValue> value);

  // The element at an index, or null past the end.
  JsonValue* At(std::size_t index);
  const JsonValue* At(std::size_t index) const;

  const Elements& elements() const { return elements_; }
  std::size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }
  void clear();

 private:
  Elements elements_;
};

// A kind and its payload. Default-constructed values are Null.
class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(std::u16string text) : payload_(std::move(text)) {}
  explicit JsonValue(JsonObject object) : payload_(std::move(object)) {}
  // Two forms, so that a moved array is moved once: each move of the sequence allocates.
  explicit JsonValue(const JsonArray& array) : payload_(array) {}
  explicit JsonValue(JsonArray&& array) : payload_(std::move(array)) {}
  // An empty value of the kind (false, "", 0, 0.0, {} or []) made in place, for a container
  // to be filled where it stands.
  explicit JsonValue(JsonType kind);

  static JsonValue MakeBool(bool flag);
  static JsonValue MakeInteger(std::int64_t number);
  static JsonValue MakeReal(double number);

  JsonType type() const { return static_cast<JsonType>(payload_.index()); }
  bool IsNull() const { return type() == JsonType::Null; }

  // Each accessor gives the payload when the value is of that kind, otherwise nothing.
  std::optional<bool> GetBool() const;
  std::optional<std::int64_t> GetInteger() const;
  std::optional<double> GetReal() const;
  const std::u16string* GetString() const;
  JsonObject* GetObject();
  const JsonObject* GetObject() const;
  JsonArray* GetArray();
  const JsonArray* GetArray() const;

 private:
  // The alternatives stand in the order of the JsonType numbers.
  using Payload = std::variant<std::monostate, bool, std::u16string, std::int64_t, double,
                               JsonObject, JsonArray>;
  Payload payload_;
};

// A new value of the same kind with a deep copy of the payload.
std::unique_ptr<JsonValue> Clone(const JsonValue& value);

// Releases the payload (a container with all its children) and makes the value Null.
void Clear(JsonValue& value);

}  // namespace querylib
