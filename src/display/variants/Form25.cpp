#include "display/variants/Form25.h"

#include "core/RunValues.h"
#include "display/DisplayKind.h"
#include "display/Preparation.h"
#include "display/variants/RunOrderSource.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"

#include <algorithm>

namespace variants {

Form25::Form25(QWidget* parent) : OnRunOrder(display::StandardDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form25"));
    // The run order's text is prompted as it was joined: no size keys.
    engine.profile.textSizeKeys = false;
    Command3->setfx(2);
}

void Form25::placeAroundTextArea(const QRect& area)
{
    DisplayWindow::placeAroundTextArea(area);
    // The position bar starts at the window's top even where the text area
    // is centred on a shorter talent monitor.
    engine.VScroll1->move(engine.VScroll1->x(), 0);
}

bool Form25::askAddBookmarks(int count)
{
    const bool accepted = DisplayWindow::askAddBookmarks(count);
    if (platform::RichTextBox* editor = bookmarkTarget(); accepted && editor)
        editorCaret_ = editor->textCursor();
    return accepted;
}

void Form25::returnFromRun()
{
    // The editor's caret stays where the operator left it: the marks just
    // written do not take it along to the last of them.
    if (platform::RichTextBox* editor = bookmarkTarget(); editor && !editorCaret_.isNull())
        editor->setTextCursor(editorCaret_);
    editorCaret_ = QTextCursor();

    // StopLine counts from 1: MainBox's caret goes to the start of the line
    // that stood at the top of the screen.
    const core::RunValues& rv = core::run();
    if (engine.rtb1)
        engine.rtb1->select(display::preparation().line(std::max(0, rv.StopLine - 1)).start, 0);
    DisplayWindow::returnFromRun();
}

platform::RichTextBox* Form25::bookmarkTarget() const
{
    // The editor's text: the scripts joined from files are never written.
    return DisplayWindow::scriptSource();
}

std::vector<int> Form25::bookmarkPlaces(const std::vector<int>& sourceChars) const
{
    const platform::RichTextBox* editor = bookmarkTarget();
    const platform::RichTextBox* joined = engine.rtb1;
    std::vector<int> places;
    if (!editor || !joined)
        return std::vector<int>(sourceChars.size(), -1);
    const QString joinedText = joined->Text();
    const QString editorText = editor->Text();
    for (int pos : sourceChars)
        places.push_back(editorPlaceOf(pos, core::run().RunOrderSegments, joinedText, editorText));
    return places;
}

void Form25::bookmarksNotKept(int count)
{
    const bool one = count == 1;
    platform::Dialogs::message(
        nullptr, one ? QStringLiteral("Bookmark Not Added") : QStringLiteral("Bookmarks Not Added"),
        one ? QStringLiteral("1 New Bookmark Is Not In The Current Editor Text And Was Not Added.  "
                             "Bookmarks Are Only Added To The Current Editor Text, Never To Script Files.")
            : QString::number(count) +
                  QStringLiteral(" New Bookmarks Are Not In The Current Editor Text And Were Not Added.  "
                                 "Bookmarks Are Only Added To The Current Editor Text, Never To Script Files."),
        platform::Dialogs::Icon::Information, platform::Dialogs::Buttons::Ok);
}

} // namespace variants
