// Texts that held a password or its digest are overwritten before their memory is let go:
// the password stays in its edit box alone, and nothing of a query outlives it in memory.
#pragma once

#include <cstring>

#include <string>
#include <tuple>

template <typename Char>
void Wipe(std::basic_string<Char>& text) {
  if (text.capacity() > 0) ::explicit_bzero(text.data(), text.capacity() * sizeof(Char));
  text.clear();
}

// Wipes the strings it names when the scope ends, whichever way it ends.
template <typename... Texts>
class WipeAtExit {
 public:
  explicit WipeAtExit(Texts&... texts) : texts_(&texts...) {}
  ~WipeAtExit() {
    std::apply([](auto*... text) { (Wipe(*text), ...); }, texts_);
  }
  WipeAtExit(const WipeAtExit&) = delete;
  WipeAtExit& operator=(const WipeAtExit&) = delete;

 private:
  std::tuple<Texts*...> texts_;
};

// Overwrites the stack below the caller's frame, where the frames of finished calls (the
// digest's computation, the conversions) left their locals.
void WipeStackBelow();
