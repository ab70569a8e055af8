// The attribute commands every element has ("left", "top", ... "sound").
// Words are compared exactly: "Pixels" selects relative metrics and "True"
// does nothing for "visible".
#pragma once

#include "gui_elements/elements/StringInterface.h"

namespace gui_elements::GuiElementCommands {

// Like every command here, CmdLeft holds no state and acts only through the element passed in. It
// reads and writes the left edge in the element's current metrics.
class CmdLeft final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdTop final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdWidth final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdHeight final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdMaterial takes the material by name; an empty value is ignored rather than clearing the
// material.
class CmdMaterial final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdCaption final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdMetricsMode maps the words "pixels" and "relative" to the mode constants. Since switching
// changes how stored positions are read, its place among the attributes matters.
class CmdMetricsMode final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdHorizontalAlign final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdVerticalAlign final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdToolTip final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdVisible reports effective visibility but sets only the element's own flag through show and
// hide, so reading back need not match what was written.
class CmdVisible final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdEvTransparent writes the flag bit directly, with no virtual hook.
class CmdEvTransparent final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

class CmdEnable final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdToolTipType chooses between free and right placement of the tooltip.
class CmdToolTipType final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdContainsRadius switches hit testing to a circle once the radius is above 0.
class CmdContainsRadius final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdOffsByPress toggles a flag that only buttons read.
class CmdOffsByPress final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

// CmdSndFx reads and writes the whole sound table as one |-separated list of event-name and
// sound-key pairs. A malformed list leaves the table unchanged.
class CmdSndFx final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override;
    void doSet(StringInterface* target, const std::string& value) const override;
};

} // namespace gui_elements::GuiElementCommands
