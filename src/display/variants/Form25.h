#pragma once
#include "display/Form4.h"
#include "display/variants/RunOrderSource.h"

#include <QTextCursor>

namespace variants {

// Form25: the standard display on a run order. Form4 on the run order's
// joined text (MainBox), with the run-order window put away for the run and
// no text-size keys. The run's stop line stays in MainBox, so the editor's
// caret stays where it was; bookmarks the operator accepts go into the
// editor's own text only, where the run order took that text in.
class Form25 : public OnRunOrder<display::Form4> {
    Q_OBJECT
public:
    explicit Form25(QWidget* parent = nullptr);

protected:
    void placeAroundTextArea(const QRect& area) override;
    bool askAddBookmarks(int count) override;
    void returnFromRun() override;
    platform::RichTextBox* bookmarkTarget() const override;
    std::vector<int> bookmarkPlaces(const std::vector<int>& sourceChars) const override;
    void bookmarksNotKept(int count) override;

private:
    // The editor's caret while accepted marks go in, moved along by them.
    QTextCursor editorCaret_;
};

} // namespace variants
