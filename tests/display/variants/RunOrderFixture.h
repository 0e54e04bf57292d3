#pragma once
// A run-order display loaded the way the run order loads it: MainBox holds
// the joined text, the run-order window stands shown (a stand-in registered
// under its name), and the editor's own script is a top-level rtb1 that
// holds other text.
#include "Form20Fixture.h"

#include "display/variants/Form25.h"
#include "display/variants/Form26.h"

#include <QWidget>

namespace rotest {

inline QString scriptRtf(const QStringList& paragraphs)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    return rtf + paragraphs.join(QStringLiteral("\\par ")) + QStringLiteral("}");
}

// Short paragraphs that stay one line each on the display and in the
// editor.
inline QStringList numbered(const QString& what, int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QStringLiteral("%1 %2").arg(what).arg(i);
    return l;
}

class RunOrderFixture : public mtest::Form20Fixture {
protected:
    std::unique_ptr<platform::RichTextBox> mainBox;
    std::unique_ptr<QWidget> runOrderWindow;

    void SetUp() override
    {
        Form20Fixture::SetUp();
        core::settings().DisplayConfiguration = 0;
        mainBox = std::make_unique<platform::RichTextBox>();
        mainBox->setObjectName(QStringLiteral("MainBox"));
        mainBox->resize(rtb1->size());
        mainBox->setBackColor(Qt::black);
        core::run().MainBox = mainBox.get();
        rtb1->setTextRTF(scriptRtf(numbered(QStringLiteral("Editor"), 12)));
        runOrderWindow = std::make_unique<QWidget>();
        platform::Forms::adopt("Runorder", runOrderWindow.get());
        runOrderWindow->show();
    }
    void TearDown() override
    {
        core::run().MainBox = nullptr;
        core::run().RunOrderSegments.clear();
        runOrderWindow.reset();
        Form20Fixture::TearDown();
    }

    // The run order's joined text: the paragraphs of each script, two line
    // breaks between one script and the next, and the segment list the run
    // order hands over with it (`editorAt`: which script is the editor's).
    void join(const std::vector<QStringList>& scripts, int editorAt = -1)
    {
        QStringList all;
        std::vector<core::RunOrderSegment> segments;
        int at = 0;
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (i > 0) {
                all << QString();
                at += 2;
            }
            core::RunOrderSegment s;
            s.start = at;
            s.length = int(scripts[i].join(QLatin1Char('\n')).size());
            s.editorText = int(i) == editorAt;
            s.entry = s.editorText ? QStringLiteral("CURRENT EDITOR TEXT") : QStringLiteral("STORY %1.RTF").arg(i);
            segments.push_back(s);
            at += s.length;
            all << scripts[i];
        }
        mainBox->setTextRTF(scriptRtf(all));
        core::run().RunOrderSegments = segments;
        if (editorAt >= 0)
            rtb1->setTextRTF(scriptRtf(scripts[size_t(editorAt)]));
    }

    // The window set up, prepared and placed with its first screen drawn.
    void stage(display::DisplayWindow& w)
    {
        ASSERT_TRUE(w.SetUp());
        w.PreparationPass();
        w.Placement();
        w.engine.FillFirstScreen();
    }
};

// What tells the two run-order displays apart in the tests they share.
template <class T> struct Traits;
template <> struct Traits<variants::Form25> {
    static constexpr int kind = 11;
    static constexpr bool stopLineInMainBox = true; // MainBox's caret goes to the stop line
};
template <> struct Traits<variants::Form26> {
    static constexpr int kind = 12;
    static constexpr bool stopLineInMainBox = false;
};

} // namespace rotest
