/*
 * Checks when the message box may open a window and what it prints when it may not. The
 * parameterised test sets four environment variables for each case through Environment, which
 * restores them afterwards, and compares messageBoxWindowsAllowed with the expected answer. The
 * last test turns windows off and captures standard error.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets or clears environment variables for one test and puts them back.
class Environment {
public:
    // Saves the current value, or the fact that the variable was absent, before changing it; a
    // null value unsets the variable. Setting one name twice keeps both saves, and the destructor
    // restores them in reverse order, so the original value is the one left in place.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({ name, old != nullptr, old != nullptr ? old : "" });
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Environment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->present) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
    }

private:
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

struct BoxCase {
    const char* display;
    const char* wayland;
    const char* noBox;
    const char* backend;
    bool windows;
};

// Lets gtest print a failing case as its four variables, with "-" for an unset one.
void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
         << (c.noBox ? c.noBox : "-") << " " << (c.backend ? c.backend : "-");
}

class MessageBoxWindows : public testing::TestWithParam<BoxCase> { };

} // namespace

TEST_P(MessageBoxWindows, NeedADisplayAndNoSwitchOff)
{
    const BoxCase& c = GetParam();
    Environment environment;
    environment.set("DISPLAY", c.display);
    environment.set("WAYLAND_DISPLAY", c.wayland);
    environment.set("KELMO_NO_MESSAGE_BOX", c.noBox);
    environment.set("KELMO_RENDER_BACKEND", c.backend);
    EXPECT_EQ(platform::messageBoxWindowsAllowed(), c.windows);
}

// Windows are allowed when DISPLAY or WAYLAND_DISPLAY is set and not empty; empty strings count as
// unset. Any value of KELMO_NO_MESSAGE_BOX, even an empty one, or a back end of "null" turns
// windows off.
INSTANTIATE_TEST_SUITE_P(Environments, MessageBoxWindows,
    testing::Values(BoxCase { ":0", nullptr, nullptr, nullptr, true },
        BoxCase { nullptr, "wayland-0", nullptr, "gl", true },
        BoxCase { nullptr, nullptr, nullptr, nullptr, false }, BoxCase { "", "", nullptr, nullptr, false },
        BoxCase { ":0", nullptr, "", nullptr, false }, BoxCase { ":0", nullptr, "1", nullptr, false },
        BoxCase { ":0", nullptr, nullptr, "null", false }));

TEST(MessageBox, WithoutWindowsTheTextGoesToStandardErrorAsUtf8)
{
    Environment environment;
    environment.set("KELMO_NO_MESSAGE_BOX", "1");
    testing::internal::CaptureStderr();
    // With windows off, the title and the text each go to standard error on their own line, with
    // the text converted from the code page to UTF-8.
    platform::showMessageBox(
        "Usage info", "\xCF\xF0\xE8\xE2\xE5\xF2 line", platform::MessageBoxIcon::information);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Usage info\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 line\n");
}
