// The framework's handle maps: a handle's attached wrapper, else one temporary wrapper per
// handle kept until the map's temporaries are cleared (they never own their handles).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tkx::gdi {

template <class Handle, class Wrapper>
class HandleMap {
public:
    // `fits` says whether a temporary wrapper still suits the handle, `make` makes a new one,
    // `bind` and `unbind` set and clear the wrapper's handle.
    using Fits = std::function<bool(const Wrapper&, Handle)>;
    using Make = std::function<std::unique_ptr<Wrapper>(Handle)>;
    using Bind = std::function<void(Wrapper&, Handle)>;

    HandleMap(Fits fits, Make make, Bind bind) : fits_(fits), make_(make), bind_(bind) {}

    Wrapper* FromHandle(Handle h)
    {
        if (!h)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto p = permanent_.find(h);
        if (p != permanent_.end())
            return p->second;
        std::unique_ptr<Wrapper>& slot = temporary_[h];
        if (!slot || !fits_(*slot, h)) {
            if (slot)
                bind_(*slot, Handle{});
            slot = make_(h);
        }
        bind_(*slot, h);
        return slot.get();
    }
    // The attached wrapper only; null without one.
    Wrapper* FindPermanent(Handle h)
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto p = permanent_.find(h);
        return p == permanent_.end() ? nullptr : p->second;
    }
    void Attach(Handle h, Wrapper* w)
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        permanent_[h] = w;
    }
    void Detach(Handle h, const Wrapper* w)
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto p = permanent_.find(h);
        if (p != permanent_.end() && p->second == w)
            permanent_.erase(p);
    }
    void DeleteTemporaries()
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto& [h, w] : temporary_)
            bind_(*w, Handle{});
        temporary_.clear();
    }

private:
    Fits fits_;
    Make make_;
    Bind bind_;
    std::recursive_mutex lock_;
    std::map<Handle, Wrapper*> permanent_;
    std::map<Handle, std::unique_ptr<Wrapper>> temporary_;
};

}  // namespace tkx::gdi
