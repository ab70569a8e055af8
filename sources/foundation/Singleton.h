// QCC::Singleton: the one published instance of a class.
//
// The object's constructor publishes it and its destructor withdraws it; the
// owner (start-up code) creates and deletes it. getInstance is null before
// creation and after deletion. Not thread safe: made and destroyed on the
// main thread.
#pragma once

namespace QCC {

template <class T> class Singleton {
public:
    static T* getInstance() { return s_instance != nullptr ? static_cast<T*>(s_instance) : nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    // The base pointer is kept and cast only once the object is complete.
    Singleton() { s_instance = this; }
    virtual ~Singleton()
    {
        if (s_instance == this) {
            s_instance = nullptr;
        }
    }

private:
    static inline Singleton* s_instance = nullptr;
};

} // namespace QCC
