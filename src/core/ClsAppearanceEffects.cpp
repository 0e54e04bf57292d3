/*
 * Reads and writes the appearance switches kept in run().Appearance. Every getter and setter first
 * goes through check, which tests the store's Refuse flag. A setter that passes stores the value
 * and, while WinIniFlags is non-zero, repaints the visible top-level windows. The two free
 * functions at the end read the switches directly and turn FontSmoothing and FontSmoothingType
 * into text drawing settings for the displays.
 */
#include "core/ClsAppearanceEffects.h"

#include "core/RunValues.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace core {

namespace {

RunValues::AppearanceSwitches& sw() { return run().Appearance; }

// With SendChange on, the program's windows repaint under the new switches.
void notifyWindows(int winIniFlags)
{
    // Does nothing with SendChange off, or when the running application is not a QApplication and
    // so has no widgets to repaint.
    if (winIniFlags == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
}

} // namespace

ClsAppearanceEffects::ClsAppearanceEffects() { setSendChange(true); }

// A refused operation raises EffectSettingError; a get then reads false (0)
// and a let leaves the switches as they were.
bool ClsAppearanceEffects::check(bool ok) const
{
    if (!ok && EffectSettingError)
        EffectSettingError();
    return ok;
}

// Each use expands to a getter and a setter; the getter's && skips reading the field once check
// has refused.
#define CORVANE_BOOL_SWITCH(Name)                                                                                      \
    bool ClsAppearanceEffects::Name() const { return check(!sw().Refuse) && sw().Name; }                               \
    void ClsAppearanceEffects::set##Name(bool v)                                                                       \
    {                                                                                                                  \
        if (!check(!sw().Refuse))                                                                                      \
            return;                                                                                                    \
        sw().Name = v;                                                                                                 \
        notifyWindows(WinIniFlags);                                                                                    \
    }

CORVANE_BOOL_SWITCH(DropShadows)
CORVANE_BOOL_SWITCH(DragFullWindows)
CORVANE_BOOL_SWITCH(FontSmoothing)
CORVANE_BOOL_SWITCH(MinRestoreAnimations)
CORVANE_BOOL_SWITCH(MenuAnimation)
CORVANE_BOOL_SWITCH(CursorShadow)
CORVANE_BOOL_SWITCH(KeyboardCues)
CORVANE_BOOL_SWITCH(UIEffects)

#undef CORVANE_BOOL_SWITCH

int ClsAppearanceEffects::FontSmoothingType() const { return check(!sw().Refuse) ? sw().FontSmoothingType : 0; }

void ClsAppearanceEffects::setFontSmoothingType(int t)
{
    // The smoothing switch is set before this call's own check, so with Refuse set,
    // EffectSettingError is also raised from inside setFontSmoothing.
    if (t != 0)
        setFontSmoothing(true);
    if (!check(!sw().Refuse))
        return;
    sw().FontSmoothingType = t;
    notifyWindows(WinIniFlags);
}

bool ClsAppearanceEffects::MenuFade() const { return check(!sw().Refuse) && sw().MenuFade; }

void ClsAppearanceEffects::setMenuFade(bool v)
{
    // As with the smoothing type, this runs before the check and can raise EffectSettingError on
    // its own.
    setMenuAnimation(true);
    if (!check(!sw().Refuse))
        return;
    sw().MenuFade = v;
    notifyWindows(WinIniFlags);
}

QFont::StyleStrategy TextStyleStrategy()
{
    const RunValues::AppearanceSwitches& a = run().Appearance;
    // Refuse is not consulted here, so the drawing follows the stored switches even while the
    // store refuses.
    if (!a.FontSmoothing)
        return QFont::NoAntialias;
    // With smoothing on, type 2 gives PreferAntialias, and type 1 or any other value gives
    // NoSubpixelAntialias.
    return a.FontSmoothingType == 2 ? QFont::PreferAntialias : QFont::NoSubpixelAntialias;
}

void ApplyTextSmoothing(QPainter& painter)
{
    // Only FontSmoothing matters here; the smoothing type is not read.
    painter.setRenderHint(QPainter::TextAntialiasing, run().Appearance.FontSmoothing);
}

} // namespace core
