#include "display/Install.h"

#include "display/Form23.h"
#include "display/Form4.h"
#include "display/SpeakerScript.h"
#include "display/SpeakerScriptM.h"

#include <QPointer>

namespace display {

namespace {

// Registers T under its plain window name ("Form4"), the name the rest of
// the program asks for, as well as under its class name, before its load
// handler runs: a display's load is the whole run, and the window must count
// as loaded while it runs.
template <class T> void registerByPlainName(const char* name)
{
    platform::Forms::registerFactory(name, [name]() -> QWidget* {
        if (T* existing = platform::Forms::instance<T>())
            return existing;
        if (QWidget* existing = platform::Forms::find(name))
            return existing;
        T* w = new T();
        platform::Forms::adopt(platform::Forms::nameOf<T>(), w);
        platform::Forms::adopt(name, w);
        QPointer<T> guard(w);
        w->formLoad();
        return guard.data();
    });
}

} // namespace

void install()
{
    registerByPlainName<Form4>("Form4");
    registerByPlainName<Form23>("Form23");
    registerByPlainName<SpeakerScript>("SpeakerScript");
    registerByPlainName<SpeakerScriptM>("SpeakerScriptM");
}

} // namespace display
