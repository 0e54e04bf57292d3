#pragma once
#include "platform/Forms.h"

#include <QFontMetrics>
#include <QImage>
#include <QStringList>
#include <functional>
#include <QWidget>

namespace platform {
class CB;
class Picture;
} // namespace platform

namespace core {

// The splash window: measures the screen, refuses a second running copy of
// the program, plays the title animation and then loads the main window.
// Start or Enter ends the animation within the current step; otherwise it
// ends after the first 300-step pass that finishes 15 s after it began.
class Form2 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    void formLoad() override;

    // The activation: runs the animation, then posts the main window's load
    // (the main window unloads this window, so it must not run on our stack).
    void activate();

    // True when the load found another running copy of the program: the
    // caller ends the program without showing anything.
    bool endProgram() const { return endProgram_; }

    platform::Picture* Picture1 = nullptr; // the visible view
    platform::CB* StartButton = nullptr;
    // Off-screen surfaces: composition, page, title (on white / on black),
    // version (on black / on white).
    QImage Picture7, Picture6, Picture3, Picture4, Picture9, Picture10;

    // The page under the title: the opening of a script as an operator
    // would write one, word-wrapped to `width` pixels in `fm`, `count` lines
    // (the script starts again when it runs out). Blank lines part its
    // paragraphs.
    static QStringList pageLines(const QFontMetrics& fm, int width, int count);

    int SplashExitRequest = 0;
    // What the animation did (tests): steps run, complete passes, the
    // counter value when it ended, and whether the bar/version were drawn.
    int stepsRun = 0;
    int passes = 0;
    long long endedAt = 0;
    bool barDrawn = false;
    bool versionDrawn = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void drawArtwork();
    void paintBackground();
    // One step; returns true when the animation is to end.
    bool step(int k, int titleY, const std::function<void()>& extras);
    void drawBar(int d, int y);
    void drawVersion(int y, int rows);
    QImage background_;
    long long start_ = 0;
    bool activated_ = false;
    bool endProgram_ = false;
};

// ANDs (0x880066) or ORs (SRCPAINT) a w x h block of src at (sx, sy) onto dst
// at (dx, dy), clipped to both images.
void andBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);
void orBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);

} // namespace core
