// Key names: the fixed table between DirectInput keyboard scan codes and
// the names overlay scripts and key bindings write them with ("esc",
// "lCtrl", "num+", "f12", ...). The toolkit's first singleton, made by its
// start-up and deleted last. Main thread only.
#pragma once

#include "foundation/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace gui_elements {

class HotkeysManager : public QCC::Singleton<HotkeysManager> {
public:
    // Fills the 105-entry table.
    HotkeysManager();
    ~HotkeysManager() override;

    // The scan code of a key name, compared without regard to case; -1 for
    // an empty or unknown name. A name that reads as a number other than 0
    // ("1", "57") is that code itself when it lies within 1..255, else -1.
    int32_t getKeyCode(const std::string& name) const;
    // The table's name of the code, or an empty text.
    const std::string& getKeyName(int32_t code) const;

    const std::map<int32_t, std::string>& getKeyNames() const { return m_names; }

private:
    std::map<int32_t, std::string> m_names;
    std::unordered_map<std::string, int32_t> m_codesByLowerName;
};

} // namespace gui_elements
