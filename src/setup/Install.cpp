/*
 * Registers the three setup dialogs with the form registry, by type and through name factories
 * that load them, and adds a Form1 load hook that wires the editor's Setup button to
 * SetupButton_Click.
 */
#include "setup/Install.h"

#include "core/Form1.h"
#include "core/Services.h"
#include "platform/CB.h"
#include "platform/Forms.h"
#include "setup/Form12.h"
#include "setup/Form3.h"
#include "setup/Form8.h"

namespace setup {

void install()
{
    using namespace platform;
    Forms::registerForm<Form8>();
    Forms::registerForm<Form3>();
    Forms::registerForm<Form12>();
    Forms::registerFactory("Form8", [] { return static_cast<QWidget*>(Forms::load<Form8>()); });
    Forms::registerFactory("Form3", [] { return static_cast<QWidget*>(Forms::load<Form3>()); });
    Forms::registerFactory("Form12", [] { return static_cast<QWidget*>(Forms::load<Form12>()); });

    core::services().Form1LoadHooks.push_back([](core::Form1& f) {
        // An editor window without a Setup button is left unwired.
        if (!f.SetupButton)
            return;
        // The Setup button's whole handling (modal dialog, read-out, monitor
        // check) lives here.
        QObject::connect(f.SetupButton, &CB::Click, &f, [&f] { SetupButton_Click(f); });
    });
}

} // namespace setup
