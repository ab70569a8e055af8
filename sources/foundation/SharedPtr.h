// SharedPtr: the counted owning handle shared objects travel in.
//
// A handle is the object pointer and a pointer to a separately allocated
// count (from malloc, not the game allocator). Copies share the count; the
// last handle to go deletes the object through its (virtual) destructor.
// A raw pointer must be handed to exactly one construction: two handles built
// from one pointer would each delete it. Not thread safe: handles to one
// object live on one thread at a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class SharedPtr {
public:
    SharedPtr() = default;

    explicit SharedPtr(T* object)
        : m_object(object)
    {
        if (m_object != nullptr) {
            m_count = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            if (m_count == nullptr) {
                delete object;
                throw std::bad_alloc();
            }
            *m_count = 1;
        }
    }

    SharedPtr(const SharedPtr& other)
        : m_object(other.m_object)
        , m_count(other.m_count)
    {
        increment();
    }

    // A handle to a derived object converts to a handle to its base, sharing the count.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(const SharedPtr<U>& other)
        : m_object(other.m_object)
        , m_count(other.m_count)
    {
        increment();
    }

    SharedPtr(SharedPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_count(std::exchange(other.m_count, nullptr))
    {
    }

    ~SharedPtr() { release(); }

    SharedPtr& operator=(const SharedPtr& other)
    {
        assign(other.m_object, other.m_count);
        return *this;
    }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr& operator=(const SharedPtr<U>& other)
    {
        assign(other.m_object, other.m_count);
        return *this;
    }

    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (this != &other) {
            release();
            m_object = std::exchange(other.m_object, nullptr);
            m_count = std::exchange(other.m_count, nullptr);
        }
        return *this;
    }

    T* get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool isNull() const { return m_object == nullptr; }

    // The number of live handles sharing the object; 0 for a null handle.
    int32_t useCount() const { return m_count != nullptr ? *m_count : 0; }

    // Drops this handle's share, leaving a null handle.
    void reset()
    {
        release();
        m_object = nullptr;
        m_count = nullptr;
    }

    // A handle of another type sharing this one's count, for downcasts the
    // caller knows to be right (the object's type code says so).
    template <class U> SharedPtr<U> staticCast() const
    {
        SharedPtr<U> result;
        result.m_object = static_cast<U*>(m_object);
        result.m_count = m_count;
        result.increment();
        return result;
    }

    friend bool operator==(const SharedPtr& a, const SharedPtr& b) { return a.m_object == b.m_object; }
    friend bool operator==(const SharedPtr& a, std::nullptr_t) { return a.m_object == nullptr; }

private:
    template <class U> friend class SharedPtr;

    void increment()
    {
        if (m_count != nullptr) {
            ++*m_count;
        }
    }

    template <class U> void assign(U* object, int32_t* count)
    {
        if (m_object == object) {
            return;
        }
        // Take the new share first, so assigning from a handle sharing our
        // count never drops it to zero on the way.
        if (count != nullptr) {
            ++*count;
        }
        T* oldObject = m_object;
        int32_t* oldCount = m_count;
        m_object = object;
        m_count = count;
        releaseShare(oldObject, oldCount);
    }

    void release() { releaseShare(m_object, m_count); }

    static void releaseShare(T* object, int32_t* count)
    {
        if (count == nullptr) {
            return;
        }
        if (--*count == 0) {
            delete object;
            std::free(count);
        }
    }

    T* m_object = nullptr;
    int32_t* m_count = nullptr;
};
