/*
 * Connects script file handling and printing to the main form. install registers a global save
 * service plus hooks run when the main form loads and unloads. The load hook creates a ScriptFiles
 * and a ScriptPrinter as named children of the form and ties the form's buttons to them; the
 * unload hook writes the recent-files list and reports a failure. scriptFiles finds the file
 * handler again by its object name.
 */
#include "files/Install.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QListWidget>

#include "core/Form1.h"
#include "core/Form31.h"
#include "core/Services.h"
#include "files/PrintScript.h"
#include "files/ScriptFiles.h"
#include "platform/CB.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"

namespace files {

namespace {

EditorAccess accessFor(core::Form1& f)
{
    EditorAccess a;
    a.rtb1 = f.rtb1;
    a.owner = &f;
    // These lambdas read the combo boxes on each call, so they follow the current font choice; a
    // missing combo gives an empty name or size 0, as does size text that is not a number.
    a.fontName = [&f] { return f.Combo1 ? f.Combo1->currentText() : QString(); };
    a.fontSize = [&f] { return f.Combo2 ? f.Combo2->currentText().toDouble() : 0.0; };
    a.applyZoom = [&f] { f.applyEditorZoom(); };
    a.showStatus = [](const QString& text) { core::showStatus(text); };
    a.closeStatus = [] { core::closeStatus(); };
    a.ScriptChanged = &f.ScriptChanged;
    a.SaveFailed = &f.SaveFailed;
    a.FileList = f.FileList;
    a.RecentFilesButton = f.RecentFiles;
    return a;
}

void attach(core::Form1& f)
{
    // Each handler gets its own access record, and both are children of the form.
    auto* files = new ScriptFiles(accessFor(f), &f);
    files->setObjectName(QStringLiteral("ScriptFiles"));
    auto* printer = new ScriptPrinter(accessFor(f), &f);
    printer->setObjectName(QStringLiteral("ScriptPrinter"));

    // The button's own Click event: the editor's file keys raise it too.
    auto onClick = [&f](platform::CB* b, auto slot) {
        if (b)
            QObject::connect(b, &platform::CB::Click, &f, slot);
    };
    onClick(f.LoadText, [files] { files->LoadScript(); });
    onClick(f.SaveText, [files] { files->SaveScript(); });
    onClick(f.ClearText, [files] { files->ClearScript(); });
    onClick(f.PrintButton, [files, printer] {
        // Printing is skipped while a script is still loading.
        if (!files->loading())
            printer->PrintScript();
    });
    // The list drops down as the button is pressed, whatever the mouse button.
    if (f.RecentFiles)
        QObject::connect(f.RecentFiles, &platform::CB::MouseDown, &f, [files](int) { files->ShowRecentFiles(); });
}

} // namespace

ScriptFiles* scriptFiles(core::Form1& form)
{
    // Null until attach has run for this form, since only the name given there is searched for,
    // among direct children.
    return form.findChild<ScriptFiles*>(QStringLiteral("ScriptFiles"), Qt::FindDirectChildrenOnly);
}

void install()
{
    auto& s = core::services();
    s.SaveScript = [] {
        auto* f = platform::Forms::instance<core::Form1>();
        if (!f)
            return;
        // With no main form or no file handler the service does nothing.
        if (ScriptFiles* files = scriptFiles(*f))
            files->SaveScript();
    };
    s.Form1LoadHooks.push_back([](core::Form1& f) { attach(f); });
    s.Form1UnloadHooks.push_back([](core::Form1& f) {
        ScriptFiles* files = scriptFiles(f);
        QString error;
        // Without a file handler nothing is written or reported.
        if (files && !files->writeUnsavedRecentFiles(&error))
            core::tellExitWriteFailed(&f, QStringLiteral("the recent-files list"), files->recentFilesPath(), error);
    });
}

} // namespace files
