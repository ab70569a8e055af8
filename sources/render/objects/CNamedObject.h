// Identity of game and scene objects: a process-wide unique number, and a
// name that is unique among the named objects alive at the same time.
//
// Numbers come from one counter that starts at 0 and is never reset; the
// first object is numbered 1. The same counter supplies the suffix of
// generated names, so a named object built with base "RO_" is called
// "RO__<its number>". Asking for a name already in use never fails: the
// object gets the name with "_" and the counter value appended (repeated
// until free) and setName answers false. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CObjectWithUnikalNumber {
public:
    // Takes the next number of the counter.
    CObjectWithUnikalNumber();
    virtual ~CObjectWithUnikalNumber() = default;
    CObjectWithUnikalNumber(const CObjectWithUnikalNumber&) = delete;
    CObjectWithUnikalNumber& operator=(const CObjectWithUnikalNumber&) = delete;

    int32_t getUnikalNumber() const { return m_unikalNumber; }

    // The counter's current value (the number of the newest object, or one
    // past it after a generated name).
    static int32_t counterValue();

protected:
    // Increments the counter and returns the new value.
    static int32_t nextCounterValue();

private:
    int32_t m_unikalNumber;
};

class CNamedObject : public CObjectWithUnikalNumber {
public:
    // Draws a number, then takes baseName + "_" + the counter value.
    explicit CNamedObject(const std::string& baseName);
    // Frees the name.
    ~CNamedObject() override;

    // True when the object now carries exactly `name` (or already did);
    // false when the name was taken and a suffixed one was given instead.
    bool setName(const std::string& name);
    // baseName + "_" + the counter value (then incremented), through setName.
    bool setSuffixedName(const std::string& baseName);
    // Inserts the current name; false without change when it is taken.
    bool registerName();
    // Removes the current name's key (whatever object it maps to); true for
    // an empty name without removing anything, false when the name is no key.
    bool unregisterName();

    const std::string& getName() const { return m_name; }

    // Whether the registry holds the name as a key. The registry only
    // answers this: it never hands its pointers out (an empty name may stay
    // a key after its object is gone, as unregisterName leaves it).
    static bool isNameRegistered(const std::string& name);
    static size_t registeredNameCount();

private:
    std::string m_name;
};
