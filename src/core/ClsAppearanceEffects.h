#pragma once
#include <QFont>
#include <functional>

class QPainter;

namespace core {

// The appearance switches of this program's own rendering. A prompter run
// turns font smoothing off so the scrolling text is drawn crisp, and restores
// it afterwards. These are process-wide switches kept in run().Appearance;
// the desktop's own settings are never read or changed.
class ClsAppearanceEffects {
public:
    ClsAppearanceEffects(); // SendChange true

    // Raised whenever the switch store refuses an operation.
    std::function<void()> EffectSettingError;

    bool SendChange() const { return WinIniFlags != 0; }
    void setSendChange(bool v) { WinIniFlags = v ? 3 : 0; }

    bool DropShadows() const;
    void setDropShadows(bool v);
    bool DragFullWindows() const;
    void setDragFullWindows(bool v);
    bool FontSmoothing() const;
    void setFontSmoothing(bool v);
    // 1 standard smoothing, 2 ClearType-like subpixel smoothing.
    int FontSmoothingType() const;
    // A non-zero type switches FontSmoothing on first.
    void setFontSmoothingType(int t);
    bool MinRestoreAnimations() const;
    void setMinRestoreAnimations(bool v);
    bool MenuAnimation() const;
    void setMenuAnimation(bool v);
    bool CursorShadow() const;
    void setCursorShadow(bool v);
    bool MenuFade() const;
    // Switches MenuAnimation on first, whatever the new value.
    void setMenuFade(bool v);
    bool KeyboardCues() const;
    void setKeyboardCues(bool v);
    bool UIEffects() const;
    void setUIEffects(bool v);

    // Kept for the interface: with SendChange on, a change notifies the
    // program's windows (the switches are the program's own, so nothing is
    // written to a profile or broadcast to other programs).
    int WinIniFlags = 3;

private:
    bool check(bool ok) const;
};

// For the displays: how to draw text under the current switches.
QFont::StyleStrategy TextStyleStrategy();
// Sets the painter's text antialiasing from the current switches.
void ApplyTextSmoothing(QPainter& painter);

} // namespace core
