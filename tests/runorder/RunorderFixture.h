/*
 * Sets up each run-order test on a temporary Scripts folder with the settings file written, the
 * editor window loaded and the run-order forms installed. It also swaps the factories for Form25
 * and Form27 for one that records the shared run values into seen at load time and then runs the
 * optional during hook. The helpers write script files, wrap RTF bodies, fetch or show the
 * run-order window, and read back the grid texts, the order texts and which rows are grey.
 * TearDown registers null factories under the same names, so the recording closures, which capture
 * this fixture, do not stay registered.
 */
#pragma once
// The run-order window on a real folder of scripts, with the real editor
// window for "CURRENT EDITOR TEXT" and a stand-in registered under a
// run-order display's name that records what a display would see.
#include "core/FormTestFixture.h"
#include "core/SettingsFile.h"
#include "platform/RichTextBox.h"
#include "runorder/Install.h"
#include "runorder/Runorder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <functional>

class RunorderTest : public CoreFormTest {
protected:
    void SetUp() override
    {
        CoreFormTest::SetUp();
        core::settings().SuppressDualScreenNotice = 1;
        ASSERT_TRUE(core::WriteSettingsFile());
        editor = loadMainWindow();
        ASSERT_NE(editor, nullptr);
        runorder::install();
        // Ends in a slash so file names append directly, as in scripts + "a.txt".
        scripts = dir.path() + "/Scripts/";
        ASSERT_TRUE(QDir().mkpath(scripts));
        core::settings().RunOrderFolder = scripts;
        for (const char* name : {"Form25", "Form27"})
            registerStandIn(name);
    }
    void TearDown() override
    {
        for (const char* name : {"Form25", "Form27"})
            platform::Forms::registerFactory(name, [] { return static_cast<QWidget*>(nullptr); });
        CoreFormTest::TearDown();
    }

    // What the stand-in display saw while its load ran.
    struct Seen {
        QByteArray name;
        QString text; // MainBox's plain text
        std::vector<core::RunOrderSegment> segments;
        int suppress = -1, displayOpen = -1, startMode = -1, startLine = -1, smoothingType = -1;
        bool windowVisible = true;
        int windowBusy = -1;
        bool mainBoxIsSource = false;
    };

    void registerStandIn(const char* name)
    {
        const QByteArray n(name);
        platform::Forms::registerFactory(n, [this, n]() -> QWidget* {
            auto* w = new QWidget;
            platform::Forms::adopt(n, w);
            const core::RunValues& rv = core::run();
            Seen s;
            s.name = n;
            // True only when the run values point at this window's own MainBox, not merely at some
            // box.
            s.mainBoxIsSource = rv.MainBox && rv.MainBox == window()->MainBox;
            s.text = rv.MainBox ? rv.MainBox->Text() : QString();
            s.segments = rv.RunOrderSegments;
            s.suppress = rv.SuppressEditorEvents;
            s.displayOpen = rv.DisplayOpen;
            s.startMode = rv.RunStartMode;
            s.startLine = rv.StartLine;
            s.smoothingType = rv.Appearance.FontSmoothingType;
            s.windowVisible = window()->isVisible();
            s.windowBusy = window()->busy();
            // Pushed before during runs, so the record holds the state at load, not what the hook
            // changes afterwards.
            seen.push_back(s);
            if (during)
                during();
            return w;
        });
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(scripts + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    }
    static QByteArray rtf(const QByteArray& body)
    {
        // One font and a one-entry colour table, so cf1 in a body selects red; the body starts in
        // font 0 at fs40, which is 20 points.
        return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs40 " + body +
               "}";
    }

    runorder::Runorder* window()
    {
        return qobject_cast<runorder::Runorder*>(platform::Forms::load(QByteArrayLiteral("Runorder")));
    }
    // The first showing: load, then show (which lists the folder).
    runorder::Runorder* shown()
    {
        runorder::Runorder* w = window();
        // Shows only a hidden window, because show lists the folder; on a visible window it
        // returns the window unchanged.
        if (w && !w->isVisible())
            w->show();
        return w;
    }
    static QStringList gridTexts(runorder::Runorder* w)
    {
        QStringList out;
        for (int i = 0; i < w->MSFlexGrid1->rowCount(); ++i)
            out << w->MSFlexGrid1->item(i, 0)->text();
        return out;
    }
    static QStringList orderTexts(runorder::Runorder* w)
    {
        QStringList out;
        for (int i = 0; i < w->DisplayList->count(); ++i)
            out << w->DisplayList->item(i)->text();
        return out;
    }
    static QList<bool> greyRows(runorder::Runorder* w)
    {
        QList<bool> out;
        for (int i = 0; i < w->MSFlexGrid1->rowCount(); ++i)
            out << (w->MSFlexGrid1->item(i, 0)->background().color() == QColor(192, 192, 192));
        return out;
    }
    // Returns -1 when no row shows the text, and the first match when two rows show the same name.
    int gridRow(runorder::Runorder* w, const QString& text) { return int(gridTexts(w).indexOf(text)); }
    void add(runorder::Runorder* w, const QString& text)
    {
        const int row = gridRow(w, text);
        // An assert in a void helper ends only this helper, not the calling test.
        ASSERT_GE(row, 0) << text.toStdString();
        w->AddOne(row);
    }

    core::Form1* editor = nullptr;
    QString scripts;
    std::vector<Seen> seen;
    std::function<void()> during;
};
