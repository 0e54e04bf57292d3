#pragma once
#include "platform/Forms.h"

#include <QWidget>

namespace platform {
class CB;
class Picture;
} // namespace platform

namespace variants {

// Form6: the mirrored display's question whether the bookmarks added during
// the run go into the script. Its whole face, buttons included, is drawn
// left to right reversed so it reads correctly through the prompter glass.
// The answer goes into run().BookmarkAnswer: 1 for Yes, 0 for No.
class Form6 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form6(QWidget* parent = nullptr);
    void formLoad() override;

    // Asks the question modally and waits, pumping events, until a button
    // answers or the desktop closes the window (No); then unloads it.
    // The answer starts at No for every question. Returns BookmarkAnswer.
    static int ask();

    platform::Picture* Picture1 = nullptr; // the mirrored face
    platform::CB* CB1 = nullptr;           // "No"
    platform::CB* CB2 = nullptr;           // "Yes"

    // The face as drawn before mirroring (tests compare against it).
    static QImage plainFace();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void answer(int a);
    bool answered_ = false;
};

} // namespace variants
