// A small check harness for the platform layer's conformance checks that are built twice:
// against the layer here, and with mingw-w64 against the real Win32 headers, to run under
// Wine. Each check states what Win32 does; a check that one side is known to get wrong is
// marked, with the reason, by ORACLE_DEPARTURE on a scope. On the marked side it must fail
// (a marked check that passes is reported, so the mark goes once the fault is fixed), on
// the other it must pass, so that a difference between the two sides that nobody
// explained fails one of the runs.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <win32/windows.h>
#endif

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

namespace oracle {

enum Side : unsigned { kHere = 1u, kWine = 2u };

#ifdef _WIN32
constexpr Side kThisSide = kWine;
#else
constexpr Side kThisSide = kHere;
#endif

// UTF-16 text for either side's Win32 calls: WCHAR is char16_t here and a 16-bit wchar_t
// under mingw, with the same units.
inline const WCHAR* W(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}
inline WCHAR* W(char16_t* text) {
  return reinterpret_cast<WCHAR*>(text);
}

// Registers a check function under its name (file order within a file).
int Register(const char* name, void (*run)());

// The marks in force: which sides depart, and why.
class DepartureScope {
 public:
  DepartureScope(unsigned sides, const char* reason);
  ~DepartureScope();
  DepartureScope(const DepartureScope&) = delete;
  DepartureScope& operator=(const DepartureScope&) = delete;

 private:
  unsigned saved_sides_;
  const char* saved_reason_;
};

void Record(bool ok, const char* what, const char* file, int line, const std::string& detail);

inline std::string Show(const std::string& bytes) {
  std::ostringstream out;
  out << '"';
  for (unsigned char c : bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    out << (c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                  : std::string("\\x") + kHex[c >> 4] + kHex[c & 15]);
  }
  out << '"';
  return out.str();
}
inline std::string Show(const std::u16string& units) {
  std::ostringstream out;
  out << "u\"" << std::hex;
  for (char16_t u : units) out << "\\u" << static_cast<unsigned>(u);
  out << '"';
  return out.str();
}
template <typename T>
std::string Show(const T& value) {
  std::ostringstream out;
  if constexpr (std::is_pointer_v<T>)
    out << reinterpret_cast<const void*>(value);
  else if constexpr (std::is_enum_v<T>)
    out << static_cast<long long>(value);
  else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
    out << static_cast<int>(value);
  else
    out << value;
  return out.str();
}

template <typename A, typename B>
void RecordEqual(const A& a, const B& b, const char* what, const char* file, int line) {
  bool same;
  if constexpr (std::is_integral_v<A> && std::is_integral_v<B>)
    same = static_cast<long long>(a) == static_cast<long long>(b);
  else
    same = a == b;
  Record(same, what, file, line, same ? std::string() : Show(a) + " vs " + Show(b));
}

}  // namespace oracle

#define ORACLE_JOIN2(a, b) a##b
#define ORACLE_JOIN(a, b) ORACLE_JOIN2(a, b)

// A function of checks: ORACLE_TEST(MoveFileExOfFolders) { ... }
#define ORACLE_TEST(name)                                            \
  static void name();                                                \
  [[maybe_unused]] static const int ORACLE_JOIN(name, _registered) = \
      ::oracle::Register(#name, name);                               \
  static void name()

#define ORACLE_CHECK(condition) \
  ::oracle::Record(static_cast<bool>(condition), #condition, __FILE__, __LINE__, std::string())
#define ORACLE_EQ(actual, expected) \
  ::oracle::RecordEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)

// Marks the checks of the enclosing scope as departing on the given sides (oracle::kHere,
// oracle::kWine or both), with the reason.
#define ORACLE_DEPARTURE(sides, reason) \
  const ::oracle::DepartureScope ORACLE_JOIN(oracle_departure_, __LINE__)(sides, reason)
