// Commands that call a function when they update: a member of a target
// object, once or until it answers true. None of them is in the command
// factory: a save cannot hold a function, so they are dropped on load (with
// a log line naming them).
//
// The General forms carry an option byte: CALL_REPEAT_UNTIL_TRUE makes
// CmdCallFunctionGeneral0Ret run until the call answers true;
// CALL_OWNS_TARGET makes the command own its target, which its finish phase
// deletes (and its destructor, if it never got a finish phase).
#pragma once

#include "commands/queue/AbstractCommand.h"
#include "commands/queue/GlobalFunction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

enum CallFunctionOption : uint8_t {
    CALL_REPEAT_UNTIL_TRUE = 1,
    CALL_OWNS_TARGET = 2,
};

// Owned target handling shared by the General forms.
template <class T> class CmdCallFunctionOwning : public AbstractCommand {
public:
    ~CmdCallFunctionOwning() override { releaseTarget(); }

    int32_t execute(int32_t phase) override
    {
        if (phase == CMD_PHASE_FINISH) {
            releaseTarget();
        }
        return CMD_RESULT_RUNNING;
    }

    T* getTarget() const { return target; }
    uint8_t getOption() const { return option; }

protected:
    CmdCallFunctionOwning(T* target, uint8_t option)
        : target(target)
        , option(option)
    {
    }

    T* target;
    uint8_t option;

private:
    void releaseTarget()
    {
        if ((option & CALL_OWNS_TARGET) != 0 && target != nullptr) {
            delete target;
            target = nullptr;
        }
    }
};

// Calls target->function() on every update; finished when it answers true.
template <class T> class CmdCallFunction0 : public AbstractCommand {
public:
    using Function = bool (T::*)();

    CmdCallFunction0(T* target, Function function)
        : target(target)
        , function(function)
    {
    }

    int32_t update() override
    {
        if (target == nullptr || function == nullptr) {
            return CMD_UPDATE_FINISHED;
        }
        return std::invoke(function, target) ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
    }

    const std::string& getTypeName() const override
    {
        static const std::string name("CmdCallFunction0");
        return name;
    }

private:
    T* target;
    Function function;
};

// Calls target->function(argument) on every update with a copy of the
// argument; finished when it answers true.
template <class T, class A> class CmdCallFunction1 : public AbstractCommand {
public:
    using Function = bool (T::*)(A);
    using Argument = std::remove_cvref_t<A>;

    CmdCallFunction1(T* target, Function function, Argument argument)
        : target(target)
        , function(function)
        , argument(std::move(argument))
    {
    }

    int32_t update() override
    {
        if (target == nullptr || function == nullptr) {
            return CMD_UPDATE_FINISHED;
        }
        return std::invoke(function, target, argument) ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
    }

    const std::string& getTypeName() const override
    {
        static const std::string name("CmdCallFunction1");
        return name;
    }

private:
    T* target;
    Function function;
    Argument argument;
};

// Calls target->function() once; always finished.
template <class T, class R> class CmdCallFunctionGeneral0 : public CmdCallFunctionOwning<T> {
public:
    using Function = R (T::*)();

    CmdCallFunctionGeneral0(T* target, uint8_t option, Function function)
        : CmdCallFunctionOwning<T>(target, option)
        , function(function)
    {
    }

    int32_t update() override
    {
        T* object = this->target;
        if (object != nullptr && function != nullptr) {
            std::invoke(function, object);
        }
        return CMD_UPDATE_FINISHED;
    }

    const std::string& getTypeName() const override
    {
        static const std::string name("CmdCallFunctionGeneral0");
        return name;
    }

private:
    Function function;
};

// Calls target->function(argument) once with a copy of the argument; always finished.
template <class T, class R, class A> class CmdCallFunctionGeneral1 : public CmdCallFunctionOwning<T> {
public:
    using Function = R (T::*)(A);
    using Argument = std::remove_cvref_t<A>;

    CmdCallFunctionGeneral1(T* target, Argument argument, uint8_t option, Function function)
        : CmdCallFunctionOwning<T>(target, option)
        , argument(std::move(argument))
        , function(function)
    {
    }

    int32_t update() override
    {
        T* object = this->target;
        if (object != nullptr && function != nullptr) {
            std::invoke(function, object, argument);
        }
        return CMD_UPDATE_FINISHED;
    }

    const std::string& getTypeName() const override
    {
        static const std::string name("CmdCallFunctionGeneral1");
        return name;
    }

private:
    Argument argument;
    Function function;
};

// Calls a GlobalFunction kind (its call() unless another member is given).
// With CALL_REPEAT_UNTIL_TRUE it is called again on each update until it
// answers true; otherwise the command is finished after one call.
template <class T, class R = bool> class CmdCallFunctionGeneral0Ret : public CmdCallFunctionOwning<T> {
public:
    using Function = R (T::*)();

    CmdCallFunctionGeneral0Ret(T* target, uint8_t option, Function function = &T::call)
        : CmdCallFunctionOwning<T>(target, option)
        , function(function)
    {
    }

    int32_t update() override
    {
        T* object = this->target;
        if (object == nullptr || function == nullptr) {
            return CMD_UPDATE_FINISHED;
        }
        const bool answer = static_cast<bool>(std::invoke(function, object));
        if ((this->option & CALL_REPEAT_UNTIL_TRUE) != 0 && !answer) {
            return CMD_UPDATE_RUNNING;
        }
        return CMD_UPDATE_FINISHED;
    }

    const std::string& getTypeName() const override
    {
        static const std::string name("CmdCallFunctionGeneral0Ret");
        return name;
    }

private:
    Function function;
};
