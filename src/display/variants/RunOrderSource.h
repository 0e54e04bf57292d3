#pragma once
#include "core/RunValues.h"

#include <QList>
#include <vector>

class QWidget;

namespace platform {
class RichTextBox;
}

namespace variants {

// What every run-order display shares: the run order's joined text as its
// script and the run-order window put away for the run. The run order sets
// both up before it loads the display and shows its window again once the
// display's load has returned.

// The joined run-order text (MainBox), or none when no run order started.
platform::RichTextBox* runOrderScript();

// The run-order window (when loaded), then `others`: what a run-order
// display hides for its run.
QList<QWidget*> withRunOrderWindow(const QList<QWidget*>& others);

// A display window (`Display`, a DisplayWindow) run on the run order: its
// script is MainBox and the run-order window is put away with the editor.
template <class Display> class OnRunOrder : public Display {
protected:
    using Display::Display;
    platform::RichTextBox* scriptSource() const override { return runOrderScript(); }
    QList<QWidget*> windowsHiddenDuringRun() const override
    {
        return withRunOrderWindow(Display::windowsHiddenDuringRun());
    }
};

// Where a bookmark at character `pos` of the joined text belongs in the
// editor's own text: its offset inside the segment that came from the
// editor, or -1 when it lies in a script file's text or between scripts.
// `editorText` and `joinedText` are the plain texts; a segment that no
// longer holds exactly the editor's text takes no marks either, so that no
// mark lands on another line than the one marked.
int editorPlaceOf(int pos, const std::vector<core::RunOrderSegment>& segments, const QString& joinedText,
                  const QString& editorText);

} // namespace variants
