// GlobalFunction: a named callable object that call-function commands run;
// its bool result is the command's outcome. Kinds are created by name
// through getCallFunctionFactory.
#pragma once

#include "foundation/SharedPtr.h"

namespace Attr {
class AbstractAttribute;
}

class GlobalFunction {
public:
    GlobalFunction() = default;
    virtual ~GlobalFunction() = default;

    GlobalFunction(const GlobalFunction&) = delete;
    GlobalFunction& operator=(const GlobalFunction&) = delete;

    // Hands the function a tree of parameters; the base ignores it.
    virtual void setParameters(const SharedPtr<Attr::AbstractAttribute>& parameters);
    // A test callers may ask of the function; the base answers false.
    virtual bool check(void* argument);
    // Runs the function.
    virtual bool call() = 0;
};
