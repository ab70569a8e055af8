// ProgressBarGuiElement: a bordered panel with two optional parts made from
// templates, a progress part whose length follows a fraction 0 .. 1 and a
// text part over it for a label. A horizontal bar grows to the right from the
// left margin, a vertical one upward from the bottom margin. The parts are
// not laid out again when the bar is resized: the owner calls updateProgress.
// Type name "ProgressBar", dictionary "ProgressBarGuiElement". Main thread.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <string>

namespace gui_elements {

class ProgressBarGuiElement : public CContainerHelper<BorderPanelGuiElement> {
public:
    static const char* const TypeName;

    class CmdTextElement;
    class CmdProgressElement;
    class CmdPosition;
    class CmdHorizontal;

    explicit ProgressBarGuiElement(const std::string& name);
    ~ProgressBarGuiElement() override;

    void addBaseParameters() override;
    // Destroys both parts, then the other children.
    void destroyChildren() override;

    // fraction = value (or fraction + value with add), clamped into [0, 1]
    // and kept at 0.95 at most unless allowFull. A NaN is refused with a
    // warning and the bar keeps its fraction.
    void setProgress(float value, bool add, bool allowFull);
    float getProgress() const { return m_fraction; }
    // Places the progress part after a change of fraction, margins or size.
    void updateProgress();
    // The text part's caption, the part sized like the bar; nothing without one.
    void setText(const WString& text);
    // An empty name changes nothing; otherwise the old part goes and the
    // template's copy takes its place.
    void setTextTemplate(const std::string& name);
    void setProgressTemplate(const std::string& name);
    const std::string& getTextTemplate() const { return m_textTemplate; }
    const std::string& getProgressTemplate() const { return m_progressTemplate; }

    // Margins in the bar's metrics.
    void setMargins(float x, float y);
    float getMarginX() const { return m_marginX; }
    float getMarginY() const { return m_marginY; }
    void setHorizontal(bool horizontal);
    bool isHorizontal() const { return m_horizontal; }

    GuiElement* getProgressPart() const { return m_progressPart; }
    GuiElement* getTextPart() const { return m_textPart; }

private:
    GuiElement* m_progressPart = nullptr;
    std::string m_progressTemplate;
    GuiElement* m_textPart = nullptr;
    std::string m_textTemplate;
    float m_fraction = 0.0f;
    float m_marginY = 2.0f;
    float m_marginX = 2.0f;
    bool m_horizontal = true;
};

} // namespace gui_elements
