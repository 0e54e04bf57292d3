#pragma once
#include "display/DisplayKind.h"
#include "display/Preparation.h"
#include "platform/Forms.h"
#include <QWidget>
#include <functional>

class QLabel;

namespace platform {
class Picture;
class RichTextBox;
}

namespace display {

// What a display hands the preparation.
struct PreparationInputs {
    int kind = 1;                   // PreparingDisplayKind
    int lineCount = 1;              // lines of the source, at most Preparation::kMaxLines
    double lineHeightFactor = 2.05; // display rows per pixel row of the source
    double fontScaleFactor = 1.0;   // the display's fitted size / 27
    int lineSpacingIndex = 26;
    int textAreaHeight = 0; // the display's Picture1 height (lead-in kinds; the tallest line)
};

// Measures the script source's wrapped lines and builds the line table, the
// row table and the marker lists into `out`. `progress(x1, x2)` is called
// every 250 lines with the stretch of the progress bar to fill.
// Returns the line-spacing text.
QString PrepareScript(const platform::RichTextBox& source, const PreparationInputs& in, Preparation& out,
                      const std::function<void(int, int)>& progress = {});

// The preparation window: a small progress window shown while a display
// measures its script.
class Form23 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form23(QWidget* parent = nullptr);
    void formLoad() override;

    QLabel* Label1 = nullptr;
    platform::Picture* Picture1 = nullptr;

    // Shows the window, prepares the script of `source` into preparation(),
    // sets LineSpacingText and unloads the window. Returns when done.
    static void Run(const platform::RichTextBox& source, const PreparationInputs& in);

    // Fills the bar between x1 and x2 (pixels of the bar) with yellow.
    void progress(int x1, int x2);
};

} // namespace display
