// A process-wide object built on first use and never destroyed. The platform's tables and
// the framework's pools are reached from other objects' static destructors, exit handlers
// and threads still running at exit, so they must outlive every static destructor.
//   static platform::NoDestructor<Table> table(arguments);  ...  table->Find(...)
#pragma once

#include <new>
#include <utility>

namespace platform {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  ~NoDestructor() = default;  // leaves the object alone

  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* get() const { return std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() { return *get(); }
  const T& operator*() const { return *get(); }
  T* operator->() { return get(); }
  const T* operator->() const { return get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform
