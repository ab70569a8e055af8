// SLResearchDoneGUI: the research-done panel, as far as the nations'
// research needs it so far: the list of technologies the human nation
// finished on the research day, emptied before each research day, and the
// request to show itself when the list holds one. Its overlay comes with
// the strategic windows. One process-wide panel; main thread only.
#pragma once

#include <string>
#include <vector>

class SLResearchDoneGUI {
public:
    static SLResearchDoneGUI& instance();

    void clear() { m_techs.clear(); }
    void addTech(const std::string& name) { m_techs.push_back(name); }
    // Shown only when the list holds technologies.
    void show();
    const std::vector<std::string>& getTechs() const { return m_techs; }
    bool isShown() const { return m_shown; }
    void hide() { m_shown = false; }

private:
    std::vector<std::string> m_techs;
    bool m_shown = false;
};
