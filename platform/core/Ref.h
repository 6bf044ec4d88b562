#pragma once
// Tracked things (objects, components) and references to them that know when the thing is gone.
#include <memory>
#include <stdexcept>
#include <string>

namespace td {

// Thrown when game code follows a reference whose object was removed or never set. The runtime
// catches it around every behaviour call and logs it, so one bad reference never ends the game.
struct NullReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Base of everything a Ref can point to: a token whose expiry marks the end of its life.
class Tracked {
public:
    Tracked() : token_(std::make_shared<char>(0)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;

    bool alive() const { return token_ != nullptr; }
    std::weak_ptr<char> token() const { return token_; }

protected:
    void expire() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

// A reference that reads as empty once its target is removed. Following an empty one throws.
template <class T>
class Ref {
public:
    using element_type = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = p->token();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* checked() const {
        T* p = get();
        if (!p) throw NullReference(ptr_ ? "reference to a removed object" : "reference not set");
        return p;
    }
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace td
